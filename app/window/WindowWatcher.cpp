// SPDX-License-Identifier: MIT
#include "app/window/WindowWatcher.h"

#include "app/preferences/SettingsNotifier.h"
#include "app/window/WindowService.h"
#include "engine/DetachedTask.h"
#include "engine/Errors.h"
#include "engine/log/Logger.h"
#include "engine/platform/WindowManager.h"

#include <utility>

namespace lw {

namespace {

const Logger kWindowWatcherLog{QStringLiteral("WindowWatcher")};

// Signal handlers cannot pass an error on: a failed read or re-dock ends here, logged,
// and the next event is handled normally.
void runHandler(QCoro::Task<void> task, const char* what) {
    runDetached(std::move(task), kWindowWatcherLog,
                QStringLiteral("Window event failed: ") + QLatin1String(what));
}

} // namespace

WindowWatcher::WindowWatcher(WindowService& service, SettingsNotifier& settings, TimerSource& timers,
                             QObject* parent)
    : QObject(parent), m_service(service), m_settings(&settings), m_timers(timers) {
    WindowManager& window = m_service.window();
    connect(&window, &WindowManager::blurred, this, [this] {
        if (m_holds != 0)
            m_focusLostInHold = true;
        runHandler(onWindowBlur(), "blur");
    });
    connect(&window, &WindowManager::focused, this, [this] {
        cancelPendingHide();
        // The focus back after one lost during a hold: whatever held the keyboard (a
        // host's menu that never says it closed) has let it go.
        if (std::exchange(m_focusLostInHold, false) && m_holds != 0) {
            kWindowWatcherLog.fine(QStringLiteral("The focus came back: the holds end"));
            m_holds = 0;
        }
    });

    connect(&window, &WindowManager::dragEntered, this, [this] {
        kWindowWatcherLog.fine(QStringLiteral("Drag entered the window: it stays"));
        cancelPendingHide();
    });
    connect(&window, &WindowManager::moved, this, [this] { runHandler(onWindowMoved(), "move"); });
    connect(&window, &WindowManager::resized, this, [this] { runHandler(onWindowResized(), "resize"); });
    connect(&window, &WindowManager::closeRequested, this, [this] { runHandler(onWindowClose(), "close"); });
    connect(&window, &WindowManager::systemResizeChanged, this,
            [this](bool running) { setHeld(Hold::Resize, running); });
    connect(&window, &WindowManager::windowEvent, this,
            [this](const QString& name) { runHandler(onWindowShowEvent(name), "show"); });
}

WindowWatcher::~WindowWatcher() {
    disconnect(&m_service.window(), nullptr, this, nullptr);
    // A width still waiting for its timer is written now.
    runHandler(m_service.flushWindowGeometry(), "flush");
}

void WindowWatcher::enablePreventClose() {
    try {
        m_service.window().setPreventClose(true);
    } catch (const std::exception& e) {
        kWindowWatcherLog.warning(QStringLiteral("Failed to set prevent close"), errorText(e));
    }
}

void WindowWatcher::setHeld(Hold hold, bool held) {
    if (held == isHeld(hold))
        return;
    const QString what = hold == Hold::Resize ? QStringLiteral("the window manager's resize")
                                              : QStringLiteral("the tray's menu");
    if (!held) {
        m_holds &= ~int(hold);
        kWindowWatcherLog.fine(QStringLiteral("Held no longer: %1 ended").arg(what));
        return;
    }
    if (m_holds == 0)
        m_focusLostInHold = false;
    m_holds |= int(hold);
    kWindowWatcherLog.fine(
        QStringLiteral("Held while %1 runs: a focus loss does not hide the window").arg(what));
    quint64& starts = m_holdStarts[hold == Hold::Resize ? 0 : 1];
    const quint64 start = ++starts;
    m_timers.singleShot(kHoldLimitMs, this, [this, hold, start, &starts] {
        if (start == starts && isHeld(hold)) {
            kWindowWatcherLog.fine(QStringLiteral("A hold of the window did not end: it ends now"));
            setHeld(hold, false);
        }
    });
}

void WindowWatcher::releaseSuppression() {
    if (m_suppressCount > 0)
        --m_suppressCount;
}

QCoro::Task<void> WindowWatcher::togglePinWindow() {
    if (!m_settings)
        co_return;
    co_await m_settings->setKeepOnTop(!m_settings->state().keepOnTop);
}

bool WindowWatcher::hidesOnBlur() const {
    // Hiding takes the focus away as well; a running slide must not start another hide.
    if (m_service.slideInProgress() || m_suppressCount > 0 || m_holds != 0)
        return false;
    return m_settings && !m_settings->state().keepOnTop;
}

QCoro::Task<void> WindowWatcher::onWindowBlur() {
    if (!hidesOnBlur())
        co_return;
    const quint64 blur = ++m_blurCount;
    QPointer<WindowWatcher> self(this);
    co_await delayFor(m_timers, kBlurHideGraceMs);
    // A drag that entered meanwhile holds the window through the drop target's
    // suppression as well as through the cancel.
    if (!self || self->m_blurCount != blur || !self->hidesOnBlur() || !self->m_service.window().isVisible())
        co_return;
    // Said in the log: a window that goes while a test or a user looks elsewhere is
    // otherwise hard to tell from one that was never shown.
    kWindowWatcherLog.fine(QStringLiteral("The window lost the focus: hiding it"));
    try {
        co_await m_service.hideWindow();
    } catch (const std::exception& e) {
        kWindowWatcherLog.warning(QStringLiteral("Failed to close window"), errorText(e));
    }
}

QCoro::Task<void> WindowWatcher::onWindowMoved() {
    // On Linux a window dragged away from the edge stays where it was dropped; a move
    // only restarts the width-save delay.
    m_service.recordWindowMove();
    co_return;
}

QCoro::Task<void> WindowWatcher::onWindowResized() {
    m_service.recordWindowResize(m_service.window().bounds().size());
    co_return;
}

QCoro::Task<void> WindowWatcher::onWindowClose() {
    m_service.recordWindowResize(m_service.window().bounds().size());
    QPointer<WindowWatcher> self(this);
    co_await m_service.flushWindowGeometry();
    if (!self)
        co_return;
    try {
        co_await m_service.hideWindow();
    } catch (const std::exception& e) {
        kWindowWatcherLog.warning(QStringLiteral("Failed to close window"), errorText(e));
    }
}

QCoro::Task<void> WindowWatcher::onWindowShowEvent(QString name) {
    if (name != QLatin1String("show") || m_service.window().isVisible())
        co_return;
    co_await m_service.showWindow();
}

} // namespace lw
