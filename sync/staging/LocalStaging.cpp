// SPDX-License-Identifier: MIT
#include "sync/staging/LocalStaging.h"

#include "data/NowUtc.h"
#include "db/SqliteConnection.h"
#include "db/SyncDatabase.h"
#include "sync/staging/RowRules.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Copies an account's rows into the _local tables under the device id and keeps a snapshot of
// fingerprints to compare them with later. snapshotToLocalStaging drives the copy: one transaction
// replaces the staged rows, fingerprints them and overlays what the upload queue still holds, and
// the snapshot store is written after it. loadStoredStagingSnapshot later reads the tables again
// and diffs them against the stored snapshot. discardUnchangedSnapshot removes both the rows and
// the snapshot. The upload queue must still be filled when the copy runs, since the marks for
// unsent changes come from it.
qint64 countOf(const QVariantMap& row) {
    return row.value(u"c"_s).toLongLong();
}

// The last queued operation of one row, its origin when a queued put named it, and the
// columns the queued operations changed, each with the time of its last change (a put
// changes every column).
struct QueuedChange {
    // The operation of the latest queue entry; earlier ones are overwritten.
    QString op;
    // Kept when later entries name no origin, so a delete that follows a put can still report it.
    QString origin;
    // Column name to the updated_at of the last patch that set it; emptied by a later put or
    // delete.
    QHash<QString, QString> columns;
    // The updated_at of the last put, unset when there was none or a delete came after it. It may
    // hold an empty text when the put carried no time.
    std::optional<QString> whole;
};

// "column@time" for each changed column, "*@time" first for a put.
void recordQueuedColumns(const QHash<QString, QueuedChange>& changes, const QStringList& order,
                         OrderedTextMap& columns) {
    for (const QString& id : order) {
        const QueuedChange& change = changes.value(id);
        // A deleted row has no columns left to merge; markQueued records it instead.
        if (change.op == u"DELETE"_s)
            continue;
        QStringList names = change.columns.keys();
        // QHash gives its keys in no fixed order; sorting makes the same changes yield the same
        // text.
        names.sort();
        QStringList entries;
        if (change.whole)
            entries.append(u"*@"_s + *change.whole);
        // A put at t1 followed by a patch of title at t2 gives "*@t1,title@t2".
        for (const QString& name : std::as_const(names))
            entries.append(name + u'@' + change.columns.value(name));
        columns.insert(id, entries.join(u','));
    }
}

// Overlays the queue's outcome on fingerprints already read from the staged rows, so it must run
// after them. A queued put or patch replaces the fingerprint of a staged row; a queued delete adds
// an entry for a row that is no longer there.
void markQueued(const QString& now, const QHash<QString, QueuedChange>& changes, const QStringList& order,
                OrderedTextMap& prints, OrderedTextMap& updatedAts, OrderedTextMap& origins) {
    for (const QString& id : order) {
        const QueuedChange& last = changes.value(id);
        if (last.op == u"DELETE"_s) {
            // Gone locally, maybe still on the account: recorded as staged, so that its
            // absence reads as a deletion made now.
            if (prints.contains(id))
                continue;
            // The row is missing from the staging tables but present in the snapshot, and that
            // difference is what makes it read as deleted.
            prints.insert(id, unsentChangeFingerprint());
            updatedAts.insert(id, now);
            if (!last.origin.isEmpty())
                origins.insert(id, last.origin);
        } else if (prints.contains(id)) {
            // Rows that were not staged get no entry here, as there is nothing on the device to
            // merge.
            prints.insert(id, unsentChangeFingerprint());
        }
    }
}

// One table's staged rows, fingerprinted as they are read.
void readRowPrints(SqliteConnection& connection, const QString& table, const QStringList& columns,
                   const QString& userId, RowPrints& prints) {
    // Table and column names cannot be bound as parameters, so they are joined into the text and
    // must come from constants; the user id is bound.
    const QString sql = u"SELECT "_s + columns.join(u", "_s) + u" FROM "_s + table + u" WHERE user_id = ?"_s;
    connection.forEachRow(sql, {userId}, [&prints](const SqlCursor& row) { prints.add(row); });
}

// Reads and fingerprints on the worker thread: twenty thousand rows made into maps of
// values on the way cost most of a sign-out.
std::function<LocalStagingSnapshot(SqliteConnection&)> snapshotJob(const QString& userId) {
    // The id is captured by value, because the job runs on another thread and may start after this
    // function has returned.
    return [userId](SqliteConnection& connection) {
        RowPrints categories(categoryFingerprintColumns());
        readRowPrints(connection, kCategoriesTable + u"_local"_s, categoryFingerprintColumns(), userId,
                      categories);
        RowPrints prompts(promptFingerprintColumns());
        readRowPrints(connection, kPromptsTable + u"_local"_s, promptFingerprintColumns(), userId, prompts);
        // The members are filled by position, categories before prompts in each pair; reordering
        // the struct's fields would swap them without a compile error, as the types match
        // pairwise.
        LocalStagingSnapshot snapshot{std::move(categories.fingerprints), std::move(prompts.fingerprints),
                                      std::move(categories.updatedAts),   std::move(prompts.updatedAts),
                                      std::move(categories.originIds),    std::move(prompts.originIds)};
        snapshot.categoryColumnPrints = std::move(categories.columnPrints);
        snapshot.promptColumnPrints = std::move(prompts.columnPrints);
        return snapshot;
    };
}

} // namespace

void StagingCounts::addTo(Diagnostics& log) const {
    log.add(u"stagedUserId"_s, stagedUserId)
        .add(u"stagedPrompts"_s, stagedPrompts)
        .add(u"stagedCategories"_s, stagedCategories);
}

LocalStaging::LocalStaging(SyncDatabase& database, StagingSnapshotStore& store, Logger log)
    : m_database(database), m_store(store), m_log(std::move(log)) {}

// The ids are captured by value, but this object by pointer, so it must outlive the transaction.
std::function<QCoro::Task<LocalStagingSnapshot>(SyncTransaction&)> LocalStaging::copyBody(QString deviceId,
                                                                                          QString userId) {
    return [this, deviceId, userId](SyncTransaction& tx) {
        return copySyncedRowsToStaging(tx, deviceId, userId);
    };
}

std::function<QCoro::Task<>(SyncTransaction&)>
LocalStaging::discardBody(QString stagingUserId, QString fromUserId, QString toUserId) {
    return [this, stagingUserId, fromUserId, toUserId](SyncTransaction& tx) {
        return discardRows(tx, stagingUserId, fromUserId, toUserId);
    };
}

QCoro::Task<> LocalStaging::snapshotToLocalStaging(QString userId) {
    // Without an account there is nothing to copy, and the staging of an earlier one stays
    // untouched.
    if (userId.isEmpty())
        co_return;
    const QString deviceId = this->deviceId();
    auto body = copyBody(deviceId, userId);
    // Awaited before the store is touched: if the transaction throws, the old snapshot remains
    // beside the old rows.
    LocalStagingSnapshot snapshot = co_await m_database.writeTransaction(body);
    // Queued deletes count here too: markUnsentChanges may have added entries even when no row was
    // copied.
    if (snapshot.isEmpty())
        co_await m_store.clearStagingSnapshot();
    else
        co_await m_store.writeStagingSnapshot(userId, snapshot);
}

QCoro::Task<LocalStagingSnapshot> LocalStaging::copySyncedRowsToStaging(SyncTransaction& tx, QString deviceId,
                                                                        QString userId) {
    // Cleared first, so that rows staged earlier under this device id do not mix with the new
    // copy.
    co_await deleteLocalStagingRows(tx, deviceId);
    const QString copyCategories = u"INSERT INTO prompt_categories_local (id, user_id, origin_id, name, "
                                   u"color, icon, created_at, updated_at, deleted_at, "
                                   "sort_order, last_modified_by) SELECT id, ?, origin_id, name, color, "
                                   "icon, created_at, updated_at, deleted_at, "
                                   "sort_order, last_modified_by FROM prompt_categories WHERE user_id = ?"_s;
    // The order matters: the first placeholder is the new user_id written to the copy, the second
    // selects the account's rows. Both statements share this list.
    const QVariantList params{deviceId, userId};
    co_await tx.execute(copyCategories, params);
    const QString copyPrompts =
        u"INSERT INTO prompt_entries_local (id, user_id, origin_id, category_id, title, prompt, created_at, "
        u"updated_at, "
        "deleted_at, sort_order, last_modified_by) SELECT id, ?, origin_id, category_id, title, prompt, "
        "created_at, "
        "updated_at, deleted_at, sort_order, last_modified_by FROM prompt_entries WHERE user_id = ?"_s;
    co_await tx.execute(copyPrompts, params);
    const StagingCounts counts = co_await countLocalStaging(tx, deviceId);
    // Read through the same transaction, so it sees the rows just inserted before they are
    // committed.
    LocalStagingSnapshot snapshot = co_await readStagingSnapshot(tx, deviceId);
    // Must follow the read, since it overwrites fingerprints in the snapshot.
    co_await markUnsentChanges(tx, snapshot);
    Diagnostics log{{u"fromUserId"_s, userId}};
    counts.addTo(log);
    m_log.info(u"Snapshot local staging complete: "_s + log.toString());
    co_return snapshot;
}

// The upload queue is dropped when the account leaves; what it still held is recorded
// so that the next sign-in of the same account merges it instead of discarding it.
QCoro::Task<> LocalStaging::markUnsentChanges(SqlExecutor& executor, LocalStagingSnapshot& snapshot) {
    // Queue order matters, because each entry builds on the state left by the earlier ones.
    const QString sql = u"SELECT data FROM ps_crud ORDER BY id"_s;
    const QueryResult queue = co_await executor.getAll(sql);
    QHash<QString, QueuedChange> categories;
    QHash<QString, QueuedChange> prompts;
    QStringList categoryOrder;
    QStringList promptOrder;
    for (const QVariantList& row : queue.rows) {
        // Data that is not a JSON object gives an empty object, whose empty id is skipped below.
        const QJsonObject entry = QJsonDocument::fromJson(row.value(0).toString().toUtf8()).object();
        const QString table = entry.value(u"type"_s).toString();
        const QString id = entry.value(u"id"_s).toString();
        if (id.isEmpty() || (table != kCategoriesTable && table != kPromptsTable))
            continue;
        auto& map = table == kCategoriesTable ? categories : prompts;
        auto& order = table == kCategoriesTable ? categoryOrder : promptOrder;
        // Tested before map[id] below, which creates the entry; otherwise no id would reach the
        // order list.
        if (!map.contains(id))
            order.append(id);
        QueuedChange& last = map[id];
        last.op = entry.value(u"op"_s).toString();
        const QJsonObject data = entry.value(u"data"_s).toObject();
        const QString stamp = data.value(u"updated_at"_s).toString();
        if (last.op == u"PUT"_s) {
            // A put rewrites the whole row, so the column times gathered before it no longer
            // count.
            last.whole = stamp;
            last.columns.clear();
        } else if (last.op == u"PATCH"_s) {
            // Patches add up: title at t1 and then color at t2 keep both, and a second title patch
            // replaces only that time. updated_at and last_modified_by accompany a change and are
            // not counted as changes themselves.
            for (auto it = data.constBegin(); it != data.constEnd(); ++it)
                if (it.key() != u"updated_at"_s && it.key() != u"last_modified_by"_s)
                    last.columns.insert(it.key(), stamp);
        } else if (last.op == u"DELETE"_s) {
            // Nothing from before a delete survives it, except the origin.
            last.whole.reset();
            last.columns.clear();
        }
        const QString origin = data.value(u"origin_id"_s).toString();
        if (!origin.isEmpty())
            last.origin = origin;
    }
    // One time for both tables, so all deletes recorded in this pass carry the same moment.
    const QString now = utcTimeText(nowUtc());
    markQueued(now, categories, categoryOrder, snapshot.categoryFingerprints, snapshot.categoryUpdatedAts,
               snapshot.categoryOriginIds);
    markQueued(now, prompts, promptOrder, snapshot.promptFingerprints, snapshot.promptUpdatedAts,
               snapshot.promptOriginIds);
    recordQueuedColumns(categories, categoryOrder, snapshot.categoryQueuedColumns);
    recordQueuedColumns(prompts, promptOrder, snapshot.promptQueuedColumns);
}

QCoro::Task<LocalStagingSnapshot> LocalStaging::readStagingSnapshot(SqlExecutor& executor, QString userId) {
    // The job reads both tables in a single run on the executor, which may be the database or an
    // open transaction.
    auto job = snapshotJob(userId);
    LocalStagingSnapshot snapshot =
        co_await executor.run<LocalStagingSnapshot>(std::move(job), SqlExecutor::Work::Read);
    co_return snapshot;
}

QCoro::Task<std::optional<StoredStagingSnapshot>> LocalStaging::loadStoredStagingSnapshot(QString userId) {
    const QString snapshotUserId = m_store.readStagingSnapshotUserId();
    if (snapshotUserId.isEmpty())
        co_return std::nullopt;
    // The stored side carries the marks for unsent changes, while the current side is
    // fingerprinted from the tables alone, so a marked row is compared with its real fingerprint.
    const LocalStagingSnapshot stored = m_store.readStoredSnapshot();
    const LocalStagingSnapshot current = co_await readStagingSnapshot(m_database, userId);
    co_return StoredStagingSnapshot{snapshotUserId, diffStagingSnapshot(stored, current)};
}

// Looks for a single row per table and skips the categories once a prompt is found, so it stays
// cheap with many rows.
QCoro::Task<bool> LocalStaging::hasLocalStaging(QString userId) {
    const QVariantList params{userId};
    const QString prompts = u"SELECT 1 FROM prompt_entries_local WHERE user_id = ? LIMIT 1"_s;
    const auto prompt = co_await m_database.getOptional(prompts, params);
    if (prompt)
        co_return true;
    const QString categories = u"SELECT 1 FROM prompt_categories_local WHERE user_id = ? LIMIT 1"_s;
    const auto category = co_await m_database.getOptional(categories, params);
    co_return category.has_value();
}

QCoro::Task<StagingCounts> LocalStaging::countLocalStaging(SqlExecutor& executor, QString userId) {
    const QVariantList params{userId};
    // The alias c is the key countOf reads; a missing key would give 0 rather than an error.
    const QString prompts = u"SELECT COUNT(*) AS c FROM prompt_entries_local WHERE user_id = ?"_s;
    const QVariantMap promptCount = co_await executor.get(prompts, params);
    const QString categories = u"SELECT COUNT(*) AS c FROM prompt_categories_local WHERE user_id = ?"_s;
    const QVariantMap categoryCount = co_await executor.get(categories, params);
    co_return StagingCounts{userId, countOf(promptCount), countOf(categoryCount)};
}

// Takes an executor and opens no transaction of its own; callers that need both deletes to succeed
// or fail together pass one, as discardRows does.
QCoro::Task<> LocalStaging::deleteLocalStagingRows(SqlExecutor& executor, QString userId) {
    const QVariantList params{userId};
    const QString prompts = u"DELETE FROM prompt_entries_local WHERE user_id = ?"_s;
    co_await executor.execute(prompts, params);
    const QString categories = u"DELETE FROM prompt_categories_local WHERE user_id = ?"_s;
    co_await executor.execute(categories, params);
}

QCoro::Task<> LocalStaging::discardRows(SyncTransaction& tx, QString stagingUserId, QString fromUserId,
                                        QString toUserId) {
    // Counted before the delete, or the log would report zeros. Only stagingUserId selects rows;
    // the other two ids go to the log.
    const StagingCounts counts = co_await countLocalStaging(tx, stagingUserId);
    co_await deleteLocalStagingRows(tx, stagingUserId);
    Diagnostics log{{u"fromUserId"_s, fromUserId}, {u"toUserId"_s, toUserId}};
    counts.addTo(log);
    m_log.info(u"Discarded unchanged local staging snapshot: "_s + log.toString());
}

QCoro::Task<> LocalStaging::discardUnchangedSnapshot(QString stagingUserId, StoredStagingSnapshot stored,
                                                     QString toUserId) {
    auto body = discardBody(stagingUserId, stored.snapshotUserId, toUserId);
    // Rows go first and the snapshot after: if the transaction throws, the snapshot stays and
    // still describes the rows that remain.
    co_await m_database.writeTransaction(body);
    co_await m_store.clearStagingSnapshot();
}

} // namespace lw
