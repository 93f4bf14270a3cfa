// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <vector>

namespace lw {

// A list model whose rows are identified by a key. A new row list is applied as the
// removes, moves and inserts of contiguous runs that turn the old list into it, plus data
// changes for rows whose content changed — never a reset — so views animate additions
// and removals and keep their scroll position.
class KeyedListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

  public:
    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] virtual int count() const = 0;
    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : count();
    }

  Q_SIGNALS:
    void countChanged();

  protected:
    // Turns `rows` into `next`. Keys (`keyOf`, distinct within each list) are below
    // `keyLimit`. For every row that stays, `refresh(current, wanted)` brings the current
    // row up to date and says whether its content changed; changed rows are reported in
    // runs through dataChanged. Linear in the lengths of both lists plus the moves' spans.
    template <typename Row, typename KeyOf, typename Refresh>
    void applyKeyed(QList<Row>& rows, const QList<Row>& next, int keyLimit, KeyOf keyOf, Refresh refresh);

    // The same for rows that carry a text id: the ids are numbered for the diff.
    template <typename Row, typename IdOf>
    void applyById(QList<Row>& rows, const QList<Row>& next, IdOf idOf);

    // dataChanged for each run of rows whose key `marked` holds.
    template <typename Row, typename KeyOf, typename Marked>
    void emitChangedRuns(const QList<Row>& rows, KeyOf keyOf, Marked marked, const QList<int>& roles);

  private:
    enum : unsigned char { InNext = 1, Kept = 2 };
    // Per key, cleared again after each use so a diff never pays for the key range.
    std::vector<unsigned char> m_marks;
    std::vector<int> m_position;
};

template <typename Row, typename KeyOf, typename Refresh>
void KeyedListModel::applyKeyed(QList<Row>& rows, const QList<Row>& next, int keyLimit, KeyOf keyOf,
                                Refresh refresh) {
    const qsizetype before = rows.size();
    if (m_marks.size() < size_t(keyLimit))
        m_marks.resize(size_t(keyLimit), 0);
    for (const Row& r : next)
        m_marks[size_t(keyOf(r))] |= InNext;

    // 1. Removes, in runs from the end (the part behind a run is already short).
    for (qsizetype i = rows.size() - 1; i >= 0;) {
        if (m_marks[size_t(keyOf(rows[i]))] & InNext) {
            --i;
            continue;
        }
        qsizetype first = i;
        while (first > 0 && !(m_marks[size_t(keyOf(rows[first - 1]))] & InNext))
            --first;
        beginRemoveRows({}, int(first), int(i));
        rows.remove(first, i - first + 1);
        endRemoveRows();
        i = first - 1;
    }
    for (const Row& r : rows)
        m_marks[size_t(keyOf(r))] |= Kept;

    // 2. Moves: the kept rows into the order they have in `next`, a run at a time.
    QList<int> target;
    target.reserve(rows.size());
    bool inOrder = true;
    for (const Row& r : next) {
        const int key = keyOf(r);
        if (!(m_marks[size_t(key)] & Kept))
            continue;
        inOrder = inOrder && keyOf(rows[target.size()]) == key;
        target.append(key);
    }
    if (!inOrder) {
        if (m_position.size() < size_t(keyLimit))
            m_position.resize(size_t(keyLimit), 0);
        for (qsizetype i = 0; i < rows.size(); ++i)
            m_position[size_t(keyOf(rows[i]))] = int(i);
        for (qsizetype i = 0; i < target.size(); ++i) {
            if (keyOf(rows[i]) == target[i])
                continue;
            // Rows before i are in place, so the wanted one lies behind i.
            const qsizetype from = m_position[size_t(target[i])];
            qsizetype length = 1;
            while (i + length < target.size() && from + length < rows.size() &&
                   keyOf(rows[from + length]) == target[i + length])
                ++length;
            beginMoveRows({}, int(from), int(from + length - 1), {}, int(i));
            std::rotate(rows.begin() + i, rows.begin() + from, rows.begin() + from + length);
            endMoveRows();
            for (qsizetype j = i; j < from + length; ++j)
                m_position[size_t(keyOf(rows[j]))] = int(j);
            i += length - 1;
        }
    }

    // 3. Inserts in runs; changed content of the rows that stayed.
    qsizetype changedFirst = -1;
    auto flushChanged = [&](qsizetype end) {
        if (changedFirst >= 0)
            Q_EMIT dataChanged(index(int(changedFirst)), index(int(end - 1)));
        changedFirst = -1;
    };
    for (qsizetype i = 0; i < next.size();) {
        if (i < rows.size() && keyOf(rows[i]) == keyOf(next[i])) {
            if (refresh(rows[i], next[i])) {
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
        while (last + 1 < next.size() && !(m_marks[size_t(keyOf(next[last + 1]))] & Kept))
            ++last;
        beginInsertRows({}, int(i), int(last));
        rows.insert(i, last - i + 1, Row{});
        std::copy(next.begin() + i, next.begin() + last + 1, rows.begin() + i);
        endInsertRows();
        i = last + 1;
    }
    flushChanged(rows.size());

    for (const Row& r : next)
        m_marks[size_t(keyOf(r))] = 0;
    if (rows.size() != before)
        Q_EMIT countChanged();
}

template <typename Row, typename IdOf>
void KeyedListModel::applyById(QList<Row>& rows, const QList<Row>& next, IdOf idOf) {
    QHash<QString, int> keys;
    keys.reserve(rows.size() + next.size());
    for (const Row& r : rows)
        keys.insert(idOf(r), int(keys.size()));
    for (const Row& r : next)
        keys.insert(idOf(r), keys.value(idOf(r), int(keys.size())));
    applyKeyed(
        rows, next, int(keys.size()), [&keys, &idOf](const Row& r) { return keys.value(idOf(r)); },
        [](Row& current, const Row& wanted) {
            if (current == wanted)
                return false;
            current = wanted;
            return true;
        });
}

template <typename Row, typename KeyOf, typename Marked>
void KeyedListModel::emitChangedRuns(const QList<Row>& rows, KeyOf keyOf, Marked marked,
                                     const QList<int>& roles) {
    for (qsizetype i = 0; i < rows.size();) {
        if (!marked(keyOf(rows[i]))) {
            ++i;
            continue;
        }
        qsizetype last = i;
        while (last + 1 < rows.size() && marked(keyOf(rows[last + 1])))
            ++last;
        Q_EMIT dataChanged(index(int(i)), index(int(last)), roles);
        i = last + 1;
    }
}

} // namespace lw
