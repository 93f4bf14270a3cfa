// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <functional>

class QObject;

namespace lw {

// The clock and timers of the window logic: a monotonic millisecond clock and one-shot
// callbacks. Injected so that slides, the width save and the auto-hide grace can be
// driven step by step.
class TimerSource {
  public:
    TimerSource() = default;
    TimerSource(const TimerSource&) = delete;
    TimerSource& operator=(const TimerSource&) = delete;
    virtual ~TimerSource() = default;

    // Milliseconds of a monotonic clock; only differences mean something.
    [[nodiscard]] virtual qint64 nowMs() const = 0;
    // Runs `callback` once, `ms` from now, on the UI thread. With a `context`, the call is
    // dropped when the context is destroyed first; without one it always runs.
    virtual void singleShot(int ms, QObject* context, std::function<void()> callback) = 0;
};

// Completes `ms` from now. With a `context` that dies first, it never completes, so pass
// one only where the awaiting coroutine belongs to that object.
QCoro::Task<void> delayFor(TimerSource& timers, int ms, QObject* context = nullptr);

} // namespace lw
