// SPDX-License-Identifier: MIT
#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace lw {

// The outcome of a job that ran on the database worker. The worker fills it in; the
// completion is delivered on the caller's thread, which then resumes the awaiting
// coroutine. Both the completion and the await happen on that one thread.
template <typename T> class WorkerReply {
  public:
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;

    struct State {
        std::optional<Stored> value;
        std::exception_ptr error;
        bool done = false;
        std::coroutine_handle<> waiter;

        void complete() {
            done = true;
            if (waiter)
                std::exchange(waiter, {}).resume();
        }
    };

    WorkerReply() : m_state(std::make_shared<State>()) {}

    [[nodiscard]] const std::shared_ptr<State>& state() const { return m_state; }

    bool await_ready() const noexcept { return m_state->done; }
    void await_suspend(std::coroutine_handle<> waiter) { m_state->waiter = waiter; }
    T await_resume() {
        if (m_state->error)
            std::rethrow_exception(m_state->error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*m_state->value);
    }

  private:
    std::shared_ptr<State> m_state;
};

} // namespace lw
