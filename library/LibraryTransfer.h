// SPDX-License-Identifier: MIT
#pragma once

#include "library/rules/ImportData.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>

namespace lw {

class HomeNavigator;
class ImportProgress;
class Logger;
struct LibraryContext;

// The JSON export and the import that replaces the library, from the settings page's
// file panels or from a file dropped on the main page. The flows catch their own
// failures and report them as messages; the steps below them throw.

// One item dropped on the window.
struct DroppedFile {
    QString name;
    QString path;
};

// Whether the page that started a flow is still shown; messages are shown only then.
using PageShown = std::function<bool()>;
// Shown for as long as the object that started the flow lives.
[[nodiscard]] inline PageShown whileAlive(QObject* owner) {
    return [guard = QPointer<QObject>(owner)] { return !guard.isNull(); };
}

// True when the name, in lower case, ends with ".json" and is at least five characters long.
[[nodiscard]] bool isJsonFileName(QStringView name);
// The dropped items that are JSON files by their name or, failing that, by the last
// "/"-separated part of their path.
[[nodiscard]] QList<DroppedFile> jsonFilesAmong(const QList<DroppedFile>& dropped);

// True when both lists have loaded; otherwise shows "Data is still loading…".
bool checkLibraryLoaded(const LibraryContext& context);

struct ImportCounts {
    qsizetype prompts = 0;
    qsizetype categories = 0;
};

// Replaces the shown user's rows of the active pair of tables with `data` in one
// transaction (nothing changes when it fails), then clears the collapsed prompts and
// remembered inputs. The library is replaced once the transaction has committed: a
// failure of that clean-up is logged as a warning and does not fail the import.
// `progress`, when given, counts the rows written.
QCoro::Task<> replaceLibraryWithImport(const LibraryContext& context, ImportData data,
                                       std::shared_ptr<ImportProgress> progress = nullptr);
// parseImportData, then replaceLibraryWithImport; `progress` follows both.
QCoro::Task<ImportCounts> importAndCount(const LibraryContext& context, QByteArray text,
                                         std::shared_ptr<ImportProgress> progress = nullptr);

// The flow both ways in share: asks to replace the library, reads the text, imports it
// and reports "Imported …", "Invalid import file" or "Import failed" (the latter logged
// on `importLog` when given).
QCoro::Task<> importDataText(const LibraryContext& context, HomeNavigator& navigator,
                             std::function<QByteArray()> readImportText, const Logger* importLog,
                             PageShown shown);
// The settings page's "Import data": the open panel, the file (refused over
// maxImportFileBytes() before it is read, with the limit in the message), then importDataText.
QCoro::Task<> importDataFromFile(const LibraryContext& context, HomeNavigator& navigator, PageShown shown);
// The main page's drop: exactly one JSON file among the dropped items is imported; one
// that is missing or over maxImportFileBytes() is refused before the question. Failures are logged on
// the "LibraryImport" log.
QCoro::Task<> importDroppedFiles(const LibraryContext& context, HomeNavigator& navigator,
                                 QList<DroppedFile> dropped, PageShown shown);

// The settings page's "Export data": every category and prompt, trashed ones included,
// into the file chosen in the save panel, written atomically.
QCoro::Task<> exportData(const LibraryContext& context, PageShown shown);

} // namespace lw
