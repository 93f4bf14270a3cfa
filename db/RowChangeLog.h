// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace lw {

// Which rows (by rowid) the committed transactions of one connection changed, table by
// table, so a reader that holds the result of an earlier query can read again only the
// rows changed since then. Every committed transaction that changed a row gets the
// next sequence number.
//
// Where the rows cannot be known (a table emptied by SQLite's truncate optimisation,
// rows deleted by a REPLACE conflict, more rows than the log keeps, rowids renumbered
// by VACUUM), the table is logged as changed throughout: changedRowsSince() then
// answers none and the reader reads everything again.
class RowChangeLog {
  public:
    // The rows of one transaction logged per table, at most; a larger change of a table
    // is logged as unknown rows.
    static constexpr std::size_t maxRowsPerTransaction = 4096;
    // The rows kept per table over all transactions; older ones are dropped (and a
    // reader that has not seen them reads everything again).
    static constexpr std::size_t maxKeptRows = 8192;

    // A row of `table` changed in the open transaction (the update hook's report).
    void recordRow(const char* table, long long rowid);
    // The open transaction changed rows of `table` that cannot be named.
    void recordUnknown(const QString& table);
    // How often a row of `table` was reported in the open transaction (so a statement
    // can tell whether the hook saw it change anything).
    [[nodiscard]] quint64 reportCount(const QString& table) const;
    // Every rowid may have changed (VACUUM).
    void recordRenumbered();

    // The open transaction committed: its changes get the next sequence number.
    // Yields the names of the tables it changed.
    [[nodiscard]] QSet<QString> commit();
    // The open transaction rolled back.
    void discard();

    // The number of the last committed change (0: none yet).
    [[nodiscard]] quint64 sequence() const { return m_sequence; }
    // The rowids of `table` changed by the transactions committed after sequence
    // number `since`, or none when they are not known.
    [[nodiscard]] std::optional<QSet<qint64>> changedRowsSince(const QString& table, quint64 since) const;

  private:
    struct Pending {
        QByteArray name;
        std::vector<qint64> rowids;
        quint64 reports = 0;
        bool unknown = false;
    };
    struct Committed {
        std::deque<std::pair<quint64, qint64>> rows; // (sequence, rowid), oldest first
        quint64 unknownAt = 0;                       // the last sequence whose rows are not known
    };

    Pending& pending(const char* table);

    // Few tables change per transaction: a short list searched by name beats a hash of
    // strings made from SQLite's names on every reported row.
    std::vector<Pending> m_pending;
    std::size_t m_last = 0;
    bool m_renumbered = false;
    QHash<QString, Committed> m_committed;
    quint64 m_sequence = 0;
    quint64 m_renumberedAt = 0;
};

} // namespace lw
