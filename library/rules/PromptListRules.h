// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/PromptCategory.h"
#include "data/state/PromptEntry.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace lw {

// The inputs of the prompts tab's list.
struct PromptFilter {
    bool trashView = false;
    std::optional<QString> categoryId;
    QString searchText;
};

[[nodiscard]] inline bool isLive(const PromptEntry& p) {
    return !p.whenDeleted;
}
[[nodiscard]] inline bool isLive(const PromptCategory& c) {
    return !c.whenDeleted;
}

[[nodiscard]] QList<PromptCategory> liveCategories(const QList<PromptCategory>& categories);
[[nodiscard]] QList<PromptEntry> livePrompts(const QList<PromptEntry>& prompts);

// The search query: trimmed, then lower-cased.
[[nodiscard]] QString searchQuery(const QString& searchText);

// "All Prompts": each live category's live prompts in order, then those of trashed or
// missing categories grouped by category id in order of first occurrence.
[[nodiscard]] QList<PromptEntry> allPromptsInDisplayOrder(const QList<PromptCategory>& categories,
                                                          const QList<PromptEntry>& prompts);

// The list for the filter before the search: the trash, one category's live prompts or
// all prompts.
[[nodiscard]] QList<PromptEntry> promptsBeforeSearch(const QList<PromptCategory>& categories,
                                                     const QList<PromptEntry>& prompts,
                                                     const PromptFilter& filter);

// Plain substring containment in the lower-cased title, text or category name (the
// category found among all categories, trashed ones included).
[[nodiscard]] bool matchesSearch(const PromptEntry& prompt, const QString& query,
                                 const QHash<QString, const PromptCategory*>& categoriesById);

// The list the prompts tab shows.
[[nodiscard]] QList<PromptEntry> visiblePrompts(const QList<PromptCategory>& categories,
                                                const QList<PromptEntry>& prompts,
                                                const PromptFilter& filter);

// The filter chooser's value: -1 trash, 0 all prompts, k the k-th live category (0 when
// the filter's category is not live).
[[nodiscard]] int filterPosition(const QList<PromptCategory>& liveCategories, const PromptFilter& filter);

// A prompt's title unless it is blank, else its text.
[[nodiscard]] QString promptDisplayTitle(const PromptEntry& prompt);

} // namespace lw
