// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QSet>
#include <QStringList>

#include <algorithm>

// Row-list helpers both holders use on the rows of either table of their pair.
namespace lw::holderrows {

template <typename Row> [[nodiscard]] QStringList idsOf(const QList<Row>& rows) {
    QStringList ids;
    ids.reserve(rows.size());
    for (const Row& row : rows)
        ids.append(row.id);
    return ids;
}

// Merged rows first, then sort_order, created_at and id.
template <typename Row> [[nodiscard]] QList<Row> mergedFirst(QList<Row> rows, const QSet<QString>& merged) {
    std::stable_sort(rows.begin(), rows.end(), [&merged](const Row& a, const Row& b) {
        const bool am = merged.contains(a.id);
        const bool bm = merged.contains(b.id);
        if (am != bm)
            return am;
        if (a.sortOrder != b.sortOrder)
            return a.sortOrder < b.sortOrder;
        if (a.createdAt.instant() != b.createdAt.instant())
            return a.createdAt.instant() < b.createdAt.instant();
        return a.id < b.id;
    });
    return rows;
}

} // namespace lw::holderrows
