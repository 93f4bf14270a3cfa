// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace lw {

// Rows of a query: SQL NULL is an invalid QVariant, other values are qint64, double,
// QString or QByteArray.
struct QueryResult {
    QStringList columns;
    QList<QVariantList> rows;

    [[nodiscard]] QVariantMap rowMap(qsizetype row) const {
        QVariantMap map;
        const auto& values = rows.at(row);
        for (qsizetype i = 0; i < columns.size(); ++i)
            map.insert(columns.at(i), values.at(i));
        return map;
    }

    [[nodiscard]] QList<QVariantMap> rowMaps() const {
        QList<QVariantMap> maps;
        maps.reserve(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            maps.append(rowMap(i));
        return maps;
    }
};

struct ExecResult {
    qint64 rowsAffected = 0;
    qint64 lastInsertRowId = 0;
};

} // namespace lw
