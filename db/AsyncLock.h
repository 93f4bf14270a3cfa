// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>

#include <coroutine>
#include <deque>

namespace lw {

// A first-come-first-served lock for coroutines of one thread. The lock passes
// directly to the next waiter, which resumes from the event loop, not inside release().
class AsyncLock {
  public:
    explicit AsyncLock(QObject* context) : m_context(context) {}

    AsyncLock(const AsyncLock&) = delete;
    AsyncLock& operator=(const AsyncLock&) = delete;

    class Awaiter {
      public:
        explicit Awaiter(AsyncLock& lock) : m_lock(lock) {}
        bool await_ready() noexcept;
        void await_suspend(std::coroutine_handle<> waiter);
        void await_resume() noexcept {}

      private:
        AsyncLock& m_lock;
    };

    // co_await acquire(): returns holding the lock.
    [[nodiscard]] Awaiter acquire() { return Awaiter(*this); }
    void release();
    [[nodiscard]] bool isLocked() const { return m_locked; }

  private:
    QObject* m_context;
    bool m_locked = false;
    std::deque<std::coroutine_handle<>> m_waiters;
};

// Releases the lock when the holding scope ends, also by an exception.
class AsyncLockGuard {
  public:
    explicit AsyncLockGuard(AsyncLock& lock) : m_lock(&lock) {}
    ~AsyncLockGuard() {
        if (m_lock)
            m_lock->release();
    }
    AsyncLockGuard(const AsyncLockGuard&) = delete;
    AsyncLockGuard& operator=(const AsyncLockGuard&) = delete;

  private:
    AsyncLock* m_lock;
};

} // namespace lw
