// SPDX-License-Identifier: MIT
// Reorder, trash, restore, purge and category deletion of PromptsProvider.
#include "data/state/PromptsProvider.h"

#include "data/AppDatabase.h"
#include "data/state/IdLists.h"
#include "data/state/PromptUiPreferences.h"

#include <QPointer>

namespace lw {

namespace {

// Reorders, trashes, restores and purges prompts, and deletes categories with their prompts. Apart
// from reordering, which writes its changes directly, each operation settles its ids before the
// first wait and runs its steps as one body in a database transaction, so they apply together or
// not at all. Remembered inputs are removed only after the transaction has succeeded. The matching
// and the deletion plan work from m_state.prompts, the last published list.
struct Matched {
    QStringList ids;
    QStringList categoryIds;
};

// An empty predicate matches nothing, so an action without one changes no prompt.
Matched matching(const QList<PromptEntry>& prompts, const PromptPredicate& predicate) {
    Matched matched;
    for (const PromptEntry& prompt : prompts) {
        if (predicate && predicate(prompt)) {
            matched.ids.append(prompt.id);
            matched.categoryIds.append(prompt.categoryId);
        }
    }
    matched.categoryIds = distinctNonEmpty(matched.categoryIds);
    return matched;
}

// A set time means trash, none means restore. The JSON form of the ids serves only the trash
// branch; a restore goes by `ids`, and brings the categories back before the prompts.
QCoro::Task<> trashInSession(DatabaseSession& session, bool useLocal, QStringList ids, QString idsJson,
                             std::optional<DateTime> time, QStringList categoryIds, QString deviceId) {
    if (time && !idsJson.isEmpty()) {
        co_await PromptStore::trashPromptsInJsonList(session, useLocal, idsJson, time, deviceId);
    } else if (time) {
        co_await PromptStore::trashPromptsByIds(session, useLocal, ids, time, deviceId);
    } else {
        co_await CategoryStore::restoreTrashedCategories(session, useLocal, categoryIds, deviceId);
        co_await PromptStore::restorePromptsByIds(session, useLocal, ids, deviceId);
    }
}

// Transaction bodies are made outside the coroutines (GCC 12 mishandles lambdas with
// captures made inside a coroutine body).
std::function<QCoro::Task<>(DatabaseSession&)> trashBody(bool useLocal, QStringList ids, QString idsJson,
                                                         std::optional<DateTime> time,
                                                         QStringList categoryIds, QString deviceId) {
    // The coroutine takes its arguments by value, so its frame holds its own copies and the
    // running task does not depend on this function object.
    return [=](DatabaseSession& session) {
        return trashInSession(session, useLocal, ids, idsJson, time, categoryIds, deviceId);
    };
}

QCoro::Task<> purgePromptsInSession(DatabaseSession& session, bool useLocal, QStringList ids) {
    // Moves only this call's copy; the list captured by the body stays whole if the body is run
    // again.
    co_await PromptStore::deletePromptsByIds(session, useLocal, std::move(ids));
}

std::function<QCoro::Task<>(DatabaseSession&)> purgePromptsBody(bool useLocal, QStringList ids) {
    return [=](DatabaseSession& session) { return purgePromptsInSession(session, useLocal, ids); };
}

// The requested categories split into those with a live prompt, which are only marked deleted, and
// the rest, which are removed for good. No category is in both lists.
struct CategoryDeletion {
    QStringList livePromptIds;
    QStringList promptsToDelete;
    QStringList categoriesWithLive;
    QStringList categoriesToDelete;
    QSet<QString> allPromptIds;
};

// Example: c1 holds live p1 and trashed p2, c2 holds trashed p3, c3 is empty. p1 is to be trashed
// and c1 marked deleted; p3, c2 and c3 are to be deleted. p2 stays as it is, but allPromptIds has
// p1, p2 and p3.
CategoryDeletion planDeletion(const QList<PromptEntry>& prompts, const QSet<QString>& requested,
                              const QStringList& requestedOrder) {
    CategoryDeletion plan;
    QSet<QString> withLive;
    for (const PromptEntry& prompt : prompts) {
        if (!requested.contains(prompt.categoryId))
            continue;
        plan.allPromptIds.insert(prompt.id);
        if (!prompt.whenDeleted) {
            plan.livePromptIds.append(prompt.id);
            if (!withLive.contains(prompt.categoryId)) {
                withLive.insert(prompt.categoryId);
                plan.categoriesWithLive.append(prompt.categoryId);
            }
        }
    }
    for (const QString& id : requestedOrder) {
        if (!withLive.contains(id))
            plan.categoriesToDelete.append(id);
    }
    const QSet<QString> toDelete(plan.categoriesToDelete.begin(), plan.categoriesToDelete.end());
    // Needs its own pass: whether a category has a live prompt is known only once the whole list
    // has been read.
    for (const PromptEntry& prompt : prompts) {
        if (toDelete.contains(prompt.categoryId))
            plan.promptsToDelete.append(prompt.id);
    }
    return plan;
}

// Handles prompts before their categories, and skips the statement for a list that is empty.
QCoro::Task<> deleteCategoriesInSession(DatabaseSession& session, bool useLocal, CategoryDeletion plan,
                                        DateTime time, QString deviceId) {
    if (!plan.livePromptIds.isEmpty())
        co_await PromptStore::trashPromptsByIds(session, useLocal, plan.livePromptIds, time, deviceId);
    if (!plan.promptsToDelete.isEmpty())
        co_await PromptStore::deletePromptsByIds(session, useLocal, plan.promptsToDelete);
    if (!plan.categoriesWithLive.isEmpty())
        co_await CategoryStore::markCategoriesDeleted(session, useLocal, plan.categoriesWithLive, time,
                                                      deviceId);
    if (!plan.categoriesToDelete.isEmpty())
        co_await CategoryStore::deleteCategoriesByIds(session, useLocal, plan.categoriesToDelete);
}

std::function<QCoro::Task<>(DatabaseSession&)> deleteCategoriesBody(bool useLocal, CategoryDeletion plan,
                                                                    DateTime time, QString deviceId) {
    return [=](DatabaseSession& session) {
        return deleteCategoriesInSession(session, useLocal, plan, time, deviceId);
    };
}

} // namespace

QCoro::Task<> PromptsProvider::dispatch(ReorderPromptsAction action) {
    QStringList current;
    for (const PromptEntry& prompt : std::as_const(m_state.prompts))
        current.append(prompt.id);
    // No result means there is nothing to write.
    const std::optional<SortOrderChanges> changes = m_sortOrders.enterReorder(current, action.ids);
    if (!changes)
        co_return;
    const WriteTarget target = writeTarget();
    co_await PromptStore::writePromptSortOrders(m_database, target.useLocal, *changes, target.deviceId);
}

QCoro::Task<> PromptsProvider::dispatch(TrashPromptsAction action) {
    Matched matched = matching(m_state.prompts, action.predicate);
    // idsJson keeps its default here. With no match `ids` is empty and the other overload returns
    // at once.
    TrashPromptIdsAction ids{std::move(matched.ids), std::move(matched.categoryIds), action.time};
    co_await dispatch(std::move(ids));
}

QCoro::Task<> PromptsProvider::dispatch(TrashPromptIdsAction action) {
    // `ids` must be filled even when idsJson is given: an empty list ends the action here, and the
    // remembered inputs are looked up by it.
    if (action.ids.isEmpty())
        co_return;
    const WriteTarget target = writeTarget();
    auto body = trashBody(target.useLocal, action.ids, action.idsJson, action.time, action.categoryIds,
                          target.deviceId);
    co_await m_database.transaction(std::move(body));
    // A set of every id only when some prompt has remembered inputs: for 200,000 ids that
    // set alone holds the window for tens of milliseconds.
    if (action.time && !promptui::rememberedInputIds(m_preferences).isEmpty()) {
        QSet<QString> ids(action.ids.begin(), action.ids.end());
        co_await promptui::removeRememberedInputs(m_preferences, std::move(ids));
    }
}

QCoro::Task<> PromptsProvider::dispatch(PurgePromptsAction action) {
    // Keeps its own copy of the ids, since the list is needed again after the transaction.
    const Matched matched = matching(m_state.prompts, action.predicate);
    if (matched.ids.isEmpty())
        co_return;
    QPointer<PromptsProvider> self(this);
    const WriteTarget target = writeTarget();
    auto body = purgePromptsBody(target.useLocal, matched.ids);
    co_await m_database.transaction(std::move(body));
    // The provider may have been destroyed during the transaction, and the next step uses its
    // members.
    if (!self)
        co_return;
    co_await setPromptsCollapsed(matched.ids, false);
    QSet<QString> ids(matched.ids.begin(), matched.ids.end());
    co_await promptui::removeRememberedInputs(m_preferences, std::move(ids));
}

QCoro::Task<> PromptsProvider::dispatch(DeleteCategoriesAction action) {
    QStringList requestedOrder;
    for (const QString& id : std::as_const(action.categoryIds)) {
        // An empty id would match the prompts that have no category and take them along.
        if (!id.isEmpty())
            requestedOrder.append(id);
    }
    if (requestedOrder.isEmpty())
        co_return;
    // The ids come from a set, whose order is not fixed; sorting makes the order of the deletions
    // repeatable.
    requestedOrder.sort();
    const QSet<QString> requested(requestedOrder.begin(), requestedOrder.end());
    const CategoryDeletion plan = planDeletion(m_state.prompts, requested, requestedOrder);
    const WriteTarget target = writeTarget();
    auto body = deleteCategoriesBody(target.useLocal, plan, action.time, target.deviceId);
    co_await m_database.transaction(std::move(body));
    // Covers trashed and deleted prompts alike, also those that were in the trash before.
    if (!plan.allPromptIds.isEmpty())
        co_await promptui::removeRememberedInputs(m_preferences, plan.allPromptIds);
}

// Takes the same path as a list of one, so an empty id does nothing here too.
QCoro::Task<> PromptsProvider::dispatch(DeleteCategoryAction action) {
    DeleteCategoriesAction all;
    all.categoryIds.insert(action.categoryId);
    all.time = action.time;
    co_await dispatch(std::move(all));
}

} // namespace lw
