// SPDX-License-Identifier: MIT
#include "sync/service/UploadBatcher.h"

#include "sync/backend/BackendClient.h"
#include "sync/service/UploadBackend.h"
#include "sync/service/UploadRows.h"
#include "engine/log/Diagnostics.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

struct GuardedProcedures {
    QString upsert;
    QString patch;
};

const QMap<QString, GuardedProcedures>& guardedRpcTables() {
    static const QMap<QString, GuardedProcedures> tables{
        {u"prompt_categories"_s, {u"upsert_prompt_categories_guarded"_s, u"patch_prompt_categories_guarded"_s}},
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

bool UploadBatcher::isGuardedTable(const QString& table) { return guardedRpcTables().contains(table); }

QString UploadBatcher::guardedUpsertProcedure(const QString& table) { return guardedRpcTables().value(table).upsert; }

QString UploadBatcher::guardedPatchProcedure(const QString& table) { return guardedRpcTables().value(table).patch; }

QCoro::Task<> UploadBatcher::add(CrudEntry entry) {
    m_last = entry;
    if (!m_touchedTables.contains(entry.table))
        m_touchedTables.append(entry.table);
    const QString key = opKey(entry);
    m_opCounts[key] = m_opCounts.value(key).toLongLong() + 1;

    if (entry.op == CrudEntry::Op::Delete) {
        co_await flush(PlainUpsert);
        co_await flush(GuardedUpsert);
        co_await flush(GuardedPatch);
        co_await flushIfOtherTable(Delete, entry.table);
        m_runs[Delete].table = entry.table;
        m_runs[Delete].ids.append(entry.id);
        ++m_counters.batchedDeleteCount;
        co_return;
    }

    QVariantMap row = UploadRows::normalizeRowTimestamps(entry.opData.value_or(QVariantMap()));
    const bool guarded = isGuardedTable(entry.table) && UploadRows::isIsoDateTime(row.value(u"updated_at"_s));
    if (entry.op == CrudEntry::Op::Put) {
        co_await flush(Delete);
        if (guarded) {
            co_await flush(PlainUpsert);
            co_await flush(GuardedPatch);
            co_await flushIfOtherTable(GuardedUpsert, entry.table);
        } else {
            co_await flush(GuardedPatch);
            co_await flush(GuardedUpsert);
            co_await flushIfOtherTable(PlainUpsert, entry.table);
        }
        row.insert(u"id"_s, entry.id);
        const Route route = guarded ? GuardedUpsert : PlainUpsert;
        m_runs[route].table = entry.table;
        m_runs[route].rows.append(row);
        ++(guarded ? m_counters.guardedPutCount : m_counters.batchedPutCount);
        co_return;
    }

    // A patch.
    co_await flush(Delete);
    co_await flush(PlainUpsert);
    co_await flush(GuardedUpsert);
    if (row.isEmpty()) {
        ++m_counters.skippedEmptyPatches;
        co_return;
    }
    if (guarded) {
        co_await flushIfOtherTable(GuardedPatch, entry.table);
        row.insert(u"id"_s, entry.id);
        m_runs[GuardedPatch].table = entry.table;
        m_runs[GuardedPatch].rows.append(row);
        ++m_counters.guardedPatchCount;
        co_return;
    }
    co_await flush(GuardedPatch);
    ++m_counters.directPatchCount;
    co_await sendDirectPatch(entry.table, entry.id, row);
}

QCoro::Task<> UploadBatcher::flushAll() {
    co_await flush(PlainUpsert);
    co_await flush(GuardedUpsert);
    co_await flush(GuardedPatch);
    co_await flush(Delete);
}

QCoro::Task<> UploadBatcher::flushIfOtherTable(Route route, QString table) {
    if (!m_runs[route].isEmpty() && m_runs[route].table != table)
        co_await flush(route);
}

QCoro::Task<> UploadBatcher::flush(Route route) {
    if (m_runs[route].isEmpty())
        co_return;
    // The run stays in place while it is sent, so a failure reports its rows.
    Run run = m_runs[route];
    switch (route) {
    case PlainUpsert:
        co_await sendUpserts(run);
        break;
    case GuardedUpsert:
        co_await sendGuarded(run, false);
        break;
    case GuardedPatch:
        co_await sendGuarded(run, true);
        break;
    case Delete:
        co_await sendDeletes(run);
        break;
    case RouteCount:
        break;
    }
    m_runs[route] = Run{};
}

QCoro::Task<> UploadBatcher::sendUpserts(Run run) {
    const QList<QVariantMap> rows = UploadRows::dedupeById(run.rows);
    const QString onConflict = u"id"_s;
    for (const QList<QVariantMap>& chunk : UploadRows::chunked(rows, chunkSize)) {
        QJsonArray body = jsonRows(chunk);
        co_await m_backend.upsert(run.table, std::move(body), onConflict);
    }
    ++m_counters.putFlushCount;
    m_counters.putRowsFlushed += run.rows.size();
    m_counters.putRowsDeduped += rows.size();
}

QCoro::Task<> UploadBatcher::sendGuarded(Run run, bool patch) {
    const QString procedure = patch ? guardedPatchProcedure(run.table) : guardedUpsertProcedure(run.table);
    if (procedure.isEmpty()) {
        throw std::logic_error(((patch ? u"No guarded patch RPC configured for "_s : u"No guarded upsert RPC configured for "_s) + run.table)
                                   .toStdString());
    }
    const QList<QVariantMap> rows = UploadRows::dedupeById(run.rows);
    qint64 affected = 0;
    bool readable = true;
    for (const QList<QVariantMap>& chunk : UploadRows::chunked(rows, chunkSize)) {
        QJsonObject params;
        params.insert(u"rows"_s, jsonRows(chunk));
        const QJsonValue result = co_await m_backend.rpc(procedure, std::move(params));
        const std::optional<qint64> count = UploadRows::affectedRowCount(result);
        readable = readable && count.has_value();
        affected += count.value_or(0);
    }
    if (patch) {
        ++m_counters.guardedPatchFlushCount;
        m_counters.guardedPatchRowsFlushed += run.rows.size();
        m_counters.guardedPatchRowsDeduped += rows.size();
    } else {
        ++m_counters.guardedPutFlushCount;
        m_counters.guardedPutRowsFlushed += run.rows.size();
        m_counters.guardedPutRowsDeduped += rows.size();
    }
    if (readable && affected < rows.size()) {
        m_log.warning((patch ? u"Guarded patch affected fewer rows than expected: "_s : u"Guarded upsert affected fewer rows than expected: "_s) +
                      Diagnostics{{u"table"_s, run.table}, {u"expected"_s, qint64(rows.size())}, {u"affected"_s, affected}}.toString());
    }
}

QCoro::Task<> UploadBatcher::sendDeletes(Run run) {
    for (const QStringList& chunk : UploadRows::chunked(run.ids, chunkSize)) {
        QList<RestFilter> filters;
        filters.append(RestFilter{u"id"_s, BackendClient::inList(chunk)});
        co_await m_backend.remove(run.table, std::move(filters));
    }
    ++m_counters.deleteFlushCount;
    m_counters.deleteRowsFlushed += run.ids.size();
}

QCoro::Task<> UploadBatcher::sendDirectPatch(QString table, QString id, QVariantMap row) {
    QList<RestFilter> filters;
    filters.append(RestFilter{u"id"_s, u"eq."_s + id});
    QJsonObject values = QJsonObject::fromVariantMap(row);
    co_await m_backend.update(std::move(table), std::move(values), std::move(filters));
}

} // namespace lw
