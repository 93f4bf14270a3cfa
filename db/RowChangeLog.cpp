// SPDX-License-Identifier: MIT
#include "db/RowChangeLog.h"

namespace lw {

// Gathers the row ids changed in each table during a transaction and, on commit, stamps them with
// a rising sequence number, so a reader can ask what changed after the number it last saw. Reports
// stay pending until commit logs them or discard drops them. An answer of nullopt means the rows
// can't be told one by one.
RowChangeLog::Pending& RowChangeLog::pending(const char* table) {
    // A statement changing many rows reports the same table again and again; one with
    // triggers alternates between a few.
    if (m_last < m_pending.size() && qstrcmp(m_pending[m_last].name.constData(), table) == 0)
        return m_pending[m_last];
    for (std::size_t i = 0; i < m_pending.size(); ++i) {
        if (qstrcmp(m_pending[i].name.constData(), table) == 0) {
            m_last = i;
            return m_pending[i];
        }
    }
    m_pending.push_back({QByteArray(table), {}, 0, false});
    m_last = m_pending.size() - 1;
    return m_pending.back();
}

void RowChangeLog::recordRow(const char* table, long long rowid) {
    Pending& entry = pending(table);
    // Counted before the early returns, so the count keeps rising after the ids are given up; a
    // row reported twice counts twice.
    ++entry.reports;
    if (entry.unknown)
        return;
    if (entry.rowids.size() >= maxRowsPerTransaction) {
        entry.unknown = true;
        entry.rowids = {};
        return;
    }
    entry.rowids.push_back(rowid);
}

void RowChangeLog::recordUnknown(const QString& table) {
    Pending& entry = pending(table.toUtf8().constData());
    entry.unknown = true;
    entry.rowids = {};
}

quint64 RowChangeLog::reportCount(const QString& table) const {
    const QByteArray name = table.toUtf8();
    for (const auto& entry : m_pending) {
        if (entry.name == name)
            return entry.reports;
    }
    return 0;
}

void RowChangeLog::recordRenumbered() {
    m_renumbered = true;
}

QSet<QString> RowChangeLog::commit() {
    QSet<QString> tables;
    if (m_pending.empty() && !m_renumbered)
        return tables;
    // A commit with nothing pending takes no number; a renumbering alone takes one, though the
    // returned set is then empty.
    ++m_sequence;
    if (m_renumbered)
        m_renumberedAt = m_sequence;
    for (auto& entry : m_pending) {
        const QString name = QString::fromUtf8(entry.name);
        tables.insert(name);
        Committed& log = m_committed[name];
        if (entry.unknown) {
            log.unknownAt = m_sequence;
            continue;
        }
        for (const qint64 rowid : entry.rowids)
            log.rows.emplace_back(m_sequence, rowid);
        // If the dropped row has sequence 5, a reader at 4 gets nullopt, while one at 5 still gets
        // exact rows.
        while (log.rows.size() > maxKeptRows) {
            // Readers that have not seen the dropped rows yet read everything again.
            log.unknownAt = std::max(log.unknownAt, log.rows.front().first);
            log.rows.pop_front();
        }
    }
    discard();
    return tables;
}

void RowChangeLog::discard() {
    m_pending.clear();
    m_last = 0;
    m_renumbered = false;
}

std::optional<QSet<qint64>> RowChangeLog::changedRowsSince(const QString& table, quint64 since) const {
    // A renumbering applies to every table, even one without a log, so it is checked before the
    // look-up.
    if (m_renumberedAt > since)
        return std::nullopt;
    const auto it = m_committed.constFind(table);
    if (it == m_committed.constEnd())
        return QSet<qint64>();
    if (it->unknownAt > since)
        return std::nullopt;
    QSet<qint64> rowids;
    // Sequences rise towards the back, so the walk stops at the first row already seen.
    for (auto row = it->rows.rbegin(); row != it->rows.rend() && row->first > since; ++row)
        rowids.insert(row->second);
    return rowids;
}

} // namespace lw
