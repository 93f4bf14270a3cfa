// SPDX-License-Identifier: MIT
#pragma once

#include "data/Filter.h"
#include "data/OrderingTerm.h"
#include "data/TableDefinition.h"
#include "engine/text/IdGenerator.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <stdexcept>

namespace lw {

enum class InsertMode {
    Insert,
    // An insert whose id already exists is skipped without an error.
    InsertOrIgnore,
};

// One statement of the table layer, built from a table definition; values are
// always parameters.
struct SqlStatement {
    QString sql;
    QVariantList params;
    // Set by insert(): the statement inserts one row as "… VALUES (?, …)" with this
    // many values, so a batch may join it with the same inserts that follow (see
    // insertRows()). 0 for every other statement.
    int insertValueCount = 0;
    // Set by insert(): the table inserted into, the columns the values go to (in
    // order) and whether existing ids are skipped.
    QString table;
    QStringList insertColumns;
    InsertMode insertMode = InsertMode::Insert;

    // The text of `singleRowInsert` (made by insert() with `valueCount` values) for
    // `rows` rows: one statement costs SQLite a journal of the pages it changes, a
    // trigger set-up for the queue's AUTOINCREMENT counter and a VM run, whatever
    // its row count; the rows are inserted (and their triggers run) in order.
    static QString insertRows(const QString& singleRowInsert, int valueCount, qsizetype rows) {
        QString tuple = QStringLiteral(", (?");
        for (int i = 1; i < valueCount; ++i)
            tuple += QStringLiteral(", ?");
        tuple += u')';
        QString sql;
        sql.reserve(singleRowInsert.size() + tuple.size() * (rows - 1));
        sql += singleRowInsert;
        for (qsizetype i = 1; i < rows; ++i)
            sql += tuple;
        return sql;
    }

    template <typename Table>
    static void checkColumns(const Filter& filter, const QList<OrderingTerm>& order = {}) {
        for (const auto& column : filter.columns()) {
            if (!Table::hasColumn(column))
                throw std::invalid_argument(
                    QStringLiteral("%1 has no column %2").arg(Table::tableName(), column).toStdString());
        }
        for (const auto& term : order) {
            if (!Table::hasColumn(term.column))
                throw std::invalid_argument(
                    QStringLiteral("%1 has no column %2").arg(Table::tableName(), term.column).toStdString());
        }
    }

    static QString where(const Filter& filter) {
        return filter.matchesAll() ? QString() : QStringLiteral(" WHERE ") + filter.sql();
    }

    // The table's columns in column order, as mapCursor() reads them, and after them
    // `extraColumns` when given.
    template <typename Table>
    static SqlStatement select(const Filter& filter, const QList<OrderingTerm>& order,
                               const QString& extraColumns = {}) {
        checkColumns<Table>(filter, order);
        QString sql = QStringLiteral("SELECT %1 FROM %2")
                          .arg(selectedColumns<Table>(extraColumns), Table::tableName()) +
                      where(filter);
        if (!order.isEmpty()) {
            QStringList terms;
            for (const auto& term : order)
                terms.append(term.column +
                             (term.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC")));
            sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
        }
        return {sql, filter.params(), 0};
    }

    // The rows of Table whose rowids are in the JSON array that is the last parameter,
    // in no order: the table's columns, the rowid and whether the row matches `filter`
    // (1 or 0). A watch reads the rows a write changed with it.
    template <typename Table> static SqlStatement selectByRowid(const Filter& filter) {
        checkColumns<Table>(filter);
        const QString matches =
            filter.matchesAll() ? QStringLiteral("1") : QStringLiteral("coalesce((%1), 0)").arg(filter.sql());
        const QString sql =
            QStringLiteral("SELECT %1 FROM %2 WHERE rowid IN (SELECT value FROM json_each(?))")
                .arg(selectedColumns<Table>(QStringLiteral("rowid, ") + matches), Table::tableName());
        return {sql, filter.params(), 0};
    }

    // The number of rows of Table that match `filter`.
    template <typename Table> static SqlStatement count(const Filter& filter) {
        checkColumns<Table>(filter);
        return {QStringLiteral("SELECT count(*) FROM %1").arg(Table::tableName()) + where(filter),
                filter.params(), 0};
    }

    template <typename Table> static QString selectedColumns(const QString& extraColumns) {
        const QString columns = Table::columnNames().join(QStringLiteral(", "));
        return extraColumns.isEmpty() ? columns : columns + QStringLiteral(", ") + extraColumns;
    }

    // Refused companions throw InvalidDataError; a missing id gets a new UUID, which
    // `id` receives.
    template <typename Companion>
    static SqlStatement insert(const Companion& companion, InsertMode mode, QString* id = nullptr) {
        using Table = TableOf<Companion>;
        Table::validateIntegrity(companion, true);
        // The id column is always written (a missing id gets the client default), so the
        // statement depends only on which other fields are present; its text is cached
        // per combination, which keeps large batches cheap.
        quint32 mask = 1;
        QVariantList params;
        params.reserve(int(Table::columns().size()));
        params.append(companion.id.hasValue() ? fieldvalues::toSql(companion.id.value())
                                              : QVariant(idGenerator().v4()));
        if (companion.id.isNull())
            params.first() = QVariant();
        forEachField(companion, [&](std::size_t i, const auto& field) {
            if (i == 0 || !field.isPresent())
                return;
            mask |= 1u << i;
            params.append(fieldvalues::presentToSql(field));
        });
        if (id)
            *id = params.first().toString();
        struct Text {
            QString sql;
            QStringList columns;
        };
        static QHash<quint32, Text> cache[2];
        Text& text = cache[mode == InsertMode::InsertOrIgnore ? 1 : 0][mask];
        if (text.sql.isEmpty()) {
            QStringList placeholders;
            for (qsizetype i = 0; i < Table::columns().size(); ++i) {
                if (mask & (1u << i)) {
                    text.columns.append(Table::columns()[i].name);
                    placeholders.append(QStringLiteral("?"));
                }
            }
            const QString verb = mode == InsertMode::InsertOrIgnore ? QStringLiteral("INSERT OR IGNORE INTO")
                                                                    : QStringLiteral("INSERT INTO");
            text.sql = QStringLiteral("%1 %2 (%3) VALUES (%4)")
                           .arg(verb, Table::tableName(), text.columns.join(QStringLiteral(", ")),
                                placeholders.join(QStringLiteral(", ")));
        }
        return {text.sql, params, int(params.size()), Table::tableName(), text.columns, mode};
    }

    // None when the companion has no present field: such an update changes nothing.
    template <typename Companion>
    static std::optional<SqlStatement> update(const Filter& filter, const Companion& companion) {
        using Table = TableOf<Companion>;
        checkColumns<Table>(filter);
        Table::validateIntegrity(companion, false);
        const QList<ColumnValue> columns = companion.toColumns();
        if (columns.isEmpty())
            return std::nullopt;
        QStringList assignments;
        QVariantList params;
        for (const auto& column : columns) {
            assignments.append(column.column + QStringLiteral(" = ?"));
            params.append(column.value);
        }
        params += filter.params();
        return SqlStatement{QStringLiteral("UPDATE %1 SET %2")
                                    .arg(Table::tableName(), assignments.join(QStringLiteral(", "))) +
                                where(filter),
                            params, 0};
    }

    template <typename Table> static SqlStatement remove(const Filter& filter) {
        checkColumns<Table>(filter);
        return {QStringLiteral("DELETE FROM ") + Table::tableName() + where(filter), filter.params(), 0};
    }
};

} // namespace lw
