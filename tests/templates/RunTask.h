// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>

#include <QCoreApplication>

#include <exception>
#include <optional>

namespace lw::test {

namespace detail {

template <typename T>
QCoro::Task<> captureTask(QCoro::Task<T> task, std::optional<T>* result, std::exception_ptr* error, bool* done) {
    try {
        *result = co_await task;
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
}

inline QCoro::Task<> captureVoidTask(QCoro::Task<> task, std::exception_ptr* error, bool* done) {
    try {
        co_await task;
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
}

inline void spinUntil(const bool& done) {
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace detail

// Runs a task to its end on the current thread and rethrows its exception. (QCoro::waitFor does
// not return when the task throws before its first suspension.)
template <typename T>
T runTask(QCoro::Task<T> task) {
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    auto wrapper = detail::captureTask(std::move(task), &result, &error, &done);
    detail::spinUntil(done);
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void runTask(QCoro::Task<> task) {
    std::exception_ptr error;
    bool done = false;
    auto wrapper = detail::captureVoidTask(std::move(task), &error, &done);
    detail::spinUntil(done);
    if (error)
        std::rethrow_exception(error);
}

} // namespace lw::test
