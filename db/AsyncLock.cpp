// SPDX-License-Identifier: MIT
#include "db/AsyncLock.h"

#include <QMetaObject>

namespace lw {

// A free lock is taken without suspending; otherwise the coroutine's handle is queued until a
// release hands the lock over.
bool AsyncLock::Awaiter::await_ready() noexcept {
    if (m_lock.m_locked)
        return false;
    m_lock.m_locked = true;
    return true;
}

void AsyncLock::Awaiter::await_suspend(std::coroutine_handle<> waiter) {
    m_lock.m_waiters.push_back(waiter);
}

void AsyncLock::release() {
    if (m_waiters.empty()) {
        m_locked = false;
        return;
    }
    // m_locked stays true through the handover, so an acquire made before the queued resume runs
    // still waits its turn.
    const std::coroutine_handle<> next = m_waiters.front();
    m_waiters.pop_front();
    QMetaObject::invokeMethod(
        m_context, [next] { next.resume(); }, Qt::QueuedConnection);
}

} // namespace lw
