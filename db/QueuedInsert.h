// SPDX-License-Identifier: MIT
#pragma once

#include "db/SyncSchema.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace lw {

class SqliteConnection;

// Rows inserted into a synced table by one multi-row statement and queued for upload
// by statement rather than by the insert trigger row by row: the same queue entries in
// the same order, the same rows marked for the next apply. The queue entries are
// written from the values bound for the rows, so no row is read back.
//
// The insert trigger is dropped meanwhile, not just held off by its WHEN clause: SQLite
// runs a trigger's program for every row, and the clause's look-up in ps_kv alone costs
// about twice the insert of a row. It is dropped and created again inside the writing
// transaction, so a rollback restores it and no write outside the batch misses it.
class QueuedInsert {
  public:
    // `columns`: the columns the insert names, in the order of each row's values.
    QueuedInsert(const SyncTable& table, const QStringList& columns);

    // Whether the rows `values` holds are stored exactly as bound, so their entries
    // written here are the trigger's (a text bound to a REAL column, say, would be
    // converted by SQLite first).
    [[nodiscard]] bool writesEntries(const QVariantList& values) const;

    // Drops the table's insert trigger, or creates it again as the schema has it.
    static void dropInsertTrigger(SqliteConnection& c, const SyncTable& table);
    static void createInsertTrigger(SqliteConnection& c, const SyncTable& table);

    // Runs `sql`, the insert of the rows in `values` (every row's values in turn), with
    // the insert trigger dropped; yields the indexes of the rows it inserted.
    // `ignoresExisting`: the statement is an INSERT OR IGNORE, which may skip rows.
    QList<qsizetype> insert(SqliteConnection& c, const QString& sql, const QVariantList& values,
                            bool ignoresExisting) const;
    // Queues the inserted `rows` of `values` as the insert trigger would have. Requires
    // writesEntries(values).
    void queue(SqliteConnection& c, const QVariantList& values, const QList<qsizetype>& rows) const;

    // The queue entry of a put of the row whose values start at `row`, as the insert
    // trigger's json_object() writes it: the most UTF-16 units it takes, and writing it
    // at `out` (which has room for them), which yields the end of what it wrote.
    [[nodiscard]] qsizetype entryBound(const QVariant* row) const;
    char16_t* writeEntry(char16_t* out, const QVariant* row) const;

  private:
    struct Column {
        QString key; // ,"name": (the first without its comma)
        int value;   // the row's value at this index, or -1: not inserted (NULL)
        SyncColumnType type;
    };

    [[nodiscard]] bool stored(const QVariant& value, SyncColumnType type) const;

    QString m_table;
    QString m_head; // {"op":"PUT","type":"…","id":
    int m_idValue = -1;
    int m_valueCount = 0;
    QList<Column> m_columns;
};

} // namespace lw
