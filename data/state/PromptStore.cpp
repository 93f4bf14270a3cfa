// SPDX-License-Identifier: MIT
#include "data/state/PromptStore.h"

#include "data/AppDatabase.h"
#include "data/state/IdChunks.h"
#include "data/state/RestorableRows.h"

namespace lw {

using namespace Qt::Literals::StringLiterals;

namespace {

template<typename Companion>
Companion companionOf(const EntryValues& values) {
    Companion companion;
    static_cast<EntryValues&>(companion) = values;
    return companion;
}

QList<OrderingTerm> storedOrder() {
    return {OrderingTerm::asc(u"sort_order"_s), OrderingTerm::asc(u"created_at"_s), OrderingTerm::asc(u"id"_s)};
}

template<typename Companion>
QCoro::Task<> upsertOne(DatabaseSession& session, EntryValues values) {
    const DateTime now = nowUtc();
    if (values.createdAt.isAbsent())
        values.createdAt = now;
    values.updatedAt = now;
    const Companion companion = companionOf<Companion>(values);
    if (companion.id.hasValue()) {
        const Filter byId = idEquals(companion.id.value());
        const qint64 changed = co_await session.update(byId, companion);
        if (changed > 0)
            co_return;
    }
    co_await session.insert(companion, InsertMode::InsertOrIgnore);
}

template<typename Companion>
std::function<void(Batch&)> upsertBatch(QList<EntryValues> values) {
    const DateTime now = nowUtc();
    for (EntryValues& v : values) {
        if (v.createdAt.isAbsent())
            v.createdAt = now;
        v.updatedAt = now;
    }
    return [values = std::move(values)](Batch& batch) {
        for (const EntryValues& v : values) {
            if (v.id.hasValue())
                batch.update(idEquals(v.id.value()), companionOf<Companion>(v));
        }
        for (const EntryValues& v : values)
            batch.insert(companionOf<Companion>(v), InsertMode::InsertOrIgnore);
    };
}

template<typename Companion>
std::function<void(Batch&)> sortOrderBatch(SortOrderChanges changes, QString lastModifiedBy) {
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

template<typename Companion>
QCoro::Task<> updateInChunks(DatabaseSession& session, QStringList ids, Companion companion) {
    for (const QStringList& chunk : chunksOf900(ids))
    {
        const Filter filter = Filter::inList(u"id"_s, chunk);
        co_await session.update(filter, companion);
    }
}

template<typename Table>
QCoro::Task<qint64> deleteInChunks(DatabaseSession& session, QStringList ids) {
    qint64 deleted = 0;
    for (const QStringList& chunk : chunksOf900(ids)) {
        const Filter filter = Filter::inList(u"id"_s, chunk);
        const qint64 n = co_await session.deleteWhere<Table>(filter);
        deleted += n;
    }
    co_return deleted;
}

template<typename Companion>
Companion stamped(const std::optional<DateTime>& deletedAt, const DateTime& updatedAt, const QString& lastModifiedBy) {
    Companion companion;
    companion.updatedAt = updatedAt;
    companion.deletedAt = deletedAt;
    companion.lastModifiedBy = lastModifiedBy;
    return companion;
}

QStringList sortedIds(const QSet<QString>& ids) {
    QStringList list(ids.begin(), ids.end());
    list.sort();
    return list;
}

} // namespace

std::unique_ptr<WatchSubscription> PromptStore::watchPromptRows(const QString& userId, std::function<void(QList<PromptEntryRow>)> onRows) {
    return m_database.watch<PromptEntriesTable>(userIdEquals(userId), storedOrder(), std::move(onRows));
}

std::unique_ptr<WatchSubscription> PromptStore::watchLocalPromptRows(const QString& userId,
                                                                    std::function<void(QList<PromptEntryLocal>)> onRows) {
    return m_database.watch<PromptEntriesLocalTable>(userIdEquals(userId), storedOrder(), std::move(onRows));
}

QCoro::Task<> PromptStore::upsertPrompt(DatabaseSession& session, bool useLocal, EntryValues values) {
    if (useLocal)
        co_await upsertOne<PromptEntriesLocalCompanion>(session, std::move(values));
    else
        co_await upsertOne<PromptEntriesCompanion>(session, std::move(values));
}

QCoro::Task<> PromptStore::upsertPrompts(DatabaseSession& session, bool useLocal, QList<EntryValues> values) {
    if (values.isEmpty())
        co_return;
    // Built before the await: GCC 12 destroys temporaries of a conditional inside a
    // co_await expression twice.
    std::function<void(Batch&)> build = useLocal ? upsertBatch<PromptEntriesLocalCompanion>(std::move(values))
                                                 : upsertBatch<PromptEntriesCompanion>(std::move(values));
    co_await session.batch(std::move(build));
}

QCoro::Task<> PromptStore::writePromptSortOrders(DatabaseSession& session, bool useLocal, SortOrderChanges changes,
                                                 QString lastModifiedBy) {
    if (changes.empty())
        co_return;
    std::function<void(Batch&)> build = useLocal ? sortOrderBatch<PromptEntriesLocalCompanion>(std::move(changes), std::move(lastModifiedBy))
                                                 : sortOrderBatch<PromptEntriesCompanion>(std::move(changes), std::move(lastModifiedBy));
    co_await session.batch(std::move(build));
}

QCoro::Task<> PromptStore::trashPromptsByIds(DatabaseSession& session, bool useLocal, QStringList ids, std::optional<DateTime> time,
                                             QString lastModifiedBy) {
    if (ids.isEmpty())
        co_return;
    const DateTime at = time.value_or(nowUtc());
    if (useLocal) {
        const auto companion = stamped<PromptEntriesLocalCompanion>(at, at, lastModifiedBy);
        co_await updateInChunks(session, ids, companion);
    } else {
        const auto companion = stamped<PromptEntriesCompanion>(at, at, lastModifiedBy);
        co_await updateInChunks(session, ids, companion);
    }
}

QCoro::Task<> PromptStore::restorePromptsByIds(DatabaseSession& session, bool useLocal, QStringList ids, QString lastModifiedBy) {
    const QSet<QString> restorable = co_await selectRestorablePromptIds(session, useLocal, ids);
    if (restorable.isEmpty())
        co_return;
    const DateTime now = nowUtc();
    const QStringList restoreIds = sortedIds(restorable);
    if (useLocal) {
        const auto companion = stamped<PromptEntriesLocalCompanion>(std::nullopt, now, lastModifiedBy);
        co_await updateInChunks(session, restoreIds, companion);
    } else {
        const auto companion = stamped<PromptEntriesCompanion>(std::nullopt, now, lastModifiedBy);
        co_await updateInChunks(session, restoreIds, companion);
    }
}

QCoro::Task<QSet<QString>> PromptStore::selectRestorablePromptIds(DatabaseSession& session, bool useLocal, QStringList ids) {
    const QString table = useLocal ? u"prompt_entries_local"_s : u"prompt_entries"_s;
    QSet<QString> result = co_await selectRestorableIds(session, table, std::move(ids), false);
    co_return result;
}

QCoro::Task<qint64> PromptStore::deletePromptsByIds(DatabaseSession& session, bool useLocal, QStringList ids) {
    if (ids.isEmpty())
        co_return 0;
    qint64 deleted = 0;
    if (useLocal)
        deleted = co_await deleteInChunks<PromptEntriesLocalTable>(session, ids);
    else
        deleted = co_await deleteInChunks<PromptEntriesTable>(session, ids);
    co_return deleted;
}

} // namespace lw
