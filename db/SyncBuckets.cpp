// SPDX-License-Identifier: MIT
#include "db/SyncBuckets.h"

#include "db/SchemaStatements.h"
#include "db/SqliteConnection.h"
#include "db/SyncProtocolError.h"
#include "db/WriteClock.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace lw::SyncBuckets {

namespace {

// Keeps the downloaded operations of each bucket in ps_oplog with two running checksums, and turns
// them into rows of the synced tables. storeData() files operations and notes the rows they touch
// in ps_updated_rows; completeCheckpoint() compares the checksums and, when no local change is
// waiting, has applyRows() rebuild the noted rows through writeRow(). The $local entry of
// ps_buckets gates that step: completeUpload() sets its target_op to maxOpId, setWriteCheckpoint()
// replaces that with a real number, and a validated checkpoint moves its last_op towards it.
quint32 storedChecksum(const QVariant& value) {
    return static_cast<quint32>(value.toLongLong() & 0xffffffffLL);
}

// Accepts row data as JSON text or as an object, which is stored as compact JSON. Other values
// give a null string, which applyRows() later parses to an empty object, so its columns count as
// missing.
QString rowData(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    return {};
}

// Has to run before the bucket's operations are deleted, because the row ids are read from
// ps_oplog itself.
void markRowsOfBucket(SqliteConnection& c, const QString& bucket) {
    c.execute(
        u"INSERT OR IGNORE INTO ps_updated_rows (row_type, row_id) "
        u"SELECT row_type, row_id FROM ps_oplog WHERE bucket = ? AND row_type IS NOT NULL AND row_id IS NOT NULL"_s,
        {bucket});
}

// A JSON null arrives as a valid but null QVariant; it is turned into an invalid one here, since
// writeRow() tests isValid() for required columns. Text that is not a number becomes 0 in a
// numeric column.
QVariant columnValue(const QVariant& value, SyncColumnType type) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case SyncColumnType::Text:
        return value.toString();
    case SyncColumnType::Integer:
        return QVariant::fromValue<qint64>(value.toLongLong());
    case SyncColumnType::Real:
        return QVariant::fromValue<double>(value.toDouble());
    }
    return {};
}

// Needs an empty upload queue and, if $local exists, a target_op that last_op has reached. With
// target_op 42 and last_op 41 downloads stay hidden; at 42 they may be applied.
bool readyToApply(SqliteConnection& c) {
    if (!c.select(u"SELECT 1 FROM ps_crud LIMIT 1"_s).rows.isEmpty())
        return false;
    const QueryResult local =
        c.select(u"SELECT target_op, last_op FROM ps_buckets WHERE name = ?"_s, {localBucket});
    return local.rows.isEmpty() ||
           local.rows.first().at(0).toLongLong() <= local.rows.first().at(1).toLongLong();
}

// Works out the visible state of every row marked updated: the newest op of any bucket
// wins, no op left means the row is gone.
void applyRows(SqliteConnection& c, const SyncSchema& schema, CheckpointOutcome& outcome) {
    // The marker tells downloads from local writes while the rows are written. It is removed by
    // the last statement, so after an exception its removal depends on the caller's rollback.
    const QVariantList marker{QString::fromLatin1(SchemaStatements::applyingKey)};
    c.execute(u"INSERT OR REPLACE INTO ps_kv (key, value) VALUES (?, 1)"_s, marker);
    const QueryResult updated = c.select(u"SELECT row_type, row_id FROM ps_updated_rows"_s);
    // The latest write time among the rows, as text: the backend writes them all alike.
    QString latestStamp;
    for (const QVariantList& row : updated.rows) {
        const QString type = row.at(0).toString();
        const QString id = row.at(1).toString();
        const SyncTable* table = schema.table(type);
        // Tables the schema does not know (or keeps local) are not materialised.
        if (!table || table->localOnly)
            continue;
        // Looks across all buckets: with op 7 in one and op 9 in another, op 9 wins, and op 7
        // shows again once the other bucket is dropped.
        const QueryResult newest = c.select(
            u"SELECT data FROM ps_oplog WHERE row_type = ? AND row_id = ? ORDER BY op_id DESC LIMIT 1"_s,
            {type, id});
        if (newest.rows.isEmpty()) {
            outcome.rowsDeleted +=
                c.execute(u"DELETE FROM %1 WHERE id = ?"_s.arg(table->name), {id}).rowsAffected;
            continue;
        }
        const QVariantMap data =
            QJsonDocument::fromJson(newest.rows.first().at(0).toString().toUtf8()).object().toVariantMap();
        // Taken before the row is written, so a skipped row's time counts too. A missing
        // updated_at gives an empty string, which is never the greater one.
        const QString stamp = data.value(u"updated_at"_s).toString();
        if (stamp > latestStamp)
            latestStamp = stamp;
        // One broken row must not keep every other row of the checkpoint away.
        if (const std::optional<QString> missing = writeRow(c, *table, id, data)) {
            // The table keeps whatever version of the row it had. The mark is cleared below with
            // the others, so the row is tried again only once something marks it anew.
            outcome.skipped.append({table->name, id, *missing});
            continue;
        }
        ++outcome.rowsWritten;
    }
    // This device's next writes come after the writes it has seen.
    const QDateTime seen = QDateTime::fromString(latestStamp, Qt::ISODateWithMs);
    // Milliseconds become microseconds, rounded up to the last one within that millisecond: 5 ms
    // gives 5999. Without any stamp the date is invalid and the clock is left alone.
    if (seen.isValid())
        WriteClock::instance().observe(seen.toMSecsSinceEpoch() * 1000 + 999);
    c.execute(u"DELETE FROM ps_updated_rows"_s);
    c.execute(u"UPDATE ps_buckets SET last_applied_op = last_op WHERE name <> ?"_s, {localBucket});
    c.execute(u"INSERT OR REPLACE INTO ps_kv (key, value) VALUES ('last_synced_at', ?)"_s,
              {QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)});
    if (const std::optional<qint64> offset = WriteClock::instance().serverOffset())
        c.execute(u"INSERT OR REPLACE INTO ps_kv (key, value) VALUES (?, ?)"_s,
                  {QString::fromLatin1(SchemaStatements::serverOffsetKey), *offset});
    c.execute(u"DELETE FROM ps_kv WHERE key = ?"_s, marker);
}

} // namespace

// Builds the column list, placeholders and parameters in step, with id first. Nothing is executed
// until all columns have passed, so returning a missing column leaves the table untouched. Fields
// that the schema does not list are ignored. Table and column names go into the SQL as plain text,
// so they must come from the schema.
std::optional<QString> writeRow(SqliteConnection& c, const SyncTable& table, const QString& id,
                                const QVariantMap& data) {
    QStringList columns{u"id"_s};
    QStringList placeholders{u"?"_s};
    QStringList assignments;
    QVariantList params{id};
    for (const auto& column : table.columns) {
        QVariant value = columnValue(data.value(column.name), column.type);
        if (column.notNull && !value.isValid())
            return column.name;
        columns.append(column.name);
        placeholders.append(u"?"_s);
        assignments.append(u"%1 = excluded.%1"_s.arg(column.name));
        params.append(std::move(value));
    }
    // An upsert, not a replace: a replaced row is deleted without the update hook seeing
    // it, so every watch of the table would read all its rows again for one downloaded
    // change. Updated in place, the row keeps its rowid and is named to the watches,
    // which then read just that row.
    c.execute(u"INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (id) DO UPDATE SET %4"_s.arg(
                  table.name, columns.join(u", "_s), placeholders.join(u", "_s), assignments.join(u", "_s)),
              params);
    return std::nullopt;
}

// Leaves out $local, which exists only on the client; keepOnly() relies on this too.
QList<std::pair<QString, qint64>> requestBuckets(SqliteConnection& c) {
    QList<std::pair<QString, qint64>> buckets;
    const QueryResult rows =
        c.select(u"SELECT name, last_op FROM ps_buckets WHERE name <> ? ORDER BY name"_s, {localBucket});
    for (const QVariantList& row : rows.rows)
        buckets.append({row.at(0).toString(), row.at(1).toLongLong()});
    return buckets;
}

// op_checksum covers the operations still held in ps_oplog, add_checksum those folded away, and
// their sum modulo 2^32 covers both. A PUT with checksum 10 gives op 10, add 0; a second PUT of
// the same key with 5 gives op 5, add 10; a REMOVE with 7 then gives op 0, add 22. The sums are
// saved only after the loop, so a throw needs the caller to roll back.
void storeData(SqliteConnection& c, const QJsonObject& data) {
    const QString bucket = data.value(u"bucket"_s).toString();
    if (bucket.isEmpty())
        throw SyncProtocolError(u"Data line without a bucket"_s);
    // Guarantees the row that rows.first() below reads.
    c.execute(u"INSERT OR IGNORE INTO ps_buckets (name) VALUES (?)"_s, {bucket});
    const QueryResult state =
        c.select(u"SELECT add_checksum, op_checksum, last_op FROM ps_buckets WHERE name = ?"_s, {bucket});
    quint32 addChecksum = storedChecksum(state.rows.first().at(0));
    quint32 opChecksum = storedChecksum(state.rows.first().at(1));
    qint64 lastOp = state.rows.first().at(2).toLongLong();

    for (const QJsonValue& value : data.value(u"data"_s).toArray()) {
        const QJsonObject op = value.toObject();
        const std::optional<qint64> opId = parseOpId(op.value(u"op_id"_s));
        if (!opId)
            throw SyncProtocolError(u"Operation without op_id"_s);
        const QString kind = op.value(u"op"_s).toString();
        const quint32 checksum = parseChecksum(op.value(u"checksum"_s));
        if (kind == u"PUT"_s || kind == u"REMOVE"_s) {
            const QString type = op.value(u"object_type"_s).toString();
            const QString id = op.value(u"object_id"_s).toString();
            const QJsonValue subkey = op.value(u"subkey"_s);
            // The subkey is part of the key, so operations for one row with different subkeys do
            // not replace each other.
            const QString key = type + u'/' + id + u'/' + (subkey.isString() ? subkey.toString() : u"null"_s);
            const QueryResult superseded = c.select(
                u"SELECT rowid, checksum FROM ps_oplog WHERE bucket = ? AND key = ?"_s, {bucket, key});
            for (const QVariantList& old : superseded.rows) {
                const quint32 oldChecksum = storedChecksum(old.at(1));
                // Moves the checksum from one sum to the other; unsigned wraparound keeps the
                // total unchanged.
                opChecksum -= oldChecksum;
                addChecksum += oldChecksum;
                c.execute(u"DELETE FROM ps_oplog WHERE rowid = ?"_s, {old.at(0)});
            }
            if (kind == u"PUT"_s) {
                c.execute(
                    u"INSERT INTO ps_oplog (bucket, op_id, row_type, row_id, key, data, checksum) VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
                    {bucket, *opId, type, id, key, rowData(op.value(u"data"_s)),
                     static_cast<qint64>(checksum)});
                opChecksum += checksum;
            } else {
                // A REMOVE leaves no entry in ps_oplog, so its checksum goes straight to the
                // folded sum. The row is still marked, and applyRows() finds another bucket's
                // operation or deletes it.
                addChecksum += checksum;
            }
            c.execute(u"INSERT OR IGNORE INTO ps_updated_rows (row_type, row_id) VALUES (?, ?)"_s,
                      {type, id});
        } else if (kind == u"MOVE"_s) {
            // Touches no row; only its checksum counts.
            addChecksum += checksum;
        } else if (kind == u"CLEAR"_s) {
            // Marks first, as the next statement deletes the source. Both sums then start over
            // from this operation's checksum.
            markRowsOfBucket(c, bucket);
            c.execute(u"DELETE FROM ps_oplog WHERE bucket = ?"_s, {bucket});
            addChecksum = checksum;
            opChecksum = 0;
        } else {
            throw SyncProtocolError(u"Unknown operation %1"_s.arg(kind));
        }
        lastOp = *opId;
    }
    c.execute(u"UPDATE ps_buckets SET add_checksum = ?, op_checksum = ?, last_op = ? WHERE name = ?"_s,
              {static_cast<qint64>(addChecksum), static_cast<qint64>(opChecksum), lastOp, bucket});
}

// The ps_buckets entry goes as well, so the next requestBuckets() no longer reports a position for
// the bucket.
void deleteBuckets(SqliteConnection& c, const QStringList& names) {
    for (const QString& name : names) {
        markRowsOfBucket(c, name);
        c.execute(u"DELETE FROM ps_oplog WHERE bucket = ?"_s, {name});
        c.execute(u"DELETE FROM ps_buckets WHERE name = ?"_s, {name});
    }
}

// Collects the names before deleting. $local survives because requestBuckets() never returns it.
void keepOnly(SqliteConnection& c, const QStringList& names) {
    QStringList gone;
    for (const auto& [name, lastOp] : requestBuckets(c)) {
        if (!names.contains(name))
            gone.append(name);
    }
    deleteBuckets(c, gone);
}

// Returns failed buckets, a checkpoint left pending, or applied rows. Without `validate` neither
// checksums nor op ids are touched, and only the apply is attempted.
CheckpointOutcome completeCheckpoint(SqliteConnection& c, const SyncCheckpoint& checkpoint,
                                     const SyncSchema& schema, bool validate) {
    CheckpointOutcome outcome;
    if (validate) {
        for (const BucketChecksum& bucket : checkpoint.buckets) {
            const QueryResult state = c.select(
                u"SELECT add_checksum, op_checksum FROM ps_buckets WHERE name = ?"_s, {bucket.bucket});
            // A bucket not held counts as 0, so an empty one with checksum 0 passes. The sum
            // wraps: 4294967295 + 2 gives 1.
            const quint32 local = state.rows.isEmpty() ? 0u
                                                       : storedChecksum(state.rows.first().at(0)) +
                                                             storedChecksum(state.rows.first().at(1));
            if (local != bucket.checksum)
                outcome.failedBuckets.append(bucket.bucket);
        }
        if (!outcome.failedBuckets.isEmpty()) {
            deleteBuckets(c, outcome.failedBuckets);
            return outcome;
        }
        // Listed buckets advance even if they received no operations, so the next request
        // continues from this checkpoint.
        for (const BucketChecksum& bucket : checkpoint.buckets) {
            c.execute(u"INSERT OR IGNORE INTO ps_buckets (name) VALUES (?)"_s, {bucket.bucket});
            c.execute(u"UPDATE ps_buckets SET last_op = ? WHERE name = ?"_s,
                      {checkpoint.lastOpId, bucket.bucket});
        }
        if (checkpoint.writeCheckpoint) {
            c.execute(u"INSERT OR IGNORE INTO ps_buckets (name) VALUES (?)"_s, {localBucket});
            c.execute(u"UPDATE ps_buckets SET last_op = ? WHERE name = ?"_s,
                      {*checkpoint.writeCheckpoint, localBucket});
        }
    }
    // The op ids recorded above and the marks in ps_updated_rows stay, so a later call can still
    // apply these rows.
    if (!readyToApply(c))
        return outcome;
    applyRows(c, schema, outcome);
    outcome.applied = true;
    return outcome;
}

// With target_op at maxOpId, readyToApply() holds downloads back until setWriteCheckpoint() puts
// in a real number.
void completeUpload(SqliteConnection& c, qint64 lastClientId) {
    c.execute(u"DELETE FROM ps_crud WHERE id <= ?"_s, {lastClientId});
    c.execute(u"INSERT OR IGNORE INTO ps_buckets (name) VALUES (?)"_s, {localBucket});
    c.execute(u"UPDATE ps_buckets SET target_op = ? WHERE name = ?"_s, {maxOpId, localBucket});
}

// SQLite keeps the highest id ever given out in sqlite_sequence, even after the queue is emptied,
// so the number reveals changes that were queued and uploaded in the meantime.
std::optional<qint64> writeCheckpointNeeded(SqliteConnection& c) {
    if (!c.select(u"SELECT 1 FROM ps_crud LIMIT 1"_s).rows.isEmpty())
        return std::nullopt;
    const QueryResult local = c.select(u"SELECT target_op FROM ps_buckets WHERE name = ?"_s, {localBucket});
    if (local.rows.isEmpty() || local.rows.first().at(0).toLongLong() != maxOpId)
        return std::nullopt;
    const QueryResult sequence = c.select(u"SELECT seq FROM sqlite_sequence WHERE name = 'ps_crud'"_s);
    return sequence.rows.isEmpty() ? 0 : sequence.rows.first().at(0).toLongLong();
}

// If 12 was the sequence at the request and a local change took id 13 since, the result is false:
// either the queue is not empty, or the sequence is now 13.
bool setWriteCheckpoint(SqliteConnection& c, qint64 sequence, qint64 checkpoint) {
    if (writeCheckpointNeeded(c) != sequence)
        return false;
    c.execute(u"UPDATE ps_buckets SET target_op = ? WHERE name = ?"_s, {checkpoint, localBucket});
    return true;
}

} // namespace lw::SyncBuckets
