// SPDX-License-Identifier: MIT
#include "library/UiTask.h"

#include "data/StorageFull.h"
#include "engine/Errors.h"
#include "i18n/catalogue/AppTranslations.h"
#include "i18n/locale/TranslationSettings.h"
#include "library/HomeServices.h"

#include <exception>

namespace lw {

namespace {

struct Failure {
    QString detail;
    QString shown;
};

// The database's own words ("Statement "COMMIT" failed: database or disk is full") are
// for the log; a full disk is told to the user in the interface language.
Failure currentFailure() {
    try {
        throw;
    } catch (const std::exception& e) {
        const QString detail = errorText(e);
        if (isStorageFull(e))
            return {detail, TranslationSettings::instance().currentTranslations()->text(
                                QStringLiteral("commonDiskFull"))};
        return {detail, detail};
    } catch (...) {
        return {QStringLiteral("Unknown error"), QStringLiteral("Unknown error")};
    }
}

QCoro::Task<> guarded(QPointer<QObject> page, Logger log, HomeMessages* messages, QCoro::Task<> task,
                      std::function<void()> restore) {
    try {
        co_await std::move(task);
    } catch (...) {
        const Failure failure = currentFailure();
        log.warning(QStringLiteral("Action failed"), failure.detail);
        if (page) {
            if (restore)
                restore();
            messages->showErrorToast(failure.shown);
        }
    }
}

} // namespace

void runUiTask(QPointer<QObject> page, const Logger& log, HomeMessages& messages, QCoro::Task<> task,
               std::function<void()> restore) {
    guarded(std::move(page), log, &messages, std::move(task), std::move(restore));
}

} // namespace lw
