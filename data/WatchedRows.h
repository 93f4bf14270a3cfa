// SPDX-License-Identifier: MIT
#pragma once

#include "data/SortValue.h"
#include "db/SqlCursor.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace lw {

// The list a watch delivered last, kept for its next read, with each row's rowid and
// the values of the query's ORDER BY columns.
//
// After a small write the next read fetches only the rows the write changed and
// patches this list: the changed rows leave it, those that still match the filter
// come back at the place the order gives them. That is the list a full read would
// give, row for row, when the order names the id (so no two rows tie); for other
// orders (and once a key was a blob) the list only lends its strings to full reads:
// most rows come back unchanged, and a row found here hands out the strings it holds
// instead of allocating them again.
//
// Used only by the jobs that read the rows, one at a time, on the database's worker
// thread; the strings are shared with the delivered lists through Qt's thread-safe
// reference counting.
template <typename Row> class WatchedRows {
  public:
    // A row read by its rowid for a patch: its values, and whether it matches the filter.
    struct Fetched {
        Row row;
        qint64 rowid = 0;
        std::vector<SortValue> keys;
        bool matches = false;
    };

    // `keyColumns`: the column of every ORDER BY term (as selected), `descending` its
    // direction; `total`: whether the order names the id.
    WatchedRows(QList<int> keyColumns, QList<bool> descending, bool total)
        : m_keyColumns(std::move(keyColumns)), m_descending(std::move(descending)), m_total(total) {}

    // Whether a patch can stand in for a full read: the list was read, its order is
    // total, and `changes` rows is a small share of it.
    [[nodiscard]] bool canPatch(qsizetype changes) const {
        return m_read && m_total && m_keysValid && (changes <= 256 || changes <= m_rows.size() / 4);
    }
    // The change log's sequence number the list is up to date with.
    [[nodiscard]] quint64 sequence() const { return m_sequence; }
    void setSequence(quint64 sequence) { m_sequence = sequence; }
    [[nodiscard]] const QList<Row>& rows() const { return m_rows; }

    // The ORDER BY values of the cursor's row; `row` lends its texts. None for a blob.
    [[nodiscard]] std::optional<std::vector<SortValue>> readKeys(const SqlCursor& cursor, const Row& row,
                                                                 const SortValue* previous) const {
        std::vector<SortValue> keys;
        keys.reserve(m_keyColumns.size());
        for (qsizetype i = 0; i < m_keyColumns.size(); ++i) {
            const int column = m_keyColumns.at(i);
            const QString* known = textOf(row, column);
            if (!known && previous)
                known = previous[i].text();
            auto value = SortValue::read(cursor, column, known);
            if (!value)
                return std::nullopt;
            keys.push_back(std::move(*value));
        }
        return keys;
    }

    // Full reads.

    // Starts a full read.
    void restart() {
        m_next = 0;
        m_newRows = {};
        m_newRowids.clear();
        m_newKeys.clear();
        m_newKeysValid = true;
    }

    // The kept row whose id equals the cursor's column `idColumn`, or none (its index
    // in `index`). Rows mostly come back in the same order, so the one after the last
    // match is tried first; an id lookup table is built only once that guess fails.
    [[nodiscard]] const Row* find(const SqlCursor& cursor, int idColumn, qsizetype* index) {
        if (m_rows.isEmpty() || cursor.isNull(idColumn))
            return nullptr;
        if (m_next < m_rows.size() && cursor.textEquals(idColumn, m_rows.at(m_next).id)) {
            *index = m_next;
            return &m_rows.at(m_next++);
        }
        if (!m_indexed) {
            m_index.reserve(m_rows.size());
            for (qsizetype i = 0; i < m_rows.size(); ++i)
                m_index.insert(m_rows.at(i).id, i);
            m_indexed = true;
        }
        const auto it = m_index.constFind(cursor.text(idColumn));
        if (it == m_index.constEnd())
            return nullptr;
        m_next = *it + 1;
        *index = *it;
        return &m_rows.at(*it);
    }

    // Adds the cursor's row (already mapped to `row`, its rowid in column
    // `rowidColumn`) to the read in progress; `previousIndex` is what find() gave.
    void append(Row row, const SqlCursor& cursor, int rowidColumn, qsizetype previousIndex) {
        if (m_newKeysValid) {
            // The kept row's keys, else those of the row read before this one: rows
            // written together (an import, a download) often share a time.
            const SortValue* previous = previousIndex >= 0 && m_keysValid
                                            ? &m_keys[std::size_t(previousIndex) * keyCount()]
                                        : m_newKeys.empty() ? nullptr
                                                            : &m_newKeys[m_newKeys.size() - keyCount()];
            if (auto keys = readKeys(cursor, row, previous)) {
                for (auto& key : *keys)
                    m_newKeys.push_back(std::move(key));
            } else {
                m_newKeysValid = false;
                m_newKeys.clear();
            }
        }
        m_newRowids.push_back(cursor.integer(rowidColumn));
        m_newRows.append(std::move(row));
    }

    // Room for `rows` rows in the read in progress, their rowids and keys included.
    void reserve(qsizetype rows) {
        m_newRows.reserve(rows);
        m_newRowids.reserve(std::size_t(rows));
        m_newKeys.reserve(std::size_t(rows) * keyCount());
    }

    // Ends the full read: its rows replace the kept ones.
    void finish(quint64 sequence) {
        m_rows = std::exchange(m_newRows, {});
        m_rowids = std::exchange(m_newRowids, {});
        m_keys = std::exchange(m_newKeys, {});
        m_keysValid = m_newKeysValid;
        m_index.clear();
        m_indexed = false;
        m_read = true;
        m_sequence = sequence;
    }

    // Patches.

    // Takes out every kept row whose rowid is in `changed` and puts in the rows of
    // `fetched` (the rows of `changed` that still exist) that match. False when the
    // result would hold two rows of one place in the order: only a change the log
    // missed could cause that, and a full read must follow (the kept rows then only
    // lend it what strings they still hold).
    [[nodiscard]] bool patch(const QSet<qint64>& changed, std::vector<Fetched> fetched, quint64 sequence) {
        std::vector<Fetched*> added;
        for (auto& row : fetched) {
            if (row.matches)
                added.push_back(&row);
        }
        std::sort(added.begin(), added.end(), [&](const Fetched* a, const Fetched* b) {
            return compareKeys(a->keys.data(), b->keys.data()) < 0;
        });
        for (std::size_t i = 1; i < added.size(); ++i) {
            if (compareKeys(added[i - 1]->keys.data(), added[i]->keys.data()) == 0) {
                m_read = false;
                return false;
            }
        }

        const std::size_t count = keyCount();
        const qsizetype size = m_rows.size();
        QList<Row> rows;
        rows.reserve(size + qsizetype(added.size()));
        std::vector<qint64> rowids;
        rowids.reserve(std::size_t(size) + added.size());
        std::vector<SortValue> keys;
        keys.reserve((std::size_t(size) + added.size()) * count);
        // Rows only this list holds move over; rows a subscriber still holds are copied.
        const bool own = m_rows.isDetached();
        auto next = added.begin();
        const auto put = [&](Row&& row, qint64 rowid, SortValue* rowKeys) {
            rows.append(std::move(row));
            rowids.push_back(rowid);
            for (std::size_t k = 0; k < count; ++k)
                keys.push_back(std::move(rowKeys[k]));
        };
        for (qsizetype i = 0; i < size; ++i) {
            const qint64 rowid = m_rowids[std::size_t(i)];
            if (changed.contains(rowid))
                continue;
            SortValue* rowKeys = &m_keys[std::size_t(i) * count];
            for (; next != added.end(); ++next) {
                const int order = compareKeys((*next)->keys.data(), rowKeys);
                if (order > 0)
                    break;
                if (order == 0) {
                    m_read = false;
                    return false;
                }
                put(std::move((*next)->row), (*next)->rowid, (*next)->keys.data());
            }
            put(own ? std::move(m_rows[i]) : Row(m_rows.at(i)), rowid, rowKeys);
        }
        for (; next != added.end(); ++next)
            put(std::move((*next)->row), (*next)->rowid, (*next)->keys.data());

        m_rows = std::move(rows);
        m_rowids = std::move(rowids);
        m_keys = std::move(keys);
        m_index.clear();
        m_indexed = false;
        m_sequence = sequence;
        return true;
    }

  private:
    [[nodiscard]] std::size_t keyCount() const { return std::size_t(m_keyColumns.size()); }

    [[nodiscard]] int compareKeys(const SortValue* a, const SortValue* b) const {
        for (std::size_t k = 0; k < keyCount(); ++k) {
            const int order = compare(a[k], b[k]);
            if (order != 0)
                return m_descending.at(qsizetype(k)) ? -order : order;
        }
        return 0;
    }

    // The row's text in `column`, when the column maps to a text field.
    [[nodiscard]] static const QString* textOf(const Row& row, int column) {
        const QString* text = nullptr;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((int(I) == column ? void(text = textField(row.*std::get<I>(Row::members))) : void()), ...);
        }
        (std::make_index_sequence<std::tuple_size_v<decltype(Row::members)>>{});
        return text;
    }
    static const QString* textField(const QString& field) { return &field; }
    static const QString* textField(const std::optional<QString>& field) { return field ? &*field : nullptr; }
    template <typename Field> static const QString* textField(const Field&) { return nullptr; }

    QList<int> m_keyColumns;
    QList<bool> m_descending;
    bool m_total = false;

    QList<Row> m_rows;
    std::vector<qint64> m_rowids;
    std::vector<SortValue> m_keys; // keyCount() per row
    bool m_keysValid = false;
    bool m_read = false;
    quint64 m_sequence = 0;

    // The full read in progress.
    QList<Row> m_newRows;
    std::vector<qint64> m_newRowids;
    std::vector<SortValue> m_newKeys;
    bool m_newKeysValid = true;
    qsizetype m_next = 0;
    QHash<QString, qsizetype> m_index;
    bool m_indexed = false;
};

} // namespace lw
