// SPDX-License-Identifier: MIT
#include "engine/DetachedTask.h"

#include "engine/Errors.h"

#include <utility>

namespace lw {

namespace {
QCoro::Task<> awaitLogged(QCoro::Task<> task, Logger log, QString failure) {
    try {
        co_await std::move(task);
    } catch (...) {
        log.warning(failure, currentErrorText());
    }
}
} // namespace

void runDetached(QCoro::Task<> task, Logger log, QString failure) {
    awaitLogged(std::move(task), std::move(log), std::move(failure));
}

} // namespace lw
