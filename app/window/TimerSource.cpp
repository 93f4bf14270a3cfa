// SPDX-License-Identifier: MIT
#include "app/window/TimerSource.h"

#include <coroutine>

namespace lw {

namespace {

// Lets a coroutine await a one-shot timer: it suspends even for 0 ms, and the callback resumes it.
// The awaiter lives in the suspended frame, so the references stay usable.
struct DelayAwaiter {
    TimerSource& timers;
    int ms;
    QObject* context;

    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        timers.singleShot(ms, context, [handle] { handle.resume(); });
    }
    void await_resume() const noexcept {}
};

} // namespace

QCoro::Task<void> delayFor(TimerSource& timers, int ms, QObject* context) {
    co_await DelayAwaiter{timers, ms, context};
}

} // namespace lw
