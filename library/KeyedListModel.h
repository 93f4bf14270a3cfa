// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

namespace lw {

// A list model whose rows are identified by an id. A new row list is applied as the
// removes, moves and inserts that turn the old list into it, plus data changes for rows
// whose content changed — never a reset — so views animate additions and removals and
// keep their scroll position.
class KeyedListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] virtual int count() const = 0;
    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count(); }

Q_SIGNALS:
    void countChanged();

protected:
    // Row needs a QString `id` member reached by `idOf` and operator==.
    template<typename Row, typename IdOf>
    void applyKeyed(QList<Row>& rows, QList<Row> next, IdOf idOf);
};

template<typename Row, typename IdOf>
void KeyedListModel::applyKeyed(QList<Row>& rows, QList<Row> next, IdOf idOf) {
    const int before = int(rows.size());
    QSet<QString> nextIds;
    nextIds.reserve(next.size());
    for (const Row& r : next)
        nextIds.insert(idOf(r));

    // 1. Removes, in runs from the end.
    for (qsizetype i = rows.size() - 1; i >= 0;) {
        if (nextIds.contains(idOf(rows[i]))) {
            --i;
            continue;
        }
        qsizetype first = i;
        while (first > 0 && !nextIds.contains(idOf(rows[first - 1])))
            --first;
        beginRemoveRows({}, int(first), int(i));
        rows.remove(first, i - first + 1);
        endRemoveRows();
        i = first - 1;
    }

    // 2. Moves: the kept rows into the order they have in `next`.
    QSet<QString> kept;
    kept.reserve(rows.size());
    for (const Row& r : rows)
        kept.insert(idOf(r));
    QStringList target;
    target.reserve(rows.size());
    for (const Row& r : next) {
        if (kept.contains(idOf(r)))
            target.append(idOf(r));
    }
    QHash<QString, qsizetype> targetPos;
    for (qsizetype i = 0; i < target.size(); ++i)
        targetPos.insert(target[i], i);
    for (qsizetype i = 0; i < target.size(); ++i) {
        if (idOf(rows[i]) == target[i])
            continue;
        // One row out of place ahead of the others: move it down to its place at once.
        if (i + 1 < rows.size() && idOf(rows[i + 1]) == target[i]) {
            const qsizetype to = targetPos.value(idOf(rows[i]));
            beginMoveRows({}, int(i), int(i), {}, int(to + 1));
            rows.move(i, to);
            endMoveRows();
            if (idOf(rows[i]) == target[i])
                continue;
        }
        qsizetype from = i + 1;
        while (from < rows.size() && idOf(rows[from]) != target[i])
            ++from;
        beginMoveRows({}, int(from), int(from), {}, int(i));
        rows.move(from, i);
        endMoveRows();
    }

    // 3. Inserts in runs, and data changes for rows whose content changed.
    qsizetype changedFirst = -1;
    auto flushChanged = [&](qsizetype end) {
        if (changedFirst >= 0)
            Q_EMIT dataChanged(index(int(changedFirst)), index(int(end - 1)));
        changedFirst = -1;
    };
    for (qsizetype i = 0; i < next.size();) {
        if (i < rows.size() && idOf(rows[i]) == idOf(next[i])) {
            if (!(rows[i] == next[i])) {
                rows[i] = std::move(next[i]);
                if (changedFirst < 0)
                    changedFirst = i;
            } else {
                flushChanged(i);
            }
            ++i;
            continue;
        }
        flushChanged(i);
        qsizetype last = i;
        while (last + 1 < next.size() && !kept.contains(idOf(next[last + 1])))
            ++last;
        beginInsertRows({}, int(i), int(last));
        for (qsizetype k = i; k <= last; ++k)
            rows.insert(k, std::move(next[k]));
        endInsertRows();
        i = last + 1;
    }
    flushChanged(rows.size());
    if (int(rows.size()) != before)
        Q_EMIT countChanged();
}

} // namespace lw
