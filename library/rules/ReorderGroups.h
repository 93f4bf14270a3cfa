// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/PromptCategory.h"
#include "data/state/PromptEntry.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace lw {

// One live category with its live prompts in the edited order.
struct ReorderGroup {
    PromptCategory category;
    QList<PromptEntry> prompts;
};

// all: one group per live category in order (empty ones too); otherwise one group for
// the filter's category when it is live, else none.
[[nodiscard]] QList<ReorderGroup> buildReorderGroups(const QList<PromptCategory>& categories,
                                                     const QList<PromptEntry>& prompts, bool all,
                                                     const std::optional<QString>& filterCategoryId);

// The prompt order written when reordering finishes: walking all prompts in stored order,
// each grouped prompt's place takes the next prompt of the edited sequence; every other
// prompt (trashed, of trashed or missing categories, of other categories) keeps its place.
[[nodiscard]] QStringList mergedPromptOrder(const QList<PromptEntry>& allPrompts,
                                            const QList<ReorderGroup>& groups);

[[nodiscard]] QStringList groupCategoryOrder(const QList<ReorderGroup>& groups);

} // namespace lw
