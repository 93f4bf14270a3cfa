// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/PromptCategory.h"
#include "data/state/PromptEntry.h"

#include <QList>
#include <QSet>
#include <QVariantMap>

#include <vector>

namespace lw {

// The trashed prompts, newest deletion first, then by their category's deletion time
// (newest first), the category's list position, the prompt's list position and id; a
// missing value sorts after every present one.
[[nodiscard]] QList<PromptEntry> trashedPromptsInOrder(const QList<PromptCategory>& categories,
                                                       const QList<PromptEntry>& prompts);
// The same order as positions in `prompts`.
[[nodiscard]] std::vector<qsizetype> trashedPromptPositionsInOrder(const QList<PromptCategory>& categories,
                                                                   const QList<PromptEntry>& prompts);

// A trashed prompt at `at` of a prompt list with what it sorts by in the trash: its
// deletion time, its category's (when it has a category, and that one is trashed) and
// place, and its own place. Absent values sort after present ones.
struct TrashedSortKey {
    qsizetype at = 0;
    qint64 deleted = 0;
    qint64 categoryDeleted = 0;
    qsizetype categoryPosition = 0;
    qsizetype position = 0;
    bool hasCategoryDeleted = false;
    bool hasCategory = false;
};
// The category at `position` of `categories` is the key's.
void setTrashedCategory(TrashedSortKey& key, const QList<PromptCategory>& categories, qsizetype position);
// Into the trash's order; the ids of `prompts` part the last ties. For a caller that knows
// the places without looking each prompt up by id (the page's prepared list).
void sortTrashed(std::vector<TrashedSortKey>& trashed, const QList<PromptEntry>& prompts);

// For each category in order its prompts, then the prompts of unknown categories grouped
// by category id in order of first occurrence.
[[nodiscard]] QList<PromptEntry> groupPromptsByCategoryOrder(const QList<PromptCategory>& categories,
                                                             const QList<PromptEntry>& prompts);

// Predicates the pages bind to a set of ids and hand to the actions.
[[nodiscard]] bool isUnusedTrashedCategory(const PromptCategory& category, const QSet<QString>& idsInUse);
[[nodiscard]] bool isCategoryInSet(const PromptCategory& category, const QSet<QString>& ids);
[[nodiscard]] bool isTrashedCategoryInSet(const PromptCategory& category, const QSet<QString>& ids);
[[nodiscard]] bool isSelectedItem(const PromptEntry& entry, const QSet<QString>& selected);
[[nodiscard]] bool isPromptInCategorySet(const PromptEntry& entry, const QSet<QString>& categoryIds);
// The text column "category_id" of a result row.
[[nodiscard]] QString readCategoryIdColumn(const QVariantMap& row);

} // namespace lw
