// SPDX-License-Identifier: MIT
#include "library/UiTask.h"

#include "library/HomeServices.h"

#include <exception>

namespace lw {

namespace {

QString currentErrorMessage() {
    try {
        throw;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

QCoro::Task<> guarded(QPointer<QObject> page, Logger log, HomeMessages* messages, QCoro::Task<> task,
                      std::function<void()> restore) {
    try {
        co_await std::move(task);
    } catch (...) {
        const QString text = currentErrorMessage();
        log.warning(QStringLiteral("Action failed"), text);
        if (page) {
            if (restore)
                restore();
            messages->showErrorToast(text);
        }
    }
}

} // namespace

void runUiTask(QPointer<QObject> page, const Logger& log, HomeMessages& messages, QCoro::Task<> task,
               std::function<void()> restore) {
    guarded(std::move(page), log, &messages, std::move(task), std::move(restore));
}

} // namespace lw
