// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

namespace lw::testing {

namespace detail {
template<typename T>
QCoro::Task<std::optional<T>> capture(QCoro::Task<T> task, std::exception_ptr* error) {
    try {
        T value = co_await std::move(task);
        co_return std::optional<T>(std::move(value));
    } catch (...) {
        *error = std::current_exception();
    }
    co_return std::nullopt;
}

inline QCoro::Task<> captureVoid(QCoro::Task<> task, std::exception_ptr* error) {
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
}
} // namespace detail

// Runs a task to its end on a local event loop and returns its value or rethrows its
// exception; QCoro::waitFor never returns when the task throws.
template<typename T>
T runTask(QCoro::Task<T> task) {
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor(detail::captureVoid(std::move(task), &error));
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> value = QCoro::waitFor(detail::capture(std::move(task), &error));
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
}

} // namespace lw::testing
