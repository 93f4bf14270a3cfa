// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/PromptEntry.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace lw {

struct LibraryContext;

// The trash operations shared by the main page, its cards and the start-up purge. Each
// lets a failure of the database or of the holders pass to its caller.

// The distinct category ids of the current user's prompt rows, live and trashed, read
// from the table the holders write (rows not loaded yet count too).
QCoro::Task<QSet<QString>> categoryIdsInUse(const LibraryContext& context);
// Deletes the trashed categories that no prompt row refers to.
QCoro::Task<> purgeOrphanTrashedCategories(const LibraryContext& context);
// Restores those of the categories that are trashed.
QCoro::Task<> restoreTrashedCategoriesIn(const LibraryContext& context, QStringList categoryIds);
// Deletes the prompts trashed more than 30 days before now, then the orphaned trashed
// categories.
QCoro::Task<> purgeExpiredTrash(const LibraryContext& context);

} // namespace lw
