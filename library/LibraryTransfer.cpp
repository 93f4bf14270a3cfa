// SPDX-License-Identifier: MIT
#include "library/LibraryTransfer.h"

#include "data/AppDatabase.h"
#include "data/DatabaseSession.h"
#include "data/PowerSyncService.h"
#include "data/state/CategoriesProvider.h"
#include "data/state/ImportProgress.h"
#include "data/state/ImportWrite.h"
#include "data/state/PromptUiPreferences.h"
#include "data/state/PromptsProvider.h"
#include "data/state/StatePreferences.h"
#include "engine/Errors.h"
#include "engine/log/Logger.h"
#include "i18n/catalogue/AppTranslations.h"
#include "i18n/sections/ToastTexts.h"
#include "library/HomeServices.h"
#include "library/LibraryContext.h"
#include "library/LibraryFiles.h"
#include "library/OperationMemory.h"
#include "library/ProgressNotice.h"
#include "library/WorkerThread.h"
#include "library/rules/ExportFormat.h"
#include "library/rules/ImportParser.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// The settings page's log, where the import and export flows started there report.
const Logger kSettingsLog{u"SettingsSliverList"_s};
// Where a dropped file's import reports why it was refused or failed (and the cleanup
// after any import).
const Logger kImportLog{u"LibraryImport"_s};

struct ImportTarget {
    bool synced = false;
    QString userId;
    QString deviceId;
};

// Built outside the coroutine: GCC 12 mishandles capturing lambdas created inside one.
std::function<QCoro::Task<>(DatabaseSession&)> importBody(const SampleCatalog* catalog, ImportData data,
                                                          ImportTarget target, DateTime now,
                                                          std::shared_ptr<ImportProgress> progress) {
    return [catalog, data = std::move(data), target = std::move(target), now,
            progress = std::move(progress)](DatabaseSession& session) {
        return writeImportedRows(session, *catalog, data.categories, data.prompts, target.synced,
                                 target.deviceId, target.userId, now, progress);
    };
}

QString countsText(const AppTranslations& texts, const ImportCounts& counts,
                   QString (ToastTexts::*message)(const QString&, const QString&) const) {
    const ToastTexts& toast = texts.toast();
    return (toast.*message)(toast.promptCount(counts.prompts), toast.categoryCount(counts.categories));
}

bool isFormatError() {
    try {
        throw;
    } catch (const FormatError&) {
        return true;
    } catch (...) {
        return false;
    }
}

// Inside a catch block: what the user reads about a failed import. A file of the wrong
// shape and a file too large to take are theirs to act on and say so; anything else is
// "Import failed".
QString importFailureText(const AppTranslations& texts) {
    try {
        throw;
    } catch (const FormatError&) {
        return texts.text(u"libraryInvalidImportFile"_s);
    } catch (const ImportFileTooLarge& tooLarge) {
        return texts.toast().importTooLarge(tooLarge.limit());
    } catch (...) {
        return texts.text(u"libraryImportFailed"_s);
    }
}

// The worker's steps hold the progress themselves: they may outlive the flow that started them.
std::function<QByteArray()> readingFollowed(std::function<QByteArray()> read,
                                            std::shared_ptr<ImportProgress> progress) {
    return [read = std::move(read), progress = std::move(progress)] {
        progress->begin(ImportProgress::Step::Reading);
        return read();
    };
}

std::function<QByteArray()> fileReader(QString path) {
    return [path = std::move(path)] { return readImportFile(path); };
}

std::function<QByteArray()> bytesReader(QByteArray bytes) {
    return [bytes = std::move(bytes)] { return bytes; };
}

// The lists are shared copies that nobody changes: the worker only reads them.
std::function<bool()> exportWriter(QString path, QList<PromptCategory> categories, QList<PromptEntry> prompts,
                                   DateTime now) {
    return [path = std::move(path), categories = std::move(categories), prompts = std::move(prompts), now] {
        writeExportFile(path, exportJson(categories, prompts, now));
        return true;
    };
}

std::function<double()> fractionOf(std::shared_ptr<const ImportProgress> progress) {
    return [progress = std::move(progress)] { return progress->fraction(); };
}

std::function<ImportData()> importParser(QByteArray text, std::shared_ptr<ImportProgress> progress) {
    return [text = std::move(text), progress = std::move(progress)] {
        return parseImportData(text, progress.get());
    };
}

// Inside a catch block: the reason goes to `log`, the user reads why when it is theirs to
// mend (a file too large), else "Import failed".
void reportImportRefused(const LibraryContext& context, const Logger& log, const PageShown& shown) {
    log.warning(u"Import data failed."_s, currentErrorText(), currentStackTrace());
    if (shown())
        context.messages.showErrorToast(importFailureText(context.texts()));
}

} // namespace

bool isJsonFileName(QStringView name) {
    return name.size() >= 5 && name.endsWith(u".json", Qt::CaseInsensitive);
}

QList<DroppedFile> jsonFilesAmong(const QList<DroppedFile>& dropped) {
    QList<DroppedFile> json;
    for (const DroppedFile& item : dropped) {
        const QStringView lastSegment = QStringView(item.path).mid(item.path.lastIndexOf(u'/') + 1);
        if (isJsonFileName(item.name) || isJsonFileName(lastSegment))
            json.append(item);
    }
    return json;
}

bool checkLibraryLoaded(const LibraryContext& context) {
    if (context.categories.state().loaded && context.prompts.state().loaded)
        return true;
    context.messages.showToast(context.texts().text(u"commonDataStillLoading"_s));
    return false;
}

QCoro::Task<> replaceLibraryWithImport(const LibraryContext& context, ImportData data,
                                       std::shared_ptr<ImportProgress> progress) {
    ImportTarget target;
    target.synced = context.sync.isSyncEnabled();
    target.deviceId = context.preferences.getOrCreateDeviceId();
    target.userId = target.synced ? context.preferences.getOrCreateActiveUserId() : target.deviceId;
    const DateTime now = context.now().toUtc();
    auto body = importBody(&context.categories.catalog(), std::move(data), std::move(target), now, progress);
    co_await context.database.transaction(std::move(body));
    if (progress)
        progress->begin(ImportProgress::Step::Written);
    // The library has been replaced: what follows only tidies the prompts' preferences.
    try {
        co_await promptui::clearPromptUiPreferences(context.preferences);
    } catch (...) {
        kImportLog.warning(u"Clearing the prompt preferences after the import failed"_s, currentErrorText(),
                           currentStackTrace());
    }
}

QCoro::Task<ImportCounts> importAndCount(const LibraryContext& context, QByteArray text,
                                         std::shared_ptr<ImportProgress> progress) {
    // Checking tens of thousands of prompts takes seconds: not on the window's thread.
    ImportData data = co_await onWorkerThread<ImportData>(importParser(std::move(text), progress));
    const ImportCounts counts{data.prompts.size(), data.categories.size()};
    co_await replaceLibraryWithImport(context, std::move(data), std::move(progress));
    co_return counts;
}

QCoro::Task<> importDataText(const LibraryContext& context, HomeNavigator& navigator,
                             std::function<QByteArray()> readImportText, const Logger* importLog,
                             PageShown shown) {
    const AppTranslations& texts = context.texts();
    QString title = texts.text(u"libraryReplaceTitle"_s);
    QString message = texts.text(u"libraryReplaceMessage"_s);
    const bool confirmed = co_await navigator.confirm(std::move(title), std::move(message));
    if (!confirmed)
        co_return;
    QString failure;
    QString stackTrace;
    QString toast;
    bool formatError = false;
    try {
        auto progress = std::make_shared<ImportProgress>();
        // "Importing…" with a bar that follows the reading, the checks and the write.
        const ProgressNotice notice(context, context.texts().text(u"libraryImporting"_s),
                                    fractionOf(progress));
        QByteArray text =
            co_await onWorkerThread<QByteArray>(readingFollowed(std::move(readImportText), progress));
        const ImportCounts counts = co_await importAndCount(context, std::move(text), progress);
        giveBackOperationMemory();
        giveBackOperationMemoryOnceListed(context.prompts);
        if (!shown())
            co_return;
        context.messages.showToast(countsText(context.texts(), counts, &ToastTexts::importedCounts));
        co_return;
    } catch (...) {
        formatError = isFormatError();
        failure = currentErrorText();
        toast = importFailureText(context.texts());
        // A file of the wrong shape is the user's to fix, not a fault: it is not logged.
        if (!formatError && importLog)
            stackTrace = currentStackTrace();
    }
    if (!formatError && importLog)
        importLog->warning(u"Import data failed."_s, failure, stackTrace);
    if (shown())
        context.messages.showErrorToast(toast);
}

QCoro::Task<> importDataFromFile(const LibraryContext& context, HomeNavigator& navigator, PageShown shown) {
    if (!checkLibraryLoaded(context))
        co_return;
    QString confirmText = context.texts().text(u"commonImport"_s);
    QByteArray bytes;
    try {
        const std::optional<QString> path =
            co_await context.environment.showImportOpenPanel(std::move(confirmText));
        if (!path)
            co_return;
        // Reading tens of megabytes takes a while: not on the window's thread.
        bytes = co_await onWorkerThread<QByteArray>(fileReader(*path));
    } catch (...) {
        reportImportRefused(context, kSettingsLog, shown);
        co_return;
    }
    if (!shown())
        co_return;
    co_await importDataText(context, navigator, bytesReader(std::move(bytes)), &kSettingsLog,
                            std::move(shown));
}

QCoro::Task<> importDroppedFiles(const LibraryContext& context, HomeNavigator& navigator,
                                 QList<DroppedFile> dropped, PageShown shown) {
    if (!checkLibraryLoaded(context))
        co_return;
    const QList<DroppedFile> json = jsonFilesAmong(dropped);
    if (json.isEmpty()) {
        context.messages.showErrorToast(context.texts().text(u"libraryOnlyJsonFiles"_s));
        co_return;
    }
    if (json.size() > 1) {
        context.messages.showErrorToast(context.texts().text(u"libraryOnlyOneJsonFile"_s));
        co_return;
    }
    // A file that cannot be imported (missing, too large) is refused before the question.
    const QString path = json.first().path;
    try {
        checkImportFile(path);
    } catch (...) {
        reportImportRefused(context, kImportLog, shown);
        co_return;
    }
    co_await importDataText(context, navigator, fileReader(path), &kImportLog, std::move(shown));
}

QCoro::Task<> exportData(const LibraryContext& context, PageShown shown) {
    if (!checkLibraryLoaded(context))
        co_return;
    try {
        const DateTime now = context.now().toUtc();
        // The library as it was when the export was asked for.
        const QList<PromptCategory> categories = context.categories.state().categories;
        const QList<PromptEntry> prompts = context.prompts.state().prompts;
        QString confirmText = context.texts().text(u"commonExport"_s);
        QString name = exportFileName(context.texts().appName(), now);
        const std::optional<QString> path =
            co_await context.environment.showExportSavePanel(std::move(confirmText), std::move(name));
        if (!path)
            co_return;
        // Writing out 200,000 prompts takes seconds: not on the window's thread.
        co_await onWorkerThread<bool>(exportWriter(*path, categories, prompts, now));
        giveBackOperationMemory();
        if (shown())
            context.messages.showToast(countsText(context.texts(),
                                                  ImportCounts{prompts.size(), categories.size()},
                                                  &ToastTexts::exportedCounts));
    } catch (...) {
        kSettingsLog.warning(u"Export data failed."_s, currentErrorText(), currentStackTrace());
        if (shown())
            context.messages.showErrorToast(context.texts().text(u"libraryExportFailed"_s));
    }
}

} // namespace lw
