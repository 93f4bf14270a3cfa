// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/PromptCategory.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace lw {

// The actions pages dispatch to CategoriesProvider. Each dispatch completes when its
// write has finished and fails with the write's error; the written rows reach the state
// through the row watch.

using CategoryPredicate = std::function<bool(const PromptCategory&)>;

// Inserts or updates one category; a new one is placed first (newOnTop) or last.
struct UpsertCategoryAction {
    PromptCategory category;
    bool newOnTop = false;
    bool reassignSortOrder = false;
};

// Writes all categories in one batch, each with a fresh place in list order.
struct UpsertCategoriesAction {
    QList<PromptCategory> categories;
    bool newOnTop = false;
    bool reassignSortOrder = true;
};

// The given ids that exist first, in that order; the others follow in current order.
struct ReorderCategoriesAction {
    QStringList ids;
};

// Takes the matching categories out of the trash (one per item, none beside a live one).
struct RestoreCategoriesAction {
    CategoryPredicate predicate;
};

// Deletes the matching categories permanently; their prompts are not touched.
struct PurgeCategoriesAction {
    CategoryPredicate predicate;
};

} // namespace lw
