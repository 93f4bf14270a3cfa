// SPDX-License-Identifier: MIT
#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace lw::test {

// Runs a task to its end on a local event loop and returns its value or rethrows its
// exception. QCoro::waitFor alone never returns when the awaited task throws.
template <typename T> T awaitTask(QCoro::Task<T> task) {
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        auto wrapper = [](QCoro::Task<T> t, std::exception_ptr& err) -> QCoro::Task<void> {
            try {
                co_await std::move(t);
            } catch (...) {
                err = std::current_exception();
            }
        };
        QCoro::waitFor(wrapper(std::move(task), error));
        if (error)
            std::rethrow_exception(error);
    } else {
        auto wrapper = [](QCoro::Task<T> t, std::exception_ptr& err) -> QCoro::Task<std::optional<T>> {
            try {
                // Awaited into a local first: GCC 12 mishandles `co_return co_await`.
                T value = co_await std::move(t);
                co_return std::optional<T>(std::move(value));
            } catch (...) {
                err = std::current_exception();
            }
            co_return std::nullopt;
        };
        std::optional<T> value = QCoro::waitFor(wrapper(std::move(task), error));
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
}

} // namespace lw::test
