// SPDX-License-Identifier: MIT
#include "db/SyncSchema.h"

#include "db/SyncSchemaError.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Names end up in generated SQL, so only plain identifiers are allowed.
bool isValidName(const QString& name) {
    // The loop below finds nothing wrong with an empty string, so it is refused here.
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        // A digit counts only after the first position: "a1" passes, "1a" fails at i = 0. Accented
        // letters fail too, since only the ASCII ranges match.
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

} // namespace

// The pointer leads into the table's own list, so it holds only until that list changes or goes.
// Names match by exact case; an unknown name gives nullptr.
const SyncColumn* SyncTable::column(const QString& columnName) const {
    for (const auto& c : columns) {
        if (c.name == columnName)
            return &c;
    }
    return nullptr;
}

const SyncTable* SyncSchema::table(const QString& tableName) const {
    for (const auto& t : tables) {
        if (t.name == tableName)
            return &t;
    }
    return nullptr;
}

void SyncSchema::validate() const {
    QSet<QString> tableNames;
    for (const auto& table : tables) {
        if (!isValidName(table.name))
            throw SyncSchemaError(u"Invalid characters in table name: %1"_s.arg(table.name));
        if (table.name.startsWith(u"ps_"_s))
            throw SyncSchemaError(
                u"Table name %1 uses the prefix ps_ reserved for the sync client"_s.arg(table.name));
        if (tableNames.contains(table.name))
            throw SyncSchemaError(u"Duplicate table name: %1"_s.arg(table.name));
        tableNames.insert(table.name);
        // A schema that sets one of these is refused, so nobody relies on an option that has no
        // effect.
        if (table.insertOnly || table.ignoreEmptyUpdates || table.includeMetadata)
            throw SyncSchemaError(
                u"Table %1 uses an option this sync client does not support"_s.arg(table.name));
        // The limit itself is allowed: by default 1999 columns pass and 2000 throw. The automatic
        // id column is not counted.
        if (table.columns.size() > table.maxColumns)
            throw SyncSchemaError(
                u"Table %1 has more than %2 columns"_s.arg(table.name).arg(table.maxColumns));

        QSet<QString> columnNames;
        for (const auto& column : table.columns) {
            // SQLite ignores case in column names, so "ID" or "Id" would clash with the added
            // column just as "id" does.
            if (column.name.compare(u"id"_s, Qt::CaseInsensitive) == 0)
                throw SyncSchemaError(
                    u"Table %1: an id column is added automatically, custom id columns are not supported"_s
                        .arg(table.name));
            if (!isValidName(column.name))
                throw SyncSchemaError(
                    u"Table %1: invalid characters in column name: %2"_s.arg(table.name, column.name));
            if (columnNames.contains(column.name))
                throw SyncSchemaError(u"Table %1: duplicate column name: %2"_s.arg(table.name, column.name));
            columnNames.insert(column.name);
        }

        // A fresh set for each table: two tables may both have an index of the same name, which
        // sqliteIndexName keeps apart.
        QSet<QString> indexNames;
        for (const auto& index : table.indexes) {
            if (!isValidName(index.name))
                throw SyncSchemaError(
                    u"Table %1: invalid characters in index name: %2"_s.arg(table.name, index.name));
            if (indexNames.contains(index.name))
                throw SyncSchemaError(u"Table %1: duplicate index name: %2"_s.arg(table.name, index.name));
            indexNames.insert(index.name);
            if (index.columns.isEmpty())
                throw SyncSchemaError(u"Table %1: index %2 has no columns"_s.arg(table.name, index.name));
            for (const auto& indexColumn : index.columns) {
                // id is not in columnNames but exists in the finished table, so an index may use
                // it. The check needs the whole column set and therefore runs after the column
                // loop.
                if (indexColumn.name != u"id"_s && !columnNames.contains(indexColumn.name))
                    throw SyncSchemaError(u"Table %1: index %2 refers to the unknown column %3"_s.arg(
                        table.name, index.name, indexColumn.name));
            }
        }
    }
}

// Table "notes" with index "by_date" gives "notes__by_date".
QString sqliteIndexName(const QString& tableName, const QString& indexName) {
    return tableName + u"__"_s + indexName;
}

QString sqlTypeName(SyncColumnType type) {
    switch (type) {
    case SyncColumnType::Text:
        return u"TEXT"_s;
    case SyncColumnType::Integer:
        return u"INTEGER"_s;
    case SyncColumnType::Real:
        return u"REAL"_s;
    }
    // Reached only by a value outside the enumerators, which the switch covers completely.
    return u"TEXT"_s;
}

} // namespace lw
