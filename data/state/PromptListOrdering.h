// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/PromptCategory.h"
#include "data/state/PromptEntry.h"

#include <QList>
#include <QSet>
#include <QVariantMap>

namespace lw {

// The trashed prompts, newest deletion first, then by their category's deletion time
// (newest first), the category's list position, the prompt's list position and id; a
// missing value sorts after every present one.
[[nodiscard]] QList<PromptEntry> trashedPromptsInOrder(const QList<PromptCategory>& categories,
                                                       const QList<PromptEntry>& prompts);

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
