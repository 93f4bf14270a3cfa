// SPDX-License-Identifier: MIT
// The upload queue, downloaded rows and clearing of the sync database.
#include "db/SyncDatabase.h"

#include "db/SchemaStatements.h"
#include "db/SqliteConnection.h"
#include "db/SqliteError.h"
#include "db/SyncBuckets.h"
#include "db/SyncStreamingClient.h"
#include "engine/log/Diagnostics.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Matches the exact upper-case text. An entry with no op yields an empty string and so ends in the
// throw, which fails the whole nextCrudTransaction() read instead of passing on a partial
// transaction.
CrudEntry::Op parseOp(const QString& op) {
    if (op == u"PUT"_s)
        return CrudEntry::Op::Put;
    if (op == u"PATCH"_s)
        return CrudEntry::Op::Patch;
    if (op == u"DELETE"_s)
        return CrudEntry::Op::Delete;
    throw SqliteError(SQLITE_CORRUPT, u"Unknown operation in the upload queue: %1"_s.arg(op));
}

// Expects the columns in the order id, tx_id, data, as both selects in nextCrudTransaction() name
// them.
CrudEntry entryFromRow(const QVariantList& row) {
    CrudEntry entry;
    entry.clientId = row.at(0).toLongLong();
    if (row.at(1).isValid())
        entry.transactionId = row.at(1).toLongLong();
    // Text that is not a JSON object becomes an empty object here without an error; parseOp() then
    // rejects it, because the op is missing.
    const QJsonObject data = QJsonDocument::fromJson(row.at(2).toString().toUtf8()).object();
    entry.op = parseOp(data.value(u"op"_s).toString());
    entry.table = data.value(u"type"_s).toString();
    entry.id = data.value(u"id"_s).toString();
    if (data.contains(u"data"_s))
        entry.opData = data.value(u"data"_s).toObject().toVariantMap();
    return entry;
}

// One downloaded row with its table already resolved. It holds a copy of the SyncTable, so the job
// on the worker thread does not reach into the database object's schema.
struct DownloadWrite {
    SyncTable table;
    QString id;
    // None means the row is to be deleted.
    std::optional<QVariantMap> data;
};

// Jobs are made outside the coroutines; see SqlExecutor.h.
std::function<QList<SkippedRow>(SqliteConnection&)> applyJob(QList<DownloadWrite> writes) {
    return [writes = std::move(writes)](SqliteConnection& c) {
        const QVariantList marker{QString::fromLatin1(SchemaStatements::applyingKey)};
        QList<SkippedRow> skipped;
        // While this key exists the upload triggers queue nothing, so downloaded rows are not sent
        // back as local changes. It is written in the same transaction as the rows: if one throws,
        // the rollback takes the marker away too.
        c.execute(u"INSERT OR REPLACE INTO ps_kv (key, value) VALUES (?, 1)"_s, marker);
        for (const DownloadWrite& write : writes) {
            // Three outcomes: no data deletes the row, writeRow() returning nothing means it was
            // written, and a returned column name puts the row in the skipped list while the loop
            // goes on.
            if (!write.data)
                c.execute(u"DELETE FROM %1 WHERE id = ?"_s.arg(write.table.name), {write.id});
            else if (const std::optional<QString> missing =
                         SyncBuckets::writeRow(c, write.table, write.id, *write.data))
                skipped.append({write.table.name, write.id, *missing});
        }
        // Must go before the commit; a marker left behind would keep later local writes out of the
        // queue.
        c.execute(u"DELETE FROM ps_kv WHERE key = ?"_s, marker);
        return skipped;
    };
}

std::function<void(SqliteConnection&)> clearJob(QStringList syncedTables) {
    return [syncedTables = std::move(syncedTables)](SqliteConnection& c) {
        const QVariantList marker{QString::fromLatin1(SchemaStatements::applyingKey)};
        // Keeps the deletes below from being queued as uploads of their own.
        c.execute(u"INSERT OR REPLACE INTO ps_kv (key, value) VALUES (?, 1)"_s, marker);
        for (const auto& table : syncedTables)
            c.execute(u"DELETE FROM "_s + table);
        c.execute(u"DELETE FROM ps_crud"_s);
        c.execute(u"DELETE FROM ps_buckets"_s);
        c.execute(u"DELETE FROM ps_oplog"_s);
        c.execute(u"DELETE FROM ps_updated_rows"_s);
        // The client id names this installation to the sync service and stays, as does
        // what the write clock learned of the server's time.
        c.execute(u"DELETE FROM ps_kv WHERE key NOT IN ('client_id', ?)"_s,
                  {QString::fromLatin1(SchemaStatements::serverOffsetKey)});
    };
}

} // namespace

// Only reads: the same transaction is returned on each call until completeCrudTransaction()
// removes it. With queued (id, tx_id) pairs (4, 7), (5, 7), (6, 8), the result has transactionId 7
// and the entries 4 and 5.
QCoro::Task<std::optional<CrudTransaction>> SyncDatabase::nextCrudTransaction() {
    auto coResult = co_await run<std::optional<CrudTransaction>>(
        [](SqliteConnection& c) -> std::optional<CrudTransaction> {
            const QueryResult first = c.select(u"SELECT id, tx_id, data FROM ps_crud ORDER BY id LIMIT 1"_s);
            if (first.rows.isEmpty())
                return std::nullopt;
            CrudTransaction transaction;
            const QVariant txId = first.rows.first().at(1);
            // An entry without a transaction id forms a transaction by itself; `tx_id = ?` would
            // not match NULL.
            if (!txId.isValid()) {
                transaction.crud.append(entryFromRow(first.rows.first()));
                return transaction;
            }
            transaction.transactionId = txId.toLongLong();
            const QueryResult rows =
                c.select(u"SELECT id, tx_id, data FROM ps_crud WHERE tx_id = ? ORDER BY id"_s, {txId});
            for (const auto& row : rows.rows)
                transaction.crud.append(entryFromRow(row));
            return transaction;
        },
        Work::Read);
    co_return coResult;
}

namespace {
std::function<void(SqliteConnection&)> completeUploadJob(qint64 lastClientId) {
    return [lastClientId](SqliteConnection& c) { SyncBuckets::completeUpload(c, lastClientId); };
}
} // namespace

QCoro::Task<> SyncDatabase::completeCrudTransaction(CrudTransaction transaction) {
    co_await runOnConnection(completeUploadJob(transaction.lastClientId()), Work::Write);
}

QCoro::Task<UploadQueueStats> SyncDatabase::uploadQueueStats() {
    auto coResult = co_await run<UploadQueueStats>(
        [](SqliteConnection& c) {
            // The cast makes length() count bytes instead of characters: in a UTF-8 database "é"
            // counts as 2, not 1. sum() over no rows is NULL, hence the coalesce to 0, and an
            // aggregate without GROUP BY always gives one row, so first() is valid on an empty
            // queue.
            const QueryResult result =
                c.select(u"SELECT count(*), coalesce(sum(length(CAST(data AS BLOB))), 0) FROM ps_crud"_s);
            return UploadQueueStats{result.rows.first().at(0).toLongLong(),
                                    result.rows.first().at(1).toLongLong()};
        },
        Work::Read);
    co_return coResult;
}

// The reference points into m_schema and lives as long as the database object. Local-only tables
// are refused just like unknown names.
const SyncTable& SyncDatabase::syncedTable(const QString& name) const {
    const SyncTable* table = m_schema.table(name);
    if (!table || table->localOnly)
        throw SqliteError(SQLITE_MISUSE, u"%1 is not a synced table"_s.arg(name));
    return *table;
}

QCoro::Task<QList<SkippedRow>> SyncDatabase::applyDownloadedRows(QList<DownloadedRow> rows) {
    // Tables are looked up before the worker runs, so an unknown table fails without
    // touching the database.
    QList<DownloadWrite> writes;
    writes.reserve(rows.size());
    for (const auto& row : rows)
        writes.append({syncedTable(row.table), row.id, row.data});
    QList<SkippedRow> skipped = co_await run<QList<SkippedRow>>(applyJob(std::move(writes)), Work::Write);
    // Logged only after the job's transaction has ended, back on the owner's thread.
    for (const SkippedRow& row : skipped) {
        m_log.warning(
            u"Skipped a downloaded row with no value for a required column: "_s +
            Diagnostics{{u"table"_s, row.table}, {u"id"_s, row.id}, {u"column"_s, row.column}}.toString());
    }
    co_return skipped;
}

void SyncDatabase::setStatus(const SyncStatus& status) {
    if (status == m_status)
        return;
    // Stored before the signal, so a slot that calls status() sees the new value.
    m_status = status;
    Q_EMIT statusChanged(m_status);
}

QCoro::Task<> SyncDatabase::connectToService(std::shared_ptr<SyncConnector> connector,
                                             SyncConnectOptions options) {
    if (!m_open)
        throw SqliteError(SQLITE_MISUSE, u"Database %1 is not open"_s.arg(m_path));
    ensureStreamingClient();
    // Needed only until a sync is known of; this restores the result of an earlier run from ps_kv.
    if (!m_status.hasSynced) {
        const std::optional<QVariantMap> synced =
            co_await getOptional(u"SELECT value FROM ps_kv WHERE key = 'last_synced_at'"_s);
        // Copied after the await, so status changes made during the read are not overwritten.
        SyncStatus status = m_status;
        status.hasSynced = synced.has_value();
        if (synced)
            status.lastSyncedAt =
                QDateTime::fromString(synced->value(u"value"_s).toString(), Qt::ISODateWithMs);
        setStatus(status);
    }
    // Started last, so the restored hasSynced is announced before the stream begins.
    m_stream->start(std::move(connector), options);
}

// Creates the client and its signal connection once; later connects reuse both, so a queue change
// does not schedule uploads twice. With m_stream as the context object, the connection ends when
// the client is deleted.
void SyncDatabase::ensureStreamingClient() {
    if (m_stream)
        return;
    m_stream = new SyncStreamingClient(*this);
    QObject::connect(this, &SyncDatabase::tablesChanged, m_stream,
                     [stream = m_stream](const QSet<QString>& tables) {
                         if (tables.contains(u"ps_crud"_s))
                             stream->scheduleUpload();
                     });
}

bool SyncDatabase::isConnectionActive() const {
    return m_stream && m_stream->isActive();
}

// Keeps the client object for the next connect, and leaves hasSynced, lastSyncedAt and the
// recorded errors as they were.
QCoro::Task<> SyncDatabase::disconnect() {
    if (m_stream)
        m_stream->stop();
    SyncStatus status = m_status;
    status.connected = false;
    status.connecting = false;
    status.downloading = false;
    status.uploading = false;
    setStatus(status);
    co_return;
}

QCoro::Task<> SyncDatabase::disconnectAndClear() {
    // The stream is stopped before the clear job is posted.
    co_await disconnect();
    QStringList synced;
    for (const auto& table : m_schema.tables) {
        if (!table.localOnly)
            synced.append(table.name);
    }
    co_await runOnConnection(clearJob(synced), Work::Write);
    // Reached only if the clear committed; a failure leaves the status untouched. With hasSynced
    // false, the next connectToService() reads ps_kv again.
    SyncStatus status = m_status;
    status.hasSynced = false;
    status.lastSyncedAt.reset();
    status.uploadError.reset();
    status.downloadError.reset();
    setStatus(status);
}

} // namespace lw
