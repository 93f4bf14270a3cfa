// SPDX-License-Identifier: MIT
#include "runner/QtPlatformChoice.h"

#include "engine/log/Logger.h"
#include "runner/desktop/WaylandSession.h"

#include <QGuiApplication>
#include <QtGlobal>

#ifdef LW_RUNNER_X11
#include <xcb/xcb.h>
#endif

namespace lw {

namespace {

using namespace Qt::Literals::StringLiterals;

const Logger kLog{u"QtPlatformChoice"_s};
constexpr char kVariable[] = "QT_QPA_PLATFORM";

bool x11Answers(const QString& display) {
#ifdef LW_RUNNER_X11
    // A connection attempt, not just the variable: a DISPLAY left over from another
    // session would otherwise make Qt abort at start with "could not connect to display".
    xcb_connection_t* connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    const bool ok = connection && xcb_connection_has_error(connection) == 0;
    if (connection)
        xcb_disconnect(connection);
    return ok;
#else
    Q_UNUSED(display);
    return false;
#endif
}

} // namespace

QtPlatformChoice QtPlatformChoice::decide(const Session& session, const X11Probe& x11Probe) {
    QtPlatformChoice choice;
    choice.m_waylandSession = lw::isWaylandSession(session.sessionType, session.waylandDisplay);
    if (session.qpaPlatformSet) {
        choice.m_reason = u"Qt platform \"%1\", as QT_QPA_PLATFORM asks"_s.arg(session.qpaPlatform);
        if (choice.m_waylandSession && !session.qpaPlatform.startsWith(u"xcb"_s))
            choice.m_reason += u"; on Wayland the window shows as an ordinary window, not docked at the edge"_s;
        return choice;
    }
    if (!choice.m_waylandSession) {
        choice.m_reason = u"Qt platform of Qt's own choice: not a Wayland session"_s;
        return choice;
    }
    if (session.x11Display.isEmpty()) {
        choice.m_reason = u"Qt platform of Qt's own choice: a Wayland session without XWayland (DISPLAY is not set); "
                          u"the window shows as an ordinary window, not docked at the edge"_s;
        return choice;
    }
    if (!x11Probe || !x11Probe(session.x11Display)) {
        choice.m_reason = u"Qt platform of Qt's own choice: a Wayland session whose XWayland on %1 does not answer; "
                          u"the window shows as an ordinary window, not docked at the edge"_s.arg(session.x11Display);
        return choice;
    }
    choice.m_platform = "xcb";
    choice.m_reason = u"Qt platform xcb through XWayland on %1: a Wayland session, where only X11 lets the window "
                      u"dock and slide at the screen edge (set QT_QPA_PLATFORM to choose another)"_s
                          .arg(session.x11Display);
    return choice;
}

QtPlatformChoice QtPlatformChoice::forThisProcess() {
    Session session;
    session.qpaPlatformSet = qEnvironmentVariableIsSet(kVariable);
    session.qpaPlatform = qEnvironmentVariable(kVariable);
    session.sessionType = qEnvironmentVariable("XDG_SESSION_TYPE");
    session.waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY");
    session.x11Display = qEnvironmentVariable("DISPLAY");
    return decide(session, x11Answers);
}

void QtPlatformChoice::applyBeforeApplication() const {
    if (!m_platform.isEmpty())
        qputenv(kVariable, m_platform);
}

void QtPlatformChoice::restoreAfterApplication() const {
    if (!m_platform.isEmpty())
        qunsetenv(kVariable);
}

void QtPlatformChoice::log() const {
    kLog.info(m_reason + u" (running on "_s + QGuiApplication::platformName() + u')');
}

} // namespace lw
