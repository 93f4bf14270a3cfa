// SPDX-License-Identifier: MIT
#include "library/UiTask.h"

#include "data/StorageFull.h"
#include "engine/DetachedTask.h"
#include "engine/Errors.h"
#include "i18n/catalogue/AppTranslations.h"
#include "i18n/locale/TranslationSettings.h"
#include "library/HomeServices.h"

namespace lw {

namespace {

struct Failure {
    QString detail;
    QString shown;
};

// The database's own words ("Statement "COMMIT" failed: database or disk is full") are
// for the log; a full disk is told to the user in the interface language.
Failure currentFailure() {
    const QString detail = currentErrorText();
    if (isCurrentStorageFull())
        return {detail, TranslationSettings::instance().currentTranslations()->text(
                            QStringLiteral("commonDiskFull"))};
    return {detail, detail};
}

} // namespace

void runUiTask(QPointer<QObject> page, const Logger& log, HomeMessages& messages, QCoro::Task<> task,
               std::function<void()> restore) {
    runDetached(std::move(task),
                [page = std::move(page), log, messages = &messages, restore = std::move(restore)] {
                    const Failure failure = currentFailure();
                    log.warning(QStringLiteral("Action failed"), failure.detail);
                    if (page) {
                        if (restore)
                            restore();
                        messages->showErrorToast(failure.shown);
                    }
                });
}

} // namespace lw
