// SPDX-License-Identifier: MIT
#include "engine/DetachedTask.h"

#include "engine/Errors.h"

#include <utility>

namespace lw {

namespace {
// Runs a task nobody awaits and turns its failure into a callback or a logged warning. The
// wrapping coroutine takes both arguments by value, so they live on in its frame after
// runDetached() has returned.
QCoro::Task<> awaitHandled(QCoro::Task<> task, std::function<void()> failed) {
    try {
        co_await std::move(task);
    } catch (...) {
        if (failed)
            failed();
    }
}
} // namespace

void runDetached(QCoro::Task<> task, std::function<void()> failed) {
    awaitHandled(std::move(task), std::move(failed));
}

void runDetached(QCoro::Task<> task, Logger log, QString failure) {
    runDetached(std::move(task), [log = std::move(log), failure = std::move(failure)] {
        log.warning(failure, currentErrorText());
    });
}

} // namespace lw
