// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/PromptCategory.h"
#include "data/state/PromptEntry.h"
#include "engine/time/DateTime.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <memory>

namespace lw {

class DatabaseSession;
class ImportProgress;
class SampleCatalog;

// The body of the import transaction: deletes the user's prompt rows and then category
// rows of the chosen pair (synced when useSync), then inserts every category and every
// prompt in list order, numbered 0, 1, 2, … per list. Into the synced pair, rows whose
// ids the user's synced rows do not hold get fresh ids (another account may hold them on
// the backend), and prompts follow their category's new id. Must run inside a transaction the
// caller opened; a failing statement (such as an id given twice) throws, and the caller's
// transaction then leaves the previous rows in place. `progress`, when given, enters the
// writing step and counts each row written. Rows are stamped `now`; into the synced
// pair no earlier than the write clock after the deletions, which the upload queue
// stamps as they run, so the account takes the deletions first and the rows after.
QCoro::Task<> writeImportedRows(DatabaseSession& session, const SampleCatalog& catalog,
                                QList<PromptCategory> categories, QList<PromptEntry> prompts, bool useSync,
                                QString deviceId, QString userId, DateTime now,
                                std::shared_ptr<ImportProgress> progress = nullptr);

} // namespace lw
