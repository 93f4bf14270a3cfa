// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/PromptEntry.h"
#include "engine/time/DateTime.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

namespace lw {

// The actions pages dispatch to PromptsProvider, completing as those of CategoriesProvider.

using PromptPredicate = std::function<bool(const PromptEntry&)>;

// Inserts or updates one prompt; a new one gets the next place and is collapsed unless
// expandDef.
struct SavePromptAction {
    PromptEntry entry;
    bool newOnTop = false;
    bool expandDef = true;
    bool reassignSortOrder = false;
};

// The batch form: every prompt gets a fresh place in list order.
struct SavePromptsAction {
    QList<PromptEntry> prompts;
    bool newOnTop = false;
    bool expandDef = true;
    bool reassignSortOrder = true;
};

struct ReorderPromptsAction {
    QStringList ids;
};

// With a time: moves the matching prompts to the trash. Without: restores them, and
// first their trashed categories.
struct TrashPromptsAction {
    PromptPredicate predicate;
    std::optional<DateTime> time;
};

// The same for prompts already matched (a bulk action of 200,000 matches them off the
// window's thread): their ids, and the distinct category ids of those prompts, which a
// restore brings back first when they are trashed.
struct TrashPromptIdsAction {
    QStringList ids;
    QStringList categoryIds;
    std::optional<DateTime> time;
    // The ids as jsonArrayText(), made with them off the window's thread (for 200,000 ids
    // that text takes a tenth of a second to make); empty: made here.
    QString idsJson;
};

// Deletes the matching prompts permanently, with their collapsed flags and inputs.
struct PurgePromptsAction {
    PromptPredicate predicate;
};

// Trashes each category that still holds live prompts together with them; deletes each
// other one with its trashed prompts. One transaction.
struct DeleteCategoriesAction {
    QSet<QString> categoryIds;
    DateTime time;
};

struct DeleteCategoryAction {
    QString categoryId;
    DateTime time;
};

struct SetPromptCollapsedAction {
    QString id;
    bool collapsed = true;
};

struct SetPromptsCollapsedAction {
    QStringList ids;
    bool collapsed = true;
};

} // namespace lw
