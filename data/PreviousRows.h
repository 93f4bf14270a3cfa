// SPDX-License-Identifier: MIT
#pragma once

#include "sync/client/SqlCursor.h"

#include <QHash>
#include <QList>
#include <QString>

namespace lw {

// The rows a watch read last, kept for its next read: a re-run after a small write
// finds most rows unchanged and hands out the strings it already holds instead of
// allocating them again (and the subscriber frees nothing but the changed ones).
// Used only by the job that reads the rows, on the database's worker thread; the
// strings are shared with the delivered list through Qt's thread-safe reference
// counting.
template<typename Row>
class PreviousRows {
public:
    // The previous row whose id equals the cursor's column `idColumn`, or none. Rows
    // mostly come back in the same order, so the one after the last match is tried
    // first; an id lookup table is built only once that guess fails.
    [[nodiscard]] const Row* find(const SqlCursor& cursor, int idColumn) {
        if (m_rows.isEmpty() || cursor.isNull(idColumn))
            return nullptr;
        if (m_next < m_rows.size() && cursor.textEquals(idColumn, m_rows.at(m_next).id))
            return &m_rows.at(m_next++);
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
        return &m_rows.at(*it);
    }

    // Starts a read: the guesses begin at the first row again.
    void restart() { m_next = 0; }

    // Keeps `rows` (sharing them, no copy) for the next read.
    void replace(const QList<Row>& rows) {
        m_rows = rows;
        m_index.clear();
        m_indexed = false;
        m_next = 0;
    }

private:
    QList<Row> m_rows;
    QHash<QString, qsizetype> m_index;
    bool m_indexed = false;
    qsizetype m_next = 0;
};

} // namespace lw
