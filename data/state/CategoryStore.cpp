// SPDX-License-Identifier: MIT
#include "data/state/CategoryStore.h"

#include "data/AppDatabase.h"
#include "data/NowUtc.h"
#include "data/state/RestorableRows.h"
#include "data/state/StoreWrites.h"

namespace lw {

using namespace Qt::Literals::StringLiterals;

namespace {

// Forwards category watches and writes to the shared storewrites templates, naming both tables of
// the pair so that useLocal picks one at run time. The watches use the store's own database, while
// the static writes run on the session they are given, which must stay alive until the returned
// task finishes. Restoring takes two steps: a query selects the ids that may come back, then
// restoreIn stamps just those. This name is needed only by that query, which takes the table as
// text.
QString tableName(bool useLocal) {
    return useLocal ? u"prompt_categories_local"_s : u"prompt_categories"_s;
}

// Second step of both restores. It expects ids already filtered by selectRestorableCategoryIds and
// does not check them again; an empty set ends it without a write.
QCoro::Task<> restoreIn(DatabaseSession& session, bool useLocal, QSet<QString> restorable,
                        QString lastModifiedBy, bool onlyTrashed) {
    if (restorable.isEmpty())
        co_return;
    // A QSet has no fixed iteration order; sorting gives the statement the same id order on each
    // run.
    const QStringList restoreIds = storewrites::sortedIds(restorable);
    // Deliberately left empty: stamping with no deletion time is what takes a row out of the
    // trash, where markCategoriesDeleted passes a real time through the same helper.
    const std::optional<DateTime> live;
    const DateTime now = nowUtc();
    co_await storewrites::stampByIds<PromptCategoriesTable, PromptCategoriesLocalTable>(
        session, useLocal, restoreIds, live, now, lastModifiedBy, onlyTrashed);
}

} // namespace

// The caller has to keep the returned subscription, since the store holds no reference to it. The
// callbacks are moved into the watch, so whatever they capture must stay valid as long as it runs.
std::unique_ptr<WatchSubscription>
CategoryStore::watchCategoryRows(const QString& userId, std::function<void(QList<PromptCategoryRow>)> onRows,
                                 std::function<void(std::exception_ptr)> onError) {
    return storewrites::watchUserRows<PromptCategoriesTable>(m_database, userId, std::move(onRows),
                                                             std::move(onError));
}

std::unique_ptr<WatchSubscription>
CategoryStore::watchLocalCategoryRows(const QString& userId,
                                      std::function<void(QList<PromptCategoryLocal>)> onRows,
                                      std::function<void(std::exception_ptr)> onError) {
    return storewrites::watchUserRows<PromptCategoriesLocalTable>(m_database, userId, std::move(onRows),
                                                                  std::move(onError));
}

// With keepPlace true the sort order in values does not replace the one of a stored row.
QCoro::Task<> CategoryStore::upsertCategory(DatabaseSession& session, bool useLocal, CategoryValues values,
                                            bool keepPlace) {
    co_await storewrites::upsertOne<PromptCategoriesTable, PromptCategoriesLocalTable>(
        session, useLocal, std::move(values), keepPlace);
}

QCoro::Task<> CategoryStore::upsertCategories(DatabaseSession& session, bool useLocal,
                                              QList<CategoryValues> values) {
    co_await storewrites::upsertAll<PromptCategoriesTable, PromptCategoriesLocalTable>(session, useLocal,
                                                                                       std::move(values));
}

QCoro::Task<> CategoryStore::writeCategorySortOrders(DatabaseSession& session, bool useLocal,
                                                     SortOrderChanges changes, QString lastModifiedBy) {
    co_await storewrites::writeSortOrders<PromptCategoriesTable, PromptCategoriesLocalTable>(
        session, useLocal, std::move(changes), std::move(lastModifiedBy));
}

QCoro::Task<> CategoryStore::markCategoriesDeleted(DatabaseSession& session, bool useLocal, QStringList ids,
                                                   DateTime time, QString lastModifiedBy) {
    // With no ids there is nothing to stamp, so no statement is sent.
    if (ids.isEmpty())
        co_return;
    // One moment serves as both the deletion time and the time of the change, so the two agree on
    // every row. The final false means rows already in the trash are not told apart from live
    // ones.
    const std::optional<DateTime> deletedAt = time;
    co_await storewrites::stampByIds<PromptCategoriesTable, PromptCategoriesLocalTable>(
        session, useLocal, std::move(ids), deletedAt, time, std::move(lastModifiedBy), false);
}

QCoro::Task<> CategoryStore::restoreCategoriesByIds(DatabaseSession& session, bool useLocal, QStringList ids,
                                                    QString lastModifiedBy) {
    // The flag given to the query and the one given to restoreIn must match. Here both are false,
    // so live rows take part as well and may be stamped again.
    QSet<QString> restorable = co_await selectRestorableCategoryIds(session, useLocal, ids, false);
    co_await restoreIn(session, useLocal, std::move(restorable), std::move(lastModifiedBy), false);
}

QCoro::Task<> CategoryStore::restoreTrashedCategories(DatabaseSession& session, bool useLocal,
                                                      QStringList ids, QString lastModifiedBy) {
    // Passing true in both steps limits the choice and the write to trashed rows, so a row that is
    // live by the time of the write is still left alone.
    QSet<QString> restorable = co_await selectRestorableCategoryIds(session, useLocal, ids, true);
    co_await restoreIn(session, useLocal, std::move(restorable), std::move(lastModifiedBy), true);
}

QCoro::Task<qint64> CategoryStore::deleteCategoriesByIds(DatabaseSession& session, bool useLocal,
                                                         QStringList ids) {
    const qint64 deleted =
        co_await storewrites::deleteByIds<PromptCategoriesTable, PromptCategoriesLocalTable>(
            session, useLocal, std::move(ids));
    co_return deleted;
}

// The ids returned are a subset to be restored, not a plain existence check: of the trashed rows
// for one item at most one is chosen, and none beside a live one. Run it in the same transaction
// as the write that uses its result.
QCoro::Task<QSet<QString>> CategoryStore::selectRestorableCategoryIds(DatabaseSession& session, bool useLocal,
                                                                      QStringList ids, bool onlyDeleted) {
    const QString table = tableName(useLocal);
    QSet<QString> result = co_await selectRestorableIds(session, table, std::move(ids), onlyDeleted);
    co_return result;
}

} // namespace lw
