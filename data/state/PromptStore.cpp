// SPDX-License-Identifier: MIT
#include "data/state/PromptStore.h"

#include "data/AppDatabase.h"
#include "data/NowUtc.h"
#include "data/state/RestorableRows.h"
#include "data/state/StoreWrites.h"
#include "engine/time/DateTimeTextConverter.h"

namespace lw {

using namespace Qt::Literals::StringLiterals;

namespace {

// Each write runs on the session its caller passes in, against whichever of the two prompt tables
// `useLocal` picks, and mostly hands the statement to the storewrites templates, instantiated with
// both table types. The watches use the store's own database instead, and there the method called
// fixes the table. Trashing and restoring are one stamping operation, with a deletion time or
// without one; a restore first narrows the ids to those that may come back. Detaching a sample
// copy reads the row before it updates it, because the new stamp is derived from the stored one.
QString promptTable(bool useLocal) {
    return useLocal ? u"prompt_entries_local"_s : u"prompt_entries"_s;
}

} // namespace

std::unique_ptr<WatchSubscription>
PromptStore::watchPromptRows(const QString& userId, std::function<void(QList<PromptEntryRow>)> onRows,
                             std::function<void(std::exception_ptr)> onError) {
    return storewrites::watchUserRows<PromptEntriesTable>(m_database, userId, std::move(onRows),
                                                          std::move(onError));
}

std::unique_ptr<WatchSubscription>
PromptStore::watchLocalPromptRows(const QString& userId, std::function<void(QList<PromptEntryLocal>)> onRows,
                                  std::function<void(std::exception_ptr)> onError) {
    return storewrites::watchUserRows<PromptEntriesLocalTable>(m_database, userId, std::move(onRows),
                                                               std::move(onError));
}

QCoro::Task<> PromptStore::upsertPrompt(DatabaseSession& session, bool useLocal, EntryValues values,
                                        bool keepPlace) {
    co_await storewrites::upsertOne<PromptEntriesTable, PromptEntriesLocalTable>(
        session, useLocal, std::move(values), keepPlace);
}

QCoro::Task<> PromptStore::upsertPrompts(DatabaseSession& session, bool useLocal, QList<EntryValues> values) {
    co_await storewrites::upsertAll<PromptEntriesTable, PromptEntriesLocalTable>(session, useLocal,
                                                                                 std::move(values));
}

QCoro::Task<> PromptStore::writePromptSortOrders(DatabaseSession& session, bool useLocal,
                                                 SortOrderChanges changes, QString lastModifiedBy) {
    co_await storewrites::writeSortOrders<PromptEntriesTable, PromptEntriesLocalTable>(
        session, useLocal, std::move(changes), std::move(lastModifiedBy));
}

QCoro::Task<> PromptStore::trashPromptsByIds(DatabaseSession& session, bool useLocal, QStringList ids,
                                             std::optional<DateTime> time, QString lastModifiedBy) {
    // An empty list ends here, before the clock is read or a statement is issued.
    if (ids.isEmpty())
        co_return;
    // One instant is taken and passed on twice, as the deletion time and as the time of the write,
    // so the two cannot drift apart as they could with two clock readings.
    const DateTime at = time.value_or(nowUtc());
    const std::optional<DateTime> deletedAt = at;
    co_await storewrites::stampByIds<PromptEntriesTable, PromptEntriesLocalTable>(
        session, useLocal, std::move(ids), deletedAt, at, std::move(lastModifiedBy), false);
}

QCoro::Task<> PromptStore::trashPromptsInJsonList(DatabaseSession& session, bool useLocal, QString idsJson,
                                                  std::optional<DateTime> time, QString lastModifiedBy) {
    const DateTime at = time.value_or(nowUtc());
    const std::optional<DateTime> deletedAt = at;
    // The ids stay one JSON text inside the filter, however many there are. There is no early
    // return as in trashPromptsByIds: an empty array still reaches stampWhere.
    Filter listed = Filter::inJsonArray(u"id"_s, idsJson);
    co_await storewrites::stampWhere<PromptEntriesTable, PromptEntriesLocalTable>(
        session, useLocal, std::move(listed), deletedAt, at, std::move(lastModifiedBy));
}

QCoro::Task<> PromptStore::restorePromptsByIds(DatabaseSession& session, bool useLocal, QStringList ids,
                                               QString lastModifiedBy) {
    // The choice is made on the same session as the write below, and it takes the table by name
    // where the write takes it by type; both must follow the same `useLocal`. The result holds the
    // chosen ids twice, as a list for the emptiness test and as JSON for the filter.
    const RestorableIds restorable =
        co_await chooseRestorableIds(session, promptTable(useLocal), std::move(ids), false);
    if (restorable.ids.isEmpty())
        co_return;
    // The empty optional stands where trashing passes its deletion time, which is what makes the
    // rows live again. The restore still counts as a write and is stamped with the current time.
    const std::optional<DateTime> live;
    Filter chosen = Filter::inJsonArray(u"id"_s, restorable.json);
    co_await storewrites::stampWhere<PromptEntriesTable, PromptEntriesLocalTable>(
        session, useLocal, std::move(chosen), live, nowUtc(), std::move(lastModifiedBy));
}

QCoro::Task<QSet<QString>> PromptStore::selectRestorablePromptIds(DatabaseSession& session, bool useLocal,
                                                                  QStringList ids) {
    // Asks with the same table and the same last argument as restorePromptsByIds, but hands the
    // ids back and stamps nothing.
    QSet<QString> result =
        co_await selectRestorableIds(session, promptTable(useLocal), std::move(ids), false);
    co_return result;
}

QCoro::Task<qint64> PromptStore::deletePromptsByIds(DatabaseSession& session, bool useLocal,
                                                    QStringList ids) {
    const qint64 deleted = co_await storewrites::deleteByIds<PromptEntriesTable, PromptEntriesLocalTable>(
        session, useLocal, std::move(ids));
    co_return deleted;
}

namespace {

QString lastWriteSql(bool useLocal) {
    // Only the table name, one of two fixed texts, is put into the statement; the id stays a bound
    // parameter, so quotes in an id cannot change the SQL.
    return u"SELECT updated_at FROM %1 WHERE id = ?"_s.arg(useLocal ? u"prompt_entries_local"_s
                                                                    : u"prompt_entries"_s);
}

QVariantList idParam(const QString& id) {
    return QVariantList{id};
}

template <typename Companion>
Companion detachedCopy(const QString& originId, const QString& title, const QString& prompt,
                       const DateTime& updatedAt) {
    // Both companion types have these four fields, so one body serves either table. Fields not
    // assigned here keep the state a new companion gives them.
    Companion companion;
    companion.originId = originId;
    companion.title = title;
    companion.prompt = prompt;
    companion.updatedAt = updatedAt;
    return companion;
}

} // namespace

QCoro::Task<std::optional<DateTime>> PromptStore::detachSampleCopy(DatabaseSession& session, bool useLocal,
                                                                   QString id, QString originId,
                                                                   QString title, QString prompt) {
    const QList<QVariantMap> rows = co_await session.customSelect(lastWriteSql(useLocal), idParam(id));
    // Without a row there is no time to build on, so nothing is written and the caller gets no
    // stamp.
    if (rows.isEmpty())
        co_return std::nullopt;
    const DateTime last = DateTimeTextConverter::fromText(rows.first().value(u"updated_at"_s).toString());
    // Built on the stored time and not on the clock: a row last written at 10:00:00.000000 is
    // stamped 10:00:00.000001, even if the detach happens hours later.
    const DateTime stamp(last.instant() + std::chrono::microseconds(1));
    const Filter byId = idEquals(id);
    // The branches differ only in the companion type, which decides the table that is updated; it
    // has to be the table the time was read from.
    if (useLocal)
        co_await session.update(byId,
                                detachedCopy<PromptEntriesLocalCompanion>(originId, title, prompt, stamp));
    else
        co_await session.update(byId, detachedCopy<PromptEntriesCompanion>(originId, title, prompt, stamp));
    co_return stamp;
}

} // namespace lw
