// SPDX-License-Identifier: MIT
#include "runner/QtPlatformChoice.h"

#include "engine/log/Logger.h"
#include "runner/desktop/WaylandSession.h"

#include <QGuiApplication>
#include <QtGlobal>

#ifdef LW_RUNNER_X11
#include <xcb/xcb.h>
#endif
#ifdef LW_RUNNER_WAYLAND
#include "runner/WaylandSeatProbe.h"
#endif

namespace lw {

namespace {

using namespace Qt::Literals::StringLiterals;

// Settles through environment variables which platform plug-in Qt loads and whether it goes
// without an input method. forThisProcess() gathers the environment and hands it to decide() with
// the two probes; decidePlatform() picks the plug-in and words the reason, then decide() adds the
// input method's part. The result is applied before the QGuiApplication is made and taken back
// after it; log() asks the running application for its platform name, so it belongs after that
// too.
const Logger kQtPlatformChoiceLog{u"QtPlatformChoice"_s};
constexpr char kVariable[] = "QT_QPA_PLATFORM";
constexpr char kInputMethodVariable[] = "QT_IM_MODULE";
// No such input method plug-in: Qt then runs without one.
constexpr char kNoInputMethod[] = "none";

bool x11Answers(const QString& display) {
#ifdef LW_RUNNER_X11
    // A connection attempt, not just the variable: a DISPLAY left over from another
    // session would otherwise make Qt abort at start with "could not connect to display".
    xcb_connection_t* connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    // xcb_connect returns an object even when the connection fails, so its error state gives the
    // answer; it has to be disconnected in either case to be freed.
    const bool ok = connection && xcb_connection_has_error(connection) == 0;
    if (connection)
        xcb_disconnect(connection);
    return ok;
#else
    Q_UNUSED(display);
    return false;
#endif
}

std::optional<bool> compositorHasSeat(const QString& display) {
#ifdef LW_RUNNER_WAYLAND
    return waylandCompositorHasSeat(display);
#else
    Q_UNUSED(display);
    // Not the same as false: decide() drops the input method only on a definite no.
    return std::nullopt;
#endif
}

} // namespace

QtPlatformChoice QtPlatformChoice::decide(const Session& session, const X11Probe& x11Probe,
                                          const SeatProbe& seat) {
    QtPlatformChoice choice = decidePlatform(session, x11Probe);
    // Qt runs on Wayland when asked to, or by its own choice in a Wayland session.
    const bool onWayland = session.qpaPlatformSet ? session.qpaPlatform.startsWith(u"wayland"_s)
                                                  : choice.m_waylandSession && choice.m_platform.isEmpty();
    // The seat is asked last, so the compositor is contacted only when Qt will run on Wayland and
    // QT_IM_MODULE is unset. An unknown answer does not equal false and changes nothing.
    if (onWayland && !session.inputMethodSet && seat &&
        seat(session.waylandDisplay) == std::optional<bool>(false)) {
        choice.m_withoutInputMethod = true;
        choice.m_reason += u"; the compositor has no seat, so Qt's Wayland input method is left out"_s;
    }
    return choice;
}

QtPlatformChoice QtPlatformChoice::decidePlatform(const Session& session, const X11Probe& x11Probe) {
    QtPlatformChoice choice;
    choice.m_waylandSession = lw::isWaylandSession(session.sessionType, session.waylandDisplay);
    // Tested before anything else, so no X server is contacted for a choice already made.
    // m_platform stays empty on this path, which keeps applyBeforeApplication() from overwriting
    // the user's value.
    if (session.qpaPlatformSet) {
        choice.m_reason = u"Qt platform \"%1\", as QT_QPA_PLATFORM asks"_s.arg(session.qpaPlatform);
        if (choice.m_waylandSession && !session.qpaPlatform.startsWith(u"xcb"_s))
            choice.m_reason +=
                u"; on Wayland the window shows as an ordinary window, not docked at the edge"_s;
        return choice;
    }
    if (!choice.m_waylandSession) {
        choice.m_reason = u"Qt platform of Qt's own choice: not a Wayland session"_s;
        return choice;
    }
    if (session.x11Display.isEmpty()) {
        choice.m_reason =
            u"Qt platform of Qt's own choice: a Wayland session without XWayland (DISPLAY is not set); "
            u"the window shows as an ordinary window, not docked at the edge"_s;
        return choice;
    }
    // A missing probe counts as no answer; calling an empty std::function would throw.
    if (!x11Probe || !x11Probe(session.x11Display)) {
        choice.m_reason =
            u"Qt platform of Qt's own choice: a Wayland session whose XWayland on %1 does not answer; "
            u"the window shows as an ordinary window, not docked at the edge"_s.arg(session.x11Display);
        return choice;
    }
    choice.m_platform = "xcb";
    choice.m_reason =
        u"Qt platform xcb through XWayland on %1: a Wayland session, where only X11 lets the window "
        u"dock and slide at the screen edge (set QT_QPA_PLATFORM to choose another)"_s.arg(
            session.x11Display);
    return choice;
}

QtPlatformChoice QtPlatformChoice::forThisProcess() {
    Session session;
    // Kept apart from the value, which reads as empty both for an unset variable and for one set
    // to nothing.
    session.qpaPlatformSet = qEnvironmentVariableIsSet(kVariable);
    session.qpaPlatform = qEnvironmentVariable(kVariable);
    session.sessionType = qEnvironmentVariable("XDG_SESSION_TYPE");
    session.waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY");
    session.x11Display = qEnvironmentVariable("DISPLAY");
    session.inputMethodSet = qEnvironmentVariableIsSet(kInputMethodVariable);
    return decide(session, x11Answers, compositorHasSeat);
}

void QtPlatformChoice::applyBeforeApplication() const {
    if (!m_platform.isEmpty())
        qputenv(kVariable, m_platform);
    if (m_withoutInputMethod)
        qputenv(kInputMethodVariable, kNoInputMethod);
}

// Unsetting is enough, with no old value to put back: decide() fills m_platform only when
// QT_QPA_PLATFORM was unset, and m_withoutInputMethod only when QT_IM_MODULE was.
void QtPlatformChoice::restoreAfterApplication() const {
    if (!m_platform.isEmpty())
        qunsetenv(kVariable);
    if (m_withoutInputMethod)
        qunsetenv(kInputMethodVariable);
}

void QtPlatformChoice::log() const {
    kQtPlatformChoiceLog.info(m_reason + u" (running on "_s + QGuiApplication::platformName() + u')');
}

} // namespace lw
