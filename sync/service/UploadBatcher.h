// SPDX-License-Identifier: MIT
#pragma once

#include "sync/client/CrudEntry.h"
#include "engine/log/Logger.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace lw {

class UploadBackend;

// One queued transaction on its way to the backend: consecutive entries of one table and
// one route gather into a run; a change of table or route first sends what was gathered,
// so the backend sees the changes in queue order. Runs go out in requests of at most
// 200 rows, one after another.
class UploadBatcher {
public:
    static constexpr qsizetype chunkSize = 200;

    struct Counters {
        qint64 guardedPutCount = 0, batchedPutCount = 0, guardedPatchCount = 0, directPatchCount = 0, batchedDeleteCount = 0;
        qint64 skippedEmptyPatches = 0;
        qint64 putFlushCount = 0, putRowsFlushed = 0, putRowsDeduped = 0;
        qint64 guardedPutFlushCount = 0, guardedPutRowsFlushed = 0, guardedPutRowsDeduped = 0;
        qint64 guardedPatchFlushCount = 0, guardedPatchRowsFlushed = 0, guardedPatchRowsDeduped = 0;
        qint64 deleteFlushCount = 0, deleteRowsFlushed = 0;
    };

    UploadBatcher(UploadBackend& backend, const Logger& log) : m_backend(backend), m_log(log) {}

    // Routes one entry; may send the runs it ends.
    QCoro::Task<> add(CrudEntry entry);
    // Sends what is still gathered.
    QCoro::Task<> flushAll();

    [[nodiscard]] const Counters& counters() const { return m_counters; }
    [[nodiscard]] const QStringList& touchedTables() const { return m_touchedTables; }
    [[nodiscard]] const QVariantMap& opCounts() const { return m_opCounts; }
    // The entry handled last, for the error reports.
    [[nodiscard]] const std::optional<CrudEntry>& lastEntry() const { return m_last; }
    [[nodiscard]] qsizetype pendingPutRows() const { return m_runs[PlainUpsert].rows.size(); }
    [[nodiscard]] qsizetype pendingGuardedPutRows() const { return m_runs[GuardedUpsert].rows.size(); }
    [[nodiscard]] qsizetype pendingGuardedPatchRows() const { return m_runs[GuardedPatch].rows.size(); }
    [[nodiscard]] qsizetype pendingDeleteIds() const { return m_runs[Delete].ids.size(); }

    [[nodiscard]] static bool isGuardedTable(const QString& table);
    [[nodiscard]] static QString guardedUpsertProcedure(const QString& table);
    [[nodiscard]] static QString guardedPatchProcedure(const QString& table);

private:
    enum Route { PlainUpsert, GuardedUpsert, GuardedPatch, Delete, RouteCount };
    struct Run {
        QString table;
        QList<QVariantMap> rows;
        QStringList ids;
        [[nodiscard]] bool isEmpty() const { return rows.isEmpty() && ids.isEmpty(); }
    };

    QCoro::Task<> flush(Route route);
    QCoro::Task<> flushIfOtherTable(Route route, QString table);
    QCoro::Task<> sendUpserts(Run run);
    QCoro::Task<> sendGuarded(Run run, bool patch);
    QCoro::Task<> sendDeletes(Run run);
    QCoro::Task<> sendDirectPatch(QString table, QString id, QVariantMap row);

    UploadBackend& m_backend;
    const Logger& m_log;
    Run m_runs[RouteCount];
    Counters m_counters;
    QStringList m_touchedTables;
    QVariantMap m_opCounts;
    std::optional<CrudEntry> m_last;
};

} // namespace lw
