// SPDX-License-Identifier: MIT
#pragma once

#include "data/Filter.h"
#include "data/IdGenerator.h"
#include "data/OrderingTerm.h"
#include "data/TableDefinition.h"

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

    template<typename Table>
    static void checkColumns(const Filter& filter, const QList<OrderingTerm>& order = {}) {
        for (const auto& column : filter.columns()) {
            if (!Table::hasColumn(column))
                throw std::invalid_argument(QStringLiteral("%1 has no column %2").arg(Table::tableName(), column).toStdString());
        }
        for (const auto& term : order) {
            if (!Table::hasColumn(term.column))
                throw std::invalid_argument(QStringLiteral("%1 has no column %2").arg(Table::tableName(), term.column).toStdString());
        }
    }

    static QString where(const Filter& filter) {
        return filter.matchesAll() ? QString() : QStringLiteral(" WHERE ") + filter.sql();
    }

    // The table's columns in column order, as mapCursor() reads them.
    template<typename Table>
    static SqlStatement select(const Filter& filter, const QList<OrderingTerm>& order) {
        checkColumns<Table>(filter, order);
        QString sql = QStringLiteral("SELECT %1 FROM %2").arg(Table::columnNames().join(QStringLiteral(", ")), Table::tableName()) + where(filter);
        if (!order.isEmpty()) {
            QStringList terms;
            for (const auto& term : order)
                terms.append(term.column + (term.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC")));
            sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
        }
        return {sql, filter.params()};
    }

    // Refused companions throw InvalidDataError; a missing id gets a new UUID, which
    // `id` receives.
    template<typename Companion>
    static SqlStatement insert(const Companion& companion, InsertMode mode, QString* id = nullptr) {
        using Table = TableOf<Companion>;
        Table::validateIntegrity(companion, true);
        QList<ColumnValue> columns = companion.toColumns();
        if (!companion.id.isPresent())
            columns.prepend({QStringLiteral("id"), idGenerator().v4()});
        QStringList names;
        QStringList placeholders;
        QVariantList params;
        for (const auto& column : columns) {
            names.append(column.column);
            placeholders.append(QStringLiteral("?"));
            params.append(column.value);
            if (id && column.column == QLatin1StringView("id"))
                *id = column.value.toString();
        }
        const QString verb = mode == InsertMode::InsertOrIgnore ? QStringLiteral("INSERT OR IGNORE INTO") : QStringLiteral("INSERT INTO");
        return {QStringLiteral("%1 %2 (%3) VALUES (%4)").arg(verb, Table::tableName(), names.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))),
                params};
    }

    // None when the companion has no present field: such an update changes nothing.
    template<typename Companion>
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
        return SqlStatement{QStringLiteral("UPDATE %1 SET %2").arg(Table::tableName(), assignments.join(QStringLiteral(", "))) + where(filter), params};
    }

    template<typename Table>
    static SqlStatement remove(const Filter& filter) {
        checkColumns<Table>(filter);
        return {QStringLiteral("DELETE FROM ") + Table::tableName() + where(filter), filter.params()};
    }
};

} // namespace lw
