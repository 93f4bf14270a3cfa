// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <vector>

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

// How a new row list relates to the one before it: for each new row the position of the
// previous row with its id (-1 for a new id), and the previous rows no new row took.
struct RowMatch {
    std::vector<qsizetype> previousAt;
    // Positions in the previous list, ascending.
    std::vector<qsizetype> gone;
};

// Rows mostly come back in the order they had, so each id is first looked for just after
// the last one found; only a row out of step costs a lookup by id (the index for those is
// built when the first one comes). Of two previous rows with one id the first is taken.
template <typename Row> [[nodiscard]] RowMatch matchRows(const QList<Row>& previous, const QList<Row>& rows) {
    RowMatch match;
    match.previousAt.reserve(size_t(rows.size()));
    std::vector<bool> taken(size_t(previous.size()), false);
    QHash<QString, qsizetype> byId;
    qsizetype next = 0;
    for (const Row& row : rows) {
        qsizetype at = -1;
        if (next < previous.size() && !taken[size_t(next)] && previous[next].id == row.id) {
            at = next;
        } else {
            if (byId.isEmpty() && !previous.isEmpty()) {
                byId.reserve(previous.size());
                for (qsizetype i = previous.size() - 1; i >= 0; --i)
                    byId.insert(previous[i].id, i);
            }
            at = byId.value(row.id, -1);
            if (at >= 0 && taken[size_t(at)])
                at = -1;
        }
        if (at >= 0) {
            taken[size_t(at)] = true;
            next = at + 1;
        }
        match.previousAt.push_back(at);
    }
    for (qsizetype i = 0; i < previous.size(); ++i) {
        if (!taken[size_t(i)])
            match.gone.push_back(i);
    }
    return match;
}

// The ids of `wanted` that a row of `rows` has (a live one when `liveOnly`): one pass
// with lookups in the small set rather than a set of every id.
template <typename Row>
[[nodiscard]] QSet<QString> presentIds(const QList<Row>& rows, const QSet<QString>& wanted, bool liveOnly) {
    QSet<QString> present;
    if (wanted.isEmpty())
        return present;
    for (const Row& row : rows) {
        if ((!liveOnly || !row.deletedAt) && wanted.contains(row.id))
            present.insert(row.id);
    }
    return present;
}

} // namespace lw::holderrows
