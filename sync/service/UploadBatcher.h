// SPDX-License-Identifier: MIT
#pragma once

#include "db/CrudEntry.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace lw {

class UploadSteps;

// One queued transaction on its way to the backend: consecutive entries of one table and
// one route gather into a run; a change of table or route first ends what was gathered,
// so the backend sees the changes in queue order. Runs become steps of at most 200 rows,
// which the backend applies together (see UploadSteps). The backend applies the rows of
// a guarded run one after another and column by column, so they are sent as queued,
// without folding two changes of one row into one.
class UploadBatcher {
  public:
    static constexpr qsizetype chunkSize = 200;

    struct Counters {
        qint64 guardedPutCount = 0, batchedPutCount = 0, guardedPatchCount = 0, directPatchCount = 0,
               batchedDeleteCount = 0;
        qint64 skippedEmptyPatches = 0;
        qint64 putFlushCount = 0, putRowsFlushed = 0, putRowsDeduped = 0;
        qint64 guardedPutFlushCount = 0, guardedPutRowsFlushed = 0, guardedPutRowsDeduped = 0;
        qint64 guardedPatchFlushCount = 0, guardedPatchRowsFlushed = 0, guardedPatchRowsDeduped = 0;
        qint64 deleteFlushCount = 0, deleteRowsFlushed = 0;
    };

    explicit UploadBatcher(UploadSteps& steps) : m_steps(steps) {}

    // Routes one entry; may end runs.
    void add(const CrudEntry& entry);
    // Ends what is still gathered.
    void flushAll();

    [[nodiscard]] const Counters& counters() const { return m_counters; }
    [[nodiscard]] const QStringList& touchedTables() const { return m_touchedTables; }
    [[nodiscard]] const QVariantMap& opCounts() const { return m_opCounts; }
    // The entry handled last, for the error reports.
    [[nodiscard]] const std::optional<CrudEntry>& lastEntry() const { return m_last; }
    [[nodiscard]] qsizetype pendingPutRows() const { return m_runs[PlainUpsert].rows.size(); }
    [[nodiscard]] qsizetype pendingGuardedPutRows() const { return m_runs[GuardedUpsert].rows.size(); }
    [[nodiscard]] qsizetype pendingGuardedPatchRows() const { return m_runs[GuardedPatch].rows.size(); }
    [[nodiscard]] qsizetype pendingDeleteIds() const {
        return m_runs[Delete].ids.size() + m_runs[GuardedDelete].rows.size();
    }

    [[nodiscard]] static bool isGuardedTable(const QString& table);
    [[nodiscard]] static QString guardedUpsertProcedure(const QString& table);
    [[nodiscard]] static QString guardedPatchProcedure(const QString& table);

  private:
    enum Route { PlainUpsert, GuardedUpsert, GuardedPatch, Delete, GuardedDelete, RouteCount };
    struct Run {
        QString table;
        QList<QVariantMap> rows;
        QStringList ids;
        [[nodiscard]] bool isEmpty() const { return rows.isEmpty() && ids.isEmpty(); }
    };

    void flush(Route route);
    void flushIfOtherTable(Route route, const QString& table);
    void sendUpserts(const Run& run);
    void sendGuarded(const Run& run, bool patch);
    void sendDeletes(const Run& run);
    void sendGuardedDeletes(const Run& run);

    UploadSteps& m_steps;
    Run m_runs[RouteCount];
    Counters m_counters;
    QStringList m_touchedTables;
    QVariantMap m_opCounts;
    std::optional<CrudEntry> m_last;
};

} // namespace lw
