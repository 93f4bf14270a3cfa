// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>

namespace lw {

// Storage class of a column as the sync client sees it.
enum class SyncColumnType { Text, Integer, Real };

// The description of the tables that the sync client keeps in its database. The client
// adds `id` (text primary key) to every table itself.
struct SyncColumn {
    QString name;
    SyncColumnType type = SyncColumnType::Text;
    // The client creates real tables, so it needs the column's nullability to give them
    // the shape the table layer expects.
    bool notNull = false;
};

struct SyncIndexColumn {
    QString name;
    bool ascending = true;
};

struct SyncIndex {
    QString name; // unique within its table
    QList<SyncIndexColumn> columns;
};

struct SyncTable {
    static constexpr int defaultMaxColumns = 1999;

    QString name;
    QList<SyncColumn> columns; // without `id`
    QList<SyncIndex> indexes;
    // Local-only tables never enter the upload queue and survive disconnect-and-clear.
    bool localOnly = false;
    bool insertOnly = false;
    bool ignoreEmptyUpdates = false;
    bool includeMetadata = false;
    int maxColumns = defaultMaxColumns;

    [[nodiscard]] const SyncColumn* column(const QString& columnName) const;
};

struct SyncSchema {
    QList<SyncTable> tables;

    [[nodiscard]] const SyncTable* table(const QString& tableName) const;

    // Throws SyncSchemaError naming the first rule that the schema breaks.
    void validate() const;
};

// The SQL name of a schema index. SQLite index names are global to the database while
// the schema names indexes per table, so the table name is the prefix.
[[nodiscard]] QString sqliteIndexName(const QString& tableName, const QString& indexName);

[[nodiscard]] QString sqlTypeName(SyncColumnType type);

} // namespace lw
