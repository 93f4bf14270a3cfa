// SPDX-License-Identifier: MIT
#pragma once

#include "app/window/TimerSource.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>

namespace lw {

class SettingsNotifier;
class WindowService;

// Turns the window's events into the behaviour the user sees for the whole run: the
// window cannot be closed, only hidden; it hides when it loses the focus unless it is
// pinned (keepOnTop), a slide runs or auto-hide is suppressed; the width the user gives
// it is saved. Listens from construction until destruction, which saves a pending width.
//
// The hide after a focus loss waits kBlurHideGraceMs: a drag from another application
// takes the focus away (its window gets the press) before the drag reaches this window.
// A drag entering the window, or the focus coming back, within that time keeps it.
class WindowWatcher : public QObject {
    Q_OBJECT

  public:
    static constexpr int kAutoHideGraceMs = 600;
    static constexpr int kBlurHideGraceMs = 400;
    // A hold that nothing ends (a tray host that never says its menu closed) ends by
    // itself after this long.
    static constexpr int kHoldLimitMs = 30000;

    // What takes the keyboard from the window for a while without the user leaving it:
    // the window manager's resize of the window and the tray's menu. While one runs,
    // losing the focus does not hide the window.
    enum class Hold { Resize = 1, TrayMenu = 2 };

    WindowWatcher(WindowService& service, SettingsNotifier& settings, TimerSource& timers,
                  QObject* parent = nullptr);
    ~WindowWatcher() override;

    // Asks the window to turn close requests into closeRequested; logs a failure.
    void enablePreventClose();

    // Runs `action` (returning a QCoro::Task) while focus loss does not hide the window.
    // Overlapping actions are counted; hiding is possible again 600 ms after the last one
    // ended, also when it threw. Returns the action's result or rethrows its error.
    template <typename Action> auto withAutoHideSuppressed(Action action) -> std::invoke_result_t<Action>;

    [[nodiscard]] int autoHideSuppressCount() const { return m_suppressCount; }

    // Starts or ends a hold. A focus loss during it hides the window only when it comes
    // again after the hold; the focus that comes back after a loss during a hold ends
    // every hold (what took the keyboard has let it go, whether it says so or not).
    void setHeld(Hold hold, bool held);
    [[nodiscard]] bool isHeld(Hold hold) const { return (m_holds & int(hold)) != 0; }

    // The main page's pin action: flips keepOnTop.
    QCoro::Task<void> togglePinWindow();

    // Window event handlers; failures of hiding are logged, other failures are thrown
    // to the caller (the signal connections log them).
    QCoro::Task<void> onWindowBlur();
    QCoro::Task<void> onWindowMoved();
    QCoro::Task<void> onWindowResized();
    QCoro::Task<void> onWindowClose();
    QCoro::Task<void> onWindowShowEvent(QString name);

  private:
    void releaseSuppression();
    [[nodiscard]] bool hidesOnBlur() const;
    // Drops a hide that waits for the end of its grace.
    void cancelPendingHide() { ++m_blurCount; }

    WindowService& m_service;
    QPointer<SettingsNotifier> m_settings;
    TimerSource& m_timers;
    int m_suppressCount = 0;
    int m_holds = 0;
    bool m_focusLostInHold = false;
    // Raised by every start of a hold, one per kind: the limit ends only the hold it was
    // started for.
    quint64 m_holdStarts[2] = {0, 0};
    // Raised by every focus loss and every cancel: a waiting hide goes on only when no
    // other came in between.
    quint64 m_blurCount = 0;
};

template <typename Action>
auto WindowWatcher::withAutoHideSuppressed(Action action) -> std::invoke_result_t<Action> {
    using Result = typename std::invoke_result_t<Action>::value_type;
    ++m_suppressCount;
    // The grace timer has no context: the count must drop even if the caller's object
    // went away; the watcher itself is checked after the wait.
    QPointer<WindowWatcher> self(this);
    TimerSource& timers = m_timers;
    std::exception_ptr error;
    if constexpr (std::is_void_v<Result>) {
        try {
            co_await action();
        } catch (...) {
            error = std::current_exception();
        }
        co_await delayFor(timers, kAutoHideGraceMs);
        if (self)
            self->releaseSuppression();
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<Result> result;
        try {
            result.emplace(co_await action());
        } catch (...) {
            error = std::current_exception();
        }
        co_await delayFor(timers, kAutoHideGraceMs);
        if (self)
            self->releaseSuppression();
        if (error)
            std::rethrow_exception(error);
        co_return std::move(*result);
    }
}

} // namespace lw
