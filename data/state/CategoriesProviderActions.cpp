// SPDX-License-Identifier: MIT
// The write actions of CategoriesProvider.
#include "data/NowUtc.h"
#include "data/state/CategoriesProvider.h"

#include "data/AppDatabase.h"
#include "data/PowerSyncService.h"
#include "data/state/SampleCatalog.h"
#include "data/state/SampleLink.h"
#include "engine/Errors.h"

#include <QPointer>

namespace lw {

using namespace Qt::Literals::StringLiterals;

namespace {

// Runs the category actions as database writes. An upsert derives its values from the published
// state and the sort-order book, enters any new place as pending, and only then awaits the store,
// so that another action started meanwhile already counts that place. If the write fails, it hands
// the earlier pending values back to the book and rethrows. Reorder gets its changes from the same
// book, while restore and purge choose ids by predicate and work inside a transaction. None of the
// actions touches the published state itself.
QString categoryFlag(bool value) {
    return value ? u"true"_s : u"false"_s;
}

// Keeps the order of the published list. An empty predicate matches nothing, so a purge or restore
// dispatched without one ends with no ids and writes nothing, rather than hitting every category.
QStringList matchingIds(const QList<PromptCategory>& categories, const CategoryPredicate& predicate) {
    QStringList ids;
    for (const PromptCategory& category : categories) {
        if (predicate && predicate(category))
            ids.append(category.id);
    }
    return ids;
}

// Transaction bodies are made here, outside the coroutines (GCC 12 mishandles lambdas
// with captures made inside a coroutine body).
std::function<QCoro::Task<>(DatabaseSession&)> restoreBody(bool useLocal, QStringList ids, QString deviceId) {
    // Captures by value because the closure outlives this call: the transaction invokes it later.
    // The store coroutine takes its own copies of ids and deviceId, so it does not depend on the
    // closure once started.
    return [=](DatabaseSession& session) {
        return CategoryStore::restoreCategoriesByIds(session, useLocal, ids, deviceId);
    };
}

// The store's delete yields a row count, but a transaction body has to be a Task without a value;
// this wrapper awaits the delete and drops the count.
QCoro::Task<> purgeCategoriesInSession(DatabaseSession& session, bool useLocal, QStringList ids) {
    co_await CategoryStore::deleteCategoriesByIds(session, useLocal, std::move(ids));
}

std::function<QCoro::Task<>(DatabaseSession&)> purgeCategoriesBody(bool useLocal, QStringList ids) {
    return [=](DatabaseSession& session) { return purgeCategoriesInSession(session, useLocal, ids); };
}

} // namespace

QCoro::Task<> CategoriesProvider::dispatch(UpsertCategoryAction action) {
    const DateTime now = nowUtc();
    const PromptCategory& category = action.category;
    // The origin is settled first, from the published category (null for a new id) and the
    // incoming one, because the name, colour and icon below are all looked up through it.
    const QString originId = samplelink::categoryOriginToStore(currentCategory(category.id), category);
    const QString name = samplelink::sampleCategoryText(m_catalog, originId, category.name);
    const qint64 color = samplelink::sampleCategoryNumber(m_catalog, originId, category.color);
    const qint64 icon = samplelink::sampleCategoryNumber(m_catalog, originId, category.icon);

    // Read before setPending below can overwrite it; the catch block needs the earlier value to
    // undo this action.
    const std::optional<double> previousPending = m_sortOrders.pendingOf(category.id);
    const bool known = hasKnownCategorySortOrder(category.id);
    // A category whose place is known keeps it, and newOnTop has no effect. Only an unknown id
    // gets a new place, which is entered as pending at once so the next look-up takes it into
    // account.
    const double sortOrder =
        known ? *knownCategorySortOrder(category.id) : nextCategorySortOrder(action.newOnTop);
    if (!known)
        m_sortOrders.setPending(category.id, sortOrder);

    // The provider can be destroyed while the write is awaited. The guarded pointer then turns
    // null, and the code after the await touches members only when it is still set.
    QPointer<CategoriesProvider> self(this);
    // Set ahead of the try so the warning has a value to log even when writeTarget() itself
    // throws; normally the target's own value replaces it.
    bool useLocal = !m_syncService.isSyncEnabled();
    try {
        const WriteTarget target = writeTarget();
        useLocal = target.useLocal;
        CategoryValues values;
        values.id = category.id;
        values.userId = target.userId;
        values.originId = originId;
        values.name = name;
        values.color = color;
        values.icon = icon;
        values.createdAt = knownCategoryCreatedAt(category.id);
        values.updatedAt = now;
        values.deletedAt =
            category.whenDeleted ? std::optional<DateTime>(category.whenDeleted->toUtc()) : std::nullopt;
        values.sortOrder = sortOrder;
        values.lastModifiedBy = target.deviceId;
        // Here known is passed as keepPlace: for an edit, the stored sort order wins over the one
        // in values.
        co_await CategoryStore::upsertCategory(m_database, useLocal, std::move(values), known);
    } catch (...) {
        if (self) {
            // Skipped only for a known category that had nothing pending, since this action
            // entered nothing for it. For a new id with no earlier value, an empty optional is
            // handed back.
            if (previousPending || !known)
                m_sortOrders.restorePending(category.id, previousPending);
            m_log.warning(u"Failed to upsert category "_s + category.id + u" (useLocal: "_s +
                              categoryFlag(useLocal) + u", reassignSortOrder: "_s +
                              categoryFlag(action.reassignSortOrder) + u")"_s,
                          currentErrorText());
        }
        // Rethrown even when the provider is gone, so whoever awaits the dispatch still gets the
        // write's error.
        throw;
    }
}

QCoro::Task<> CategoriesProvider::dispatch(UpsertCategoriesAction action) {
    if (action.categories.isEmpty())
        co_return;
    // The pointers refer to elements of m_state.categories, so they are valid only until the state
    // is replaced. They are used up in the loop below, before the await.
    QHash<QString, const PromptCategory*> existingById;
    for (const PromptCategory& category : m_state.categories)
        existingById.insert(category.id, &category);

    // Resolved once for the whole batch, so all rows go to one table under one user. It also comes
    // before the first setPending, so a throw here leaves no pending places to undo.
    const WriteTarget target = writeTarget();
    QStringList touched;
    QHash<QString, std::optional<double>> previousPending;
    QList<CategoryValues> values;
    values.reserve(action.categories.size());
    for (const PromptCategory& category : std::as_const(action.categories)) {
        const QString originId =
            samplelink::categoryOriginToStore(existingById.value(category.id, nullptr), category);
        // Only the first occurrence of an id saves its earlier value. For the ids A, A the second
        // pass would read the place the first pass has just entered, and a failure would then
        // restore that instead of the value from before the batch.
        if (!previousPending.contains(category.id)) {
            previousPending.insert(category.id, m_sortOrders.pendingOf(category.id));
            touched.append(category.id);
        }
        // Asked for anew per category, after the one before it was entered as pending, so each
        // look-up sees the places already given out. Stored categories get a new place here too,
        // unlike in the single upsert.
        const double sortOrder = nextCategorySortOrder(action.newOnTop);
        m_sortOrders.setPending(category.id, sortOrder);

        CategoryValues v;
        v.id = category.id;
        v.userId = target.userId;
        v.originId = originId;
        v.name = samplelink::sampleCategoryText(m_catalog, originId, category.name);
        v.color = samplelink::sampleCategoryNumber(m_catalog, originId, category.color);
        v.icon = samplelink::sampleCategoryNumber(m_catalog, originId, category.icon);
        v.createdAt = knownCategoryCreatedAt(category.id);
        v.deletedAt =
            category.whenDeleted ? std::optional<DateTime>(category.whenDeleted->toUtc()) : std::nullopt;
        v.sortOrder = sortOrder;
        v.lastModifiedBy = target.deviceId;
        values.append(v);
    }

    QPointer<CategoriesProvider> self(this);
    const qsizetype count = action.categories.size();
    try {
        co_await CategoryStore::upsertCategories(m_database, target.useLocal, std::move(values));
    } catch (...) {
        if (self) {
            for (const QString& id : std::as_const(touched))
                m_sortOrders.restorePending(id, previousPending.value(id));
            m_log.warning(u"Failed to upsert categories batch (count: "_s + QString::number(count) +
                              u", useLocal: "_s + categoryFlag(target.useLocal) + u", reassignSortOrder: "_s +
                              categoryFlag(action.reassignSortOrder) + u")"_s,
                          currentErrorText());
        }
        throw;
    }
}

QCoro::Task<> CategoriesProvider::dispatch(ReorderCategoriesAction action) {
    QStringList current;
    for (const PromptCategory& category : std::as_const(m_state.categories))
        current.append(category.id);
    // Trashed categories are in the current list as well, so they take part in the ordering. No
    // result means there is nothing to write, and the action completes without touching the
    // database.
    const std::optional<SortOrderChanges> changes = m_sortOrders.enterReorder(current, action.ids);
    if (!changes)
        co_return;
    const WriteTarget target = writeTarget();
    co_await CategoryStore::writeCategorySortOrders(m_database, target.useLocal, *changes, target.deviceId);
}

QCoro::Task<> CategoriesProvider::dispatch(RestoreCategoriesAction action) {
    // Chosen from the published state, not from the table: a row the watch has not delivered yet
    // cannot match.
    const QStringList ids = matchingIds(m_state.categories, action.predicate);
    if (ids.isEmpty())
        co_return;
    const WriteTarget target = writeTarget();
    auto body = restoreBody(target.useLocal, ids, target.deviceId);
    // The body first selects the restorable ids and then stamps them; the transaction keeps other
    // writes from coming between the two steps.
    co_await m_database.transaction(std::move(body));
}

QCoro::Task<> CategoriesProvider::dispatch(PurgeCategoriesAction action) {
    const QStringList ids = matchingIds(m_state.categories, action.predicate);
    if (ids.isEmpty())
        co_return;
    const WriteTarget target = writeTarget();
    auto body = purgeCategoriesBody(target.useLocal, ids);
    co_await m_database.transaction(std::move(body));
}

} // namespace lw
