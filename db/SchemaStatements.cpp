// SPDX-License-Identifier: MIT
#include "db/SchemaStatements.h"

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

QString guard() {
    return u"WHEN NOT EXISTS (SELECT 1 FROM ps_kv WHERE key = '%1')"_s.arg(
        QLatin1StringView(SchemaStatements::applyingKey));
}

QString queueInsert(const QString& entry) {
    return u"INSERT INTO ps_crud (tx_id, data) SELECT current_tx, %1 FROM ps_tx WHERE id = 1;"_s.arg(entry);
}

// The queue entry of a put of the row whose columns `row` names ("NEW." in a trigger).
// QueuedInsert::writeEntry() writes the same text from the values bound for a row.
QString putEntry(const SyncTable& table, const QString& row) {
    QStringList allColumns;
    for (const auto& column : table.columns)
        allColumns.append(u"'%1', %2%1"_s.arg(column.name, row));
    return u"json_object('op', 'PUT', 'type', '%1', 'id', %2id, 'data', json_object(%3))"_s.arg(
        table.name, row, allColumns.join(u", "_s));
}

// `rows` times `tuple`, comma-separated.
QString repeated(const QString& tuple, qsizetype rows) {
    QString list;
    list.reserve((tuple.size() + 2) * rows);
    for (qsizetype i = 0; i < rows; ++i) {
        if (i > 0)
            list += u", "_s;
        list += tuple;
    }
    return list;
}

// A locally written row is worked out again from the downloaded rows at the next apply
// (which waits until the upload is through and its write checkpoint has arrived): what
// the backend did not take, because it refused the transaction or kept a newer version,
// gives way to the backend's rows instead of staying on this device alone.
QString markUpdated(const QString& type, const QString& id) {
    return u"INSERT OR IGNORE INTO ps_updated_rows (row_type, row_id) VALUES (%1, %2);"_s.arg(type, id);
}

QString triggerName(const SyncTable& table, const QString& kind) {
    return u"ps_crud__%1__%2"_s.arg(table.name, kind);
}

} // namespace

QStringList SchemaStatements::clientTables() {
    return {
        u"CREATE TABLE IF NOT EXISTS ps_crud (id INTEGER PRIMARY KEY AUTOINCREMENT, data TEXT, tx_id INTEGER)"_s,
        u"CREATE TABLE IF NOT EXISTS ps_tx (id INTEGER PRIMARY KEY NOT NULL, current_tx INTEGER, next_tx INTEGER)"_s,
        u"CREATE TABLE IF NOT EXISTS ps_kv (key TEXT PRIMARY KEY NOT NULL, value BLOB)"_s,
        // Download state: per bucket the last op received and applied, the two checksum
        // accumulators and (for the $local bucket) the write checkpoint waited for.
        u"CREATE TABLE IF NOT EXISTS ps_buckets (name TEXT PRIMARY KEY NOT NULL, last_op INTEGER NOT NULL "
        u"DEFAULT 0, "
        u"last_applied_op INTEGER NOT NULL DEFAULT 0, add_checksum INTEGER NOT NULL DEFAULT 0, "
        u"op_checksum INTEGER NOT NULL DEFAULT 0, target_op INTEGER NOT NULL DEFAULT 0)"_s,
        // The downloaded operations still in force, one per bucket and row key.
        u"CREATE TABLE IF NOT EXISTS ps_oplog (bucket TEXT NOT NULL, op_id INTEGER NOT NULL, row_type TEXT, "
        u"row_id TEXT, "
        u"key TEXT, data TEXT, checksum INTEGER NOT NULL)"_s,
        u"CREATE INDEX IF NOT EXISTS ps_oplog_by_key ON ps_oplog (bucket, key)"_s,
        u"CREATE INDEX IF NOT EXISTS ps_oplog_by_row ON ps_oplog (row_type, row_id)"_s,
        // Rows whose visible state must be worked out again at the next apply.
        u"CREATE TABLE IF NOT EXISTS ps_updated_rows (row_type TEXT NOT NULL, row_id TEXT NOT NULL, PRIMARY KEY (row_type, row_id))"_s,
    };
}

QString SchemaStatements::createTable(const SyncTable& table) {
    QStringList columns{u"id TEXT NOT NULL"_s};
    for (const auto& column : table.columns)
        columns.append(u"%1 %2 %3"_s.arg(column.name, sqlTypeName(column.type),
                                         column.notNull ? u"NOT NULL"_s : u"NULL"_s));
    return u"CREATE TABLE IF NOT EXISTS %1 (%2, PRIMARY KEY (id));"_s.arg(table.name, columns.join(u", "_s));
}

QStringList SchemaStatements::createIndexes(const SyncTable& table) {
    QStringList statements;
    for (const auto& index : table.indexes) {
        QStringList columns;
        for (const auto& column : index.columns)
            columns.append(column.name + (column.ascending ? u" ASC"_s : u" DESC"_s));
        statements.append(u"CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)"_s.arg(
            sqliteIndexName(table.name, index.name), table.name, columns.join(u", "_s)));
    }
    return statements;
}

QStringList SchemaStatements::uploadTriggerNames(const SyncTable& table) {
    return {triggerName(table, u"insert"_s), triggerName(table, u"update"_s),
            triggerName(table, u"delete"_s)};
}

QList<SchemaStatements::Trigger> SchemaStatements::uploadTriggers(const SyncTable& table) {
    const QString type = u"'%1'"_s.arg(table.name);

    QStringList changedColumns;
    for (const auto& column : table.columns)
        changedColumns.append(u"SELECT '%1' AS k, NEW.%1 AS v WHERE NEW.%1 IS NOT OLD.%1"_s.arg(column.name));
    // json() keeps the nested object an object after it passed through the subquery.
    const QString patchData = changedColumns.isEmpty()
                                  ? u"json_object()"_s
                                  : u"json((SELECT json_group_object(k, v) FROM (%1)))"_s.arg(
                                        changedColumns.join(u" UNION ALL "_s));
    const QStringList names = uploadTriggerNames(table);

    const QString insert = u"CREATE TRIGGER %1 AFTER INSERT ON %2 %3 BEGIN %4 %5 %6 END"_s.arg(
        names[0], table.name, guard(), SchemaStatements::takeTransactionId(),
        queueInsert(putEntry(table, u"NEW."_s)), markUpdated(type, u"NEW.id"_s));
    // A changed id would turn the queued patch into a change of another row.
    const QString update =
        u"CREATE TRIGGER %1 AFTER UPDATE ON %2 %3 BEGIN "
        u"SELECT RAISE(ABORT, 'Cannot update the id of a row of %2') WHERE NEW.id IS NOT OLD.id; %4 %5 %6 END"_s
            .arg(names[1], table.name, guard(), SchemaStatements::takeTransactionId(),
                 queueInsert(u"json_object('op', 'PATCH', 'type', %1, 'id', NEW.id, 'data', %2)"_s.arg(
                     type, patchData)),
                 markUpdated(type, u"NEW.id"_s));
    // A delete carries its time: the backend lets a later change of the row win over it.
    // The application's statements stamp it with the write clock (see
    // SqliteConnection::setWriteStamp()); another program's (the sqlite3 tool) gets
    // SQLite's own time, so the file needs no function of the application.
    const QString remove = u"CREATE TRIGGER %1 AFTER DELETE ON %2 %3 BEGIN %4 %5 %6 END"_s.arg(
        names[2], table.name, guard(), SchemaStatements::takeTransactionId(),
        queueInsert(
            u"json_object('op', 'DELETE', 'type', %1, 'id', OLD.id, 'data', json_object('deleted_at', "
            u"coalesce((SELECT value FROM ps_kv WHERE key = '%2'), "
            u"strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))))"_s.arg(type, QLatin1StringView(writeStampKey))),
        markUpdated(type, u"OLD.id"_s));

    return {{names[0], insert}, {names[1], update}, {names[2], remove}};
}

// Gives the current write transaction its queue transaction id on its first queued
// change; the client clears current_tx before every commit.
QString SchemaStatements::takeTransactionId() {
    return u"UPDATE ps_tx SET current_tx = next_tx, next_tx = next_tx + 1 WHERE id = 1 AND current_tx IS NULL;"_s;
}

QString SchemaStatements::currentTransactionId() {
    return u"SELECT current_tx FROM ps_tx WHERE id = 1"_s;
}

QString SchemaStatements::queuePuts(qsizetype rows) {
    return u"INSERT INTO ps_crud (tx_id, data) VALUES "_s + repeated(u"(?, ?)"_s, rows);
}

QString SchemaStatements::markUpdatedRows(const QString& table, qsizetype rows) {
    return u"INSERT OR IGNORE INTO ps_updated_rows (row_type, row_id) VALUES "_s +
           repeated(u"('%1', ?)"_s.arg(table), rows);
}

} // namespace lw
