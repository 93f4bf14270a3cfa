// SPDX-License-Identifier: MIT
#pragma once

#include "data/AppDatabase.h"
#include "data/Batch.h"
#include "data/DatabaseSession.h"
#include "data/Filter.h"
#include "data/NowUtc.h"
#include "data/WatchSubscription.h"
#include "data/state/IdLists.h"
#include "data/state/SortOrderChanges.h"
#include "engine/time/DateTime.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The statements CategoryStore and PromptStore share. Each store keeps a synced table
// and its local-only twin with the same columns; the upserts, sort-order writes, stamps
// and deletes differ only in the values type and the table pair, so they are written
// once here, templated on the pair (`useLocal` picks the twin) and on the values.
// Which rows a store touches, and when, stays with the store.
namespace lw::storewrites {

// Every row of the user, trashed included, by sort_order, created_at, id.
template <typename Table>
[[nodiscard]] std::unique_ptr<WatchSubscription>
watchUserRows(AppDatabase& database, const QString& userId,
              std::function<void(QList<typename Table::Row>)> onRows,
              std::function<void(std::exception_ptr)> onError = {}) {
    using namespace Qt::Literals::StringLiterals;
    QList<OrderingTerm> order{OrderingTerm::asc(u"sort_order"_s), OrderingTerm::asc(u"created_at"_s),
                              OrderingTerm::asc(u"id"_s)};
    return database.watch<Table>(userIdEquals(userId), std::move(order), std::move(onRows),
                                 std::move(onError));
}

// The ids in text order, so statements come out the same on every run.
[[nodiscard]] inline QStringList sortedIds(const QSet<QString>& ids) {
    QStringList list(ids.begin(), ids.end());
    list.sort();
    return list;
}

template <typename Companion, typename Values> [[nodiscard]] Companion companionOf(const Values& values) {
    Companion companion;
    static_cast<Values&>(companion) = values;
    return companion;
}

// created_at defaults to now, updated_at is always now.
template <typename Values> void stampWriteTimes(Values& values, const DateTime& now) {
    if (values.createdAt.isAbsent())
        values.createdAt = now;
    values.updatedAt = now;
}

// The update of a row that exists keeps its creation time: an edit does not change it,
// and writing it again (perhaps in another text form of the same instant) would send it
// to the account as a change of its own.
template <typename Companion> [[nodiscard]] Companion keepingCreatedAt(Companion companion) {
    companion.createdAt = decltype(companion.createdAt){};
    return companion;
}

// An edit keeps the stored row's place: the place its holder knows may be older than
// one a download has just written (another device's reorder or import), and writing it
// back would undo that.
template <typename Companion> [[nodiscard]] Companion keepingSortOrder(Companion companion) {
    companion.sortOrder = decltype(companion.sortOrder){};
    return companion;
}

// UPDATE by id with every present column but created_at (and sort_order when
// `keepPlace`); when no row changed, INSERT OR IGNORE.
template <typename Companion, typename Values>
QCoro::Task<> upsertOneIn(DatabaseSession& session, Values values, bool keepPlace) {
    const DateTime now = nowUtc();
    stampWriteTimes(values, now);
    const Companion companion = companionOf<Companion>(values);
    if (companion.id.hasValue()) {
        const Filter byId = idEquals(companion.id.value());
        const Companion update =
            keepPlace ? keepingSortOrder(keepingCreatedAt(companion)) : keepingCreatedAt(companion);
        const qint64 changed = co_await session.update(byId, update);
        if (changed > 0)
            co_return;
    }
    co_await session.insert(companion, InsertMode::InsertOrIgnore);
}

// The updates of all, then the inserts-or-ignore of all; one time for all. A plain
// function, not a coroutine: GCC 12 mishandles lambdas with captures made inside a
// coroutine body.
template <typename Companion, typename Values>
[[nodiscard]] std::function<void(Batch&)> upsertBatch(QList<Values> values) {
    const DateTime now = nowUtc();
    for (Values& v : values)
        stampWriteTimes(v, now);
    return [values = std::move(values)](Batch& batch) {
        for (const Values& v : values) {
            if (v.id.hasValue())
                batch.update(idEquals(v.id.value()), keepingCreatedAt(companionOf<Companion>(v)));
        }
        for (const Values& v : values)
            batch.insert(companionOf<Companion>(v), InsertMode::InsertOrIgnore);
    };
}

template <typename Companion>
[[nodiscard]] std::function<void(Batch&)> sortOrderBatch(SortOrderChanges changes, QString lastModifiedBy) {
    const DateTime now = nowUtc();
    return [changes = std::move(changes), lastModifiedBy = std::move(lastModifiedBy), now](Batch& batch) {
        for (const auto& [id, sortOrder] : changes) {
            Companion companion;
            companion.updatedAt = now;
            companion.sortOrder = sortOrder;
            companion.lastModifiedBy = lastModifiedBy;
            batch.update(idEquals(id), companion);
        }
    };
}

// One statement for any number of ids: the list is one bound JSON value (Filter::inList),
// so a selection of thousands is neither sliced nor over SQLite's parameter limit.
template <typename Companion>
QCoro::Task<> updateByIds(DatabaseSession& session, QStringList ids, Companion companion, bool onlyTrashed) {
    // Built before the await: GCC 12 destroys temporaries of a conditional inside a
    // co_await expression twice.
    const Filter filter = onlyTrashed ? idInListTrashed(ids) : Filter::inList(QStringLiteral("id"), ids);
    co_await session.update(filter, companion);
}

template <typename Table> QCoro::Task<qint64> deleteIdsFrom(DatabaseSession& session, QStringList ids) {
    const Filter filter = Filter::inList(QStringLiteral("id"), ids);
    const qint64 deleted = co_await session.deleteWhere<Table>(filter);
    co_return deleted;
}

template <typename Companion>
[[nodiscard]] Companion stamped(const std::optional<DateTime>& deletedAt, const DateTime& updatedAt,
                                const QString& lastModifiedBy) {
    Companion companion;
    companion.updatedAt = updatedAt;
    companion.deletedAt = deletedAt;
    companion.lastModifiedBy = lastModifiedBy;
    return companion;
}

template <typename SyncedTable, typename LocalTable, typename Values>
QCoro::Task<> upsertOne(DatabaseSession& session, bool useLocal, Values values, bool keepPlace = false) {
    if (useLocal)
        co_await upsertOneIn<typename LocalTable::Companion>(session, std::move(values), keepPlace);
    else
        co_await upsertOneIn<typename SyncedTable::Companion>(session, std::move(values), keepPlace);
}

// Nothing is written for an empty list.
template <typename SyncedTable, typename LocalTable, typename Values>
QCoro::Task<> upsertAll(DatabaseSession& session, bool useLocal, QList<Values> values) {
    if (values.isEmpty())
        co_return;
    // Built before the await: GCC 12 destroys temporaries of a conditional inside a
    // co_await expression twice.
    std::function<void(Batch&)> build = useLocal
                                            ? upsertBatch<typename LocalTable::Companion>(std::move(values))
                                            : upsertBatch<typename SyncedTable::Companion>(std::move(values));
    co_await session.batch(std::move(build));
}

// Sets updated_at, sort_order and last_modified_by of each row; one batch, none when
// there is no change.
template <typename SyncedTable, typename LocalTable>
QCoro::Task<> writeSortOrders(DatabaseSession& session, bool useLocal, SortOrderChanges changes,
                              QString lastModifiedBy) {
    if (changes.empty())
        co_return;
    std::function<void(Batch&)> build =
        useLocal
            ? sortOrderBatch<typename LocalTable::Companion>(std::move(changes), std::move(lastModifiedBy))
            : sortOrderBatch<typename SyncedTable::Companion>(std::move(changes), std::move(lastModifiedBy));
    co_await session.batch(std::move(build));
}

// Sets deleted_at, updated_at and last_modified_by of the rows (with `onlyTrashed`, of
// the trashed ones among them) in one statement.
template <typename SyncedTable, typename LocalTable>
QCoro::Task<> stampByIds(DatabaseSession& session, bool useLocal, QStringList ids,
                         std::optional<DateTime> deletedAt, DateTime updatedAt, QString lastModifiedBy,
                         bool onlyTrashed) {
    if (useLocal) {
        const auto companion = stamped<typename LocalTable::Companion>(deletedAt, updatedAt, lastModifiedBy);
        co_await updateByIds(session, std::move(ids), companion, onlyTrashed);
    } else {
        const auto companion = stamped<typename SyncedTable::Companion>(deletedAt, updatedAt, lastModifiedBy);
        co_await updateByIds(session, std::move(ids), companion, onlyTrashed);
    }
}

// The same for the rows `filter` matches.
template <typename SyncedTable, typename LocalTable>
QCoro::Task<> stampWhere(DatabaseSession& session, bool useLocal, Filter filter,
                         std::optional<DateTime> deletedAt, DateTime updatedAt, QString lastModifiedBy) {
    if (useLocal) {
        const auto companion = stamped<typename LocalTable::Companion>(deletedAt, updatedAt, lastModifiedBy);
        co_await session.update(std::move(filter), companion);
    } else {
        const auto companion = stamped<typename SyncedTable::Companion>(deletedAt, updatedAt, lastModifiedBy);
        co_await session.update(std::move(filter), companion);
    }
}

// Deletes the rows in one statement; yields how many (0 for an empty list).
template <typename SyncedTable, typename LocalTable>
QCoro::Task<qint64> deleteByIds(DatabaseSession& session, bool useLocal, QStringList ids) {
    if (ids.isEmpty())
        co_return 0;
    qint64 deleted = 0;
    if (useLocal)
        deleted = co_await deleteIdsFrom<LocalTable>(session, std::move(ids));
    else
        deleted = co_await deleteIdsFrom<SyncedTable>(session, std::move(ids));
    co_return deleted;
}

} // namespace lw::storewrites
