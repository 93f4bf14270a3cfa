// SPDX-License-Identifier: MIT
#include "sync/service/UploadBatcher.h"

#include "sync/service/UploadRows.h"
#include "sync/service/UploadSteps.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Turns queued entries into upload steps, gathering neighbouring entries of the same kind and
// table into a run. add() picks a route for each entry and flushes the other routes first, so at
// most one run holds rows at a time and the steps keep the order of the queue. flush() passes a
// run to the send method of its route, which cuts it into chunks, appends them to m_steps and
// updates the counters. The last run stays in memory until flushAll(), which has to follow the
// last add().
struct GuardedProcedures {
    QString upsert;
    QString patch;
};

// Being listed here is what makes a table guarded. An entry needs both names, because sendGuarded
// throws when the one it looks up is empty.
const QMap<QString, GuardedProcedures>& guardedRpcTables() {
    static const QMap<QString, GuardedProcedures> tables{
        {u"prompt_categories"_s,
         {u"upsert_prompt_categories_guarded"_s, u"patch_prompt_categories_guarded"_s}},
        {u"prompt_entries"_s, {u"upsert_prompt_entries_guarded"_s, u"patch_prompt_entries_guarded"_s}},
    };
    return tables;
}

QString opKey(const CrudEntry& entry) {
    switch (entry.op) {
    case CrudEntry::Op::Put:
        return entry.table + u".put"_s;
    case CrudEntry::Op::Patch:
        return entry.table + u".patch"_s;
    case CrudEntry::Op::Delete:
        return entry.table + u".delete"_s;
    }
    return {};
}

QJsonArray jsonRows(const QList<QVariantMap>& rows) {
    QJsonArray array;
    for (const QVariantMap& row : rows)
        array.append(QJsonObject::fromVariantMap(row));
    return array;
}

} // namespace

bool UploadBatcher::isGuardedTable(const QString& table) {
    return guardedRpcTables().contains(table);
}

// An unlisted table yields a default GuardedProcedures and so an empty name, which sendGuarded
// checks for.
QString UploadBatcher::guardedUpsertProcedure(const QString& table) {
    return guardedRpcTables().value(table).upsert;
}

QString UploadBatcher::guardedPatchProcedure(const QString& table) {
    return guardedRpcTables().value(table).patch;
}

void UploadBatcher::add(const CrudEntry& entry) {
    m_last = entry;
    if (!m_touchedTables.contains(entry.table))
        m_touchedTables.append(entry.table);
    const QString key = opKey(entry);
    // A key not seen before reads as 0, so the first put of prompt_entries sets
    // "prompt_entries.put" to 1.
    m_opCounts[key] = m_opCounts.value(key).toLongLong() + 1;

    if (entry.op == CrudEntry::Op::Delete) {
        // Pending writes must leave before the delete. For a put and then a delete of one row, the
        // reverse order would leave the row on the backend.
        flush(PlainUpsert);
        flush(GuardedUpsert);
        flush(GuardedPatch);
        // A delete that carries its time yields to a later change of the row.
        const QVariant deletedAt = entry.opData.value_or(QVariantMap()).value(u"deleted_at"_s);
        const Route route =
            isGuardedTable(entry.table) && UploadRows::isIsoDateTime(deletedAt) ? GuardedDelete : Delete;
        // The two kinds of delete do not wait side by side either: the other kind leaves first,
        // which keeps the queue order between them.
        flush(route == Delete ? GuardedDelete : Delete);
        flushIfOtherTable(route, entry.table);
        m_runs[route].table = entry.table;
        if (route == Delete)
            m_runs[route].ids.append(entry.id);
        else
            m_runs[route].rows.append(QVariantMap{{u"id"_s, entry.id}, {u"deleted_at"_s, deletedAt}});
        ++m_counters.batchedDeleteCount;
        return;
    }

    // Normalized before the test below, so the guard decision looks at the same updated_at text
    // that is sent. A row of a guarded table without a valid updated_at takes the plain route.
    QVariantMap row = UploadRows::normalizeRowTimestamps(entry.opData.value_or(QVariantMap()));
    const bool guarded = isGuardedTable(entry.table) && UploadRows::isIsoDateTime(row.value(u"updated_at"_s));
    if (entry.op == CrudEntry::Op::Put) {
        flush(Delete);
        flush(GuardedDelete);
        if (guarded) {
            flush(PlainUpsert);
            flush(GuardedPatch);
            flushIfOtherTable(GuardedUpsert, entry.table);
        } else {
            flush(GuardedPatch);
            flush(GuardedUpsert);
            flushIfOtherTable(PlainUpsert, entry.table);
        }
        // Inserted last, so the entry's own id replaces an "id" that the data may carry.
        row.insert(u"id"_s, entry.id);
        const Route route = guarded ? GuardedUpsert : PlainUpsert;
        m_runs[route].table = entry.table;
        m_runs[route].rows.append(row);
        ++(guarded ? m_counters.guardedPutCount : m_counters.batchedPutCount);
        return;
    }

    // A patch.
    flush(Delete);
    flush(GuardedDelete);
    flush(PlainUpsert);
    flush(GuardedUpsert);
    // Tested before the id is added, since the id alone would make the row look non-empty. A
    // pending run of guarded patches stays open across such an entry.
    if (row.isEmpty()) {
        ++m_counters.skippedEmptyPatches;
        return;
    }
    if (guarded) {
        flushIfOtherTable(GuardedPatch, entry.table);
        row.insert(u"id"_s, entry.id);
        m_runs[GuardedPatch].table = entry.table;
        m_runs[GuardedPatch].rows.append(row);
        ++m_counters.guardedPatchCount;
        return;
    }
    // A plain patch is not gathered but becomes a step of its own at once, so guarded patches
    // still waiting have to go ahead of it.
    flush(GuardedPatch);
    ++m_counters.directPatchCount;
    m_steps.patch(entry.table, entry.id, QJsonObject::fromVariantMap(row));
}

// At most one of these runs holds anything, so the order of the calls does not affect the steps. A
// second call adds nothing, as flush() returns on an empty run.
void UploadBatcher::flushAll() {
    flush(PlainUpsert);
    flush(GuardedUpsert);
    flush(GuardedPatch);
    flush(Delete);
    flush(GuardedDelete);
}

// A run carries one table name for all its rows. A prompt_entries put after prompt_categories puts
// therefore sends the categories first and starts a new run.
void UploadBatcher::flushIfOtherTable(Route route, const QString& table) {
    if (!m_runs[route].isEmpty() && m_runs[route].table != table)
        flush(route);
}

void UploadBatcher::flush(Route route) {
    if (m_runs[route].isEmpty())
        return;
    switch (route) {
    case PlainUpsert:
        sendUpserts(m_runs[route]);
        break;
    case GuardedUpsert:
        sendGuarded(m_runs[route], false);
        break;
    case GuardedPatch:
        sendGuarded(m_runs[route], true);
        break;
    case Delete:
        sendDeletes(m_runs[route]);
        break;
    case GuardedDelete:
        sendGuardedDeletes(m_runs[route]);
        break;
    case RouteCount:
        break;
    }
    // Clears rows, ids and table together. It is reached only when the send method returned; if
    // that throws, the run keeps its rows.
    m_runs[route] = Run{};
}

void UploadBatcher::sendUpserts(const Run& run) {
    // Deduplicates the whole run before cutting it, so repeats that would fall into different
    // chunks are found too.
    const QList<QVariantMap> rows = UploadRows::dedupeById(run.rows);
    for (const QList<QVariantMap>& chunk : UploadRows::chunked(rows, chunkSize))
        m_steps.upsert(run.table, jsonRows(chunk));
    // One flush is counted per run, however many chunks it made. putRowsDeduped adds the rows that
    // dedupeById returned, not those it dropped: 5 queued rows reduced to 4 add 5 and 4.
    ++m_counters.putFlushCount;
    m_counters.putRowsFlushed += run.rows.size();
    m_counters.putRowsDeduped += rows.size();
}

void UploadBatcher::sendGuarded(const Run& run, bool patch) {
    const QString procedure = patch ? guardedPatchProcedure(run.table) : guardedUpsertProcedure(run.table);
    // Checked before the first chunk, so a missing procedure adds no step of this run. The name
    // serves only this check; the step receives the table and the patch flag.
    if (procedure.isEmpty()) {
        throw std::logic_error(((patch ? u"No guarded patch RPC configured for "_s
                                       : u"No guarded upsert RPC configured for "_s) +
                                run.table)
                                   .toStdString());
    }
    // Guarded rows go out as queued, repeated ids included, so the flushed and deduped counters
    // below rise by the same amount.
    const QList<QVariantMap>& rows = run.rows;
    for (const QList<QVariantMap>& chunk : UploadRows::chunked(rows, chunkSize))
        m_steps.guarded(run.table, jsonRows(chunk), patch);
    if (patch) {
        ++m_counters.guardedPatchFlushCount;
        m_counters.guardedPatchRowsFlushed += run.rows.size();
        m_counters.guardedPatchRowsDeduped += rows.size();
    } else {
        ++m_counters.guardedPutFlushCount;
        m_counters.guardedPutRowsFlushed += run.rows.size();
        m_counters.guardedPutRowsDeduped += rows.size();
    }
}

void UploadBatcher::sendDeletes(const Run& run) {
    for (const QStringList& chunk : UploadRows::chunked(run.ids, chunkSize))
        m_steps.remove(run.table, chunk);
    ++m_counters.deleteFlushCount;
    m_counters.deleteRowsFlushed += run.ids.size();
}

void UploadBatcher::sendGuardedDeletes(const Run& run) {
    for (const QList<QVariantMap>& chunk : UploadRows::chunked(run.rows, chunkSize))
        m_steps.guardedRemove(run.table, jsonRows(chunk));
    // Shares its counters with sendDeletes, so the delete totals cover both routes.
    ++m_counters.deleteFlushCount;
    m_counters.deleteRowsFlushed += run.rows.size();
}

} // namespace lw
