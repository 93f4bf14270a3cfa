// SPDX-License-Identifier: MIT
#include "library/LibraryOperations.h"

#include "data/AppDatabase.h"
#include "data/PowerSyncService.h"
#include "data/state/CategoriesProvider.h"
#include "data/state/PromptListOrdering.h"
#include "data/state/PromptsProvider.h"
#include "data/state/StatePreferences.h"
#include "library/LibraryContext.h"
#include "library/rules/TrashRules.h"

namespace lw {

namespace {

// The actions are built outside the coroutines: GCC 12 mishandles capturing lambdas
// created inside a coroutine body.
PurgeCategoriesAction purgeUnusedTrashed(QSet<QString> inUse) {
    // The set is moved into the predicate, so the action carries its own copy and does not depend
    // on the coroutine's locals while it is dispatched.
    return PurgeCategoriesAction{
        [inUse = std::move(inUse)](const PromptCategory& c) { return isUnusedTrashedCategory(c, inUse); }};
}

RestoreCategoriesAction restoreCategoriesIn(QSet<QString> ids) {
    return RestoreCategoriesAction{
        [ids = std::move(ids)](const PromptCategory& c) { return isCategoryInSet(c, ids); }};
}

PurgePromptsAction purgeExpired(DateTime cutoff) {
    return PurgePromptsAction{[cutoff](const PromptEntry& p) { return isExpiredTrash(p, cutoff); }};
}

} // namespace

QCoro::Task<QSet<QString>> categoryIdsInUse(const LibraryContext& context) {
    // Read once, because the user id and the table have to belong together: with sync on, the
    // active user's id goes with prompt_entries; with sync off, the device id goes with
    // prompt_entries_local. A mixed pair would look for ids in a table whose rows are stored under
    // another one.
    const bool synced = context.sync.isSyncEnabled();
    const QString userId =
        synced ? context.preferences.getOrCreateActiveUserId() : context.preferences.getOrCreateDeviceId();
    QSet<QString> ids;
    // Without an id no query runs, and the result is the same empty set as for a user with no
    // prompt rows.
    if (userId.isEmpty())
        co_return ids;
    // The table name is one of two constants; the user id is bound.
    QString sql = QStringLiteral("SELECT DISTINCT category_id FROM ") +
                  (synced ? QStringLiteral("prompt_entries") : QStringLiteral("prompt_entries_local")) +
                  QStringLiteral(" WHERE user_id = ?");
    QVariantList params{userId};
    const QList<QVariantMap> rows = co_await context.database.customSelect(std::move(sql), std::move(params));
    for (const QVariantMap& row : rows)
        ids.insert(readCategoryIdColumn(row));
    co_return ids;
}

QCoro::Task<> purgeOrphanTrashedCategories(const LibraryContext& context) {
    // The ids are gathered before the action is built, because its predicate is a plain function
    // that cannot await a query for each category.
    const QSet<QString> inUse = co_await categoryIdsInUse(context);
    PurgeCategoriesAction action = purgeUnusedTrashed(inUse);
    co_await context.categories.dispatch(std::move(action));
}

// The list is taken by value so that it lives in the coroutine's frame across the dispatch; the
// context is only referred to and must outlive the task.
QCoro::Task<> restoreTrashedCategoriesIn(const LibraryContext& context, QStringList categoryIds) {
    const QSet<QString> ids(categoryIds.begin(), categoryIds.end());
    if (ids.isEmpty())
        co_return;
    // Narrows the request to categories the holder lists as trashed. Asked for A, B and C, with A
    // trashed, B live and C not in the list, the set is just A; were none trashed, nothing would
    // be dispatched.
    QSet<QString> trashed;
    for (const PromptCategory& c : context.categories.state().categories) {
        if (isTrashedCategoryInSet(c, ids))
            trashed.insert(c.id);
    }
    if (trashed.isEmpty())
        co_return;
    RestoreCategoriesAction action = restoreCategoriesIn(trashed);
    co_await context.categories.dispatch(std::move(action));
}

QCoro::Task<> purgeExpiredTrash(const LibraryContext& context) {
    // Worked out once, so that one run measures every prompt against the same moment.
    const DateTime cutoff = trashCutoff(context.now());
    PurgePromptsAction action = purgeExpired(cutoff);
    co_await context.prompts.dispatch(std::move(action));
    // Must come after the prompts are purged, since trashed rows count as use too. A trashed
    // category whose last prompt has just been deleted is no longer in use and goes in this same
    // run; in the other order it would stay until the next purge. If the first dispatch throws,
    // this step is not reached.
    co_await purgeOrphanTrashedCategories(context);
}

} // namespace lw
