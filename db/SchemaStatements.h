// SPDX-License-Identifier: MIT
#pragma once

#include "db/SyncSchema.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace lw {

// The SQL that gives a database the sync client's shape: its own tables, the schema's
// tables with their indexes, and the triggers that fill the upload queue. Names come
// from a validated schema, so they are plain identifiers.
class SchemaStatements {
  public:
    struct Trigger {
        QString name;
        QString sql; // as SQLite keeps it in sqlite_schema
    };

    // ps_crud (the upload queue), ps_tx (the write-transaction counter), ps_kv (the
    // client's own key/value state) and the download state (ps_buckets, ps_oplog,
    // ps_updated_rows).
    [[nodiscard]] static QStringList clientTables();
    [[nodiscard]] static QString createTable(const SyncTable& table);
    [[nodiscard]] static QStringList createIndexes(const SyncTable& table);
    // Insert, update and delete triggers of a synced table.
    [[nodiscard]] static QList<Trigger> uploadTriggers(const SyncTable& table);
    [[nodiscard]] static QStringList uploadTriggerNames(const SyncTable& table);
    // What the insert trigger does for each row, for rows inserted without it
    // (QueuedInsert), as statements run once for many rows: the
    // transaction id is taken as the trigger takes it, and read; queuePuts() queues
    // `rows` entries, two parameters per row (the transaction id, the entry);
    // markUpdatedRows() marks `rows` rows of `table`, one parameter per row (its id).
    // Queueing many rows by statement costs a fraction of queueing them row by row.
    [[nodiscard]] static QString takeTransactionId();
    [[nodiscard]] static QString currentTransactionId();
    [[nodiscard]] static QString queuePuts(qsizetype rows);
    [[nodiscard]] static QString markUpdatedRows(const QString& table, qsizetype rows);

    // ps_kv key present only while the client applies downloaded rows; the upload
    // triggers skip those writes.
    static constexpr const char* applyingKey = "applying_downloads";
    // ps_kv key holding, during an application's statement that deletes rows of a synced
    // table, the time its deletions are stamped with.
    static constexpr const char* writeStampKey = "write_stamp";
    // ps_kv key holding the server's time minus this device's wall clock (microseconds)
    // as last learned, for the write clock of the next run. It belongs to the device,
    // not to an account, and survives a sign-out.
    static constexpr const char* serverOffsetKey = "server_offset";
};

} // namespace lw
