// SPDX-License-Identifier: MIT
#include "sync/service/PowerSyncSupabase.h"

#include "db/SyncDatabase.h"
#include "db/WriteClock.h"
#include "engine/Errors.h"
#include "engine/log/Diagnostics.h"
#include "sync/backend/BackendAccess.h"
#include "sync/backend/BackendErrors.h"
#include "sync/backend/BackendSettings.h"
#include "sync/service/AccountGoneCheck.h"
#include "sync/service/BackendCapabilities.h"
#include "sync/service/BackendOutdatedError.h"
#include "sync/service/UploadBackend.h"
#include "sync/service/UploadBatcher.h"
#include "sync/service/UploadDiscardedError.h"
#include "sync/service/UploadRows.h"
#include "sync/service/UploadSteps.h"

#include <QCoro/QCoroSignal>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

constexpr int prefetchBoundMs = 5000;

// SQLSTATE class 22: data exceptions (a value of the wrong type, too long, …); sending
// the same data again can never succeed.
const QList<QRegularExpression>& fatalUploadCodes() {
    static const QList<QRegularExpression> codes{QRegularExpression(u"^22...$"_s)};
    return codes;
}

// A refusal that sending the same transaction again will most likely meet again: the
// database's answer or any other 4xx, but not an expired token (401), a time-out (408)
// or a rate limit (429).
bool isPermanentRefusal(const RestError& error) {
    const int status = error.status();
    return status >= 400 && status < 500 && status != 401 && status != 408 && status != 429;
}

bool isFatal(const QString& code) {
    for (const QRegularExpression& pattern : fatalUploadCodes()) {
        if (pattern.match(code).hasMatch())
            return true;
    }
    return false;
}

// The backend's answer that it lacks a step or the upload procedure itself: it is older
// than the steps sent, which an update of the backend mends.
bool isMissingStep(const RestError& error) {
    const QString code = error.code().value_or(QString());
    return code == u"PGRST202"_s || code == u"42883"_s ||
           (code == u"22023"_s && error.message().contains(u"unknown upload step"_s));
}

// The token goes to the sync service with every request: the same rule as for the
// backend's address, so it never crosses a network in the clear.
void checkEndpoint(const QString& endpoint) {
    if (!isAcceptedEndpoint(QUrl(endpoint)))
        throw std::invalid_argument(PowerSyncSupabase::refusedEndpointText(endpoint).toStdString());
}

} // namespace

PowerSyncSupabase::PowerSyncSupabase(BackendAccess& session, std::function<bool()> isSyncEnabled,
                                     UploadBackend& backend, QString syncEndpoint, QObject* parent)
    : QObject(parent), m_session(session), m_isSyncEnabled(std::move(isSyncEnabled)), m_backend(backend),
      m_syncEndpoint(std::move(syncEndpoint)), m_log(u"PowerSyncSupabase"_s) {}

PowerSyncSupabase::~PowerSyncSupabase() = default;

QString PowerSyncSupabase::refusedEndpointText(const QString& endpoint) {
    return u"Invalid argument (syncEndpoint): %1 (the sync endpoint must be an https address; plain http only for loopback addresses)"_s
        .arg(endpoint);
}

QString PowerSyncSupabase::entryLabel(const CrudEntry& entry) {
    return CrudEntry::opName(entry.op) + u' ' + entry.table + u' ' + entry.id;
}

// --- credentials ---

QCoro::Task<std::optional<SyncCredentials>> PowerSyncSupabase::fetchCredentials() {
    if (m_refreshPending)
        co_await qCoro(this, &PowerSyncSupabase::refreshEnded);
    const std::optional<Session> session = co_await m_session.ensureFreshSession(false, true);
    if (!session)
        co_return std::nullopt;
    SyncCredentials credentials;
    credentials.endpoint = m_syncEndpoint;
    credentials.token = session->accessToken;
    credentials.userId = session->user.id();
    // On this device's clock, which the sync client compares with: the time left as the
    // server counts it.
    if (session->expiresAt > 0 && m_session.client())
        credentials.expiresAt =
            QDateTime::currentDateTime().addSecs(m_session.client()->secondsLeft(*session));
    checkEndpoint(credentials.endpoint);
    co_await learnServerTime();
    co_return credentials;
}

QCoro::Task<> PowerSyncSupabase::learnServerTime() {
    WriteClock& clock = WriteClock::instance();
    const qint64 sentAt = clock.elapsedNow();
    try {
        const std::optional<qint64> serverTime = co_await m_backend.serverTime();
        const qint64 receivedAt = clock.elapsedNow();
        if (!serverTime)
            co_return;
        clock.learnServerTime(*serverTime, sentAt, receivedAt);
        m_serverTimeLearnedAt = receivedAt;
        if (const std::optional<qint64> offset = clock.serverOffset();
            offset && std::abs(*offset) > WriteClock::observeLeadMicros)
            m_log.info(u"This device's clock differs from the server's: "_s +
                       Diagnostics{{u"offsetMs"_s, *offset / 1000}}.toString());
    } catch (const std::exception& error) {
        // The writes keep the clock's last knowledge; the next connection asks again.
        m_log.warning(u"Could not read the server's time"_s, errorText(error));
    }
}

void PowerSyncSupabase::prefetchCredentials() {
    const quint64 generation = ++m_refreshGeneration;
    m_refreshPending = true;
    runPrefetch(generation);
    // Only the wait is bounded; the refresh itself goes on.
    QTimer::singleShot(prefetchBoundMs, this, [this, generation] { endRefresh(generation); });
}

QCoro::Task<> PowerSyncSupabase::runPrefetch(quint64 generation) {
    try {
        co_await m_session.ensureFreshSession(true, true);
    } catch (const std::exception&) {
        // The next credentials fetch meets the same failure and reports it.
    }
    endRefresh(generation);
}

void PowerSyncSupabase::endRefresh(quint64 generation) {
    if (generation != m_refreshGeneration || !m_refreshPending)
        return;
    m_refreshPending = false;
    Q_EMIT refreshEnded();
}

// --- upload ---

void PowerSyncSupabase::forgetBackendVersion() {
    m_backendVersion.reset();
    m_updateReported = false;
}

QCoro::Task<BackendCapabilities> PowerSyncSupabase::backendCapabilities() {
    if (!m_backendVersion) {
        const int version = co_await m_backend.schemaVersion();
        m_log.info(u"Backend schema version: "_s + Diagnostics{{u"version"_s, version}}.toString());
        m_backendVersion = version;
    }
    co_return BackendCapabilities(*m_backendVersion);
}

void PowerSyncSupabase::holdForBackendUpdate(const QString& lastOp, const QString& reason) {
    m_log.warning(
        u"PowerSync upload waits for the backend's update; leaving CRUD pending (lastOp: %1)"_s.arg(lastOp),
        reason);
    if (!m_updateReported) {
        m_updateReported = true;
        Q_EMIT serverNeedsUpdate();
    }
    throw BackendOutdatedError(
        u"The account's server needs its update before %1 can be uploaded (%2); the change stays queued"_s
            .arg(lastOp, reason));
}

QString PowerSyncSupabase::runCounts(const UploadBatcher& batcher) const {
    return u"pendingPutRows: %1, pendingGuardedPutRows: %2, pendingGuardedPatchRows: %3, pendingDeleteIds: %4"_s
        .arg(batcher.pendingPutRows())
        .arg(batcher.pendingGuardedPutRows())
        .arg(batcher.pendingGuardedPatchRows())
        .arg(batcher.pendingDeleteIds());
}

// Read before the transaction leaves the queue: then its rows are worked out again from
// the backend's, and a refused new row is gone.
QCoro::Task<QString> PowerSyncSupabase::changedName(SyncDatabase& database,
                                                    const CrudTransaction& transaction) {
    static const QStringList named{u"prompt_entries"_s, u"prompt_categories"_s};
    for (const QString& table : named) {
        for (const CrudEntry& entry : transaction.crud) {
            if (entry.table != table)
                continue;
            const QString column = table == u"prompt_entries"_s ? u"title"_s : u"name"_s;
            // Built before the await: GCC 12 mishandles braced lists inside a co_await expression.
            const QString sql = u"SELECT %1 AS name FROM %2 WHERE id = ?"_s.arg(column, table);
            QVariantList params;
            params.append(entry.id);
            const QVariantMap row = co_await database.get(sql, params);
            const QString name = row.value(u"name"_s).toString();
            if (!name.isEmpty())
                co_return name;
        }
    }
    // Nothing left to name it by (a deleted row): its id.
    QString id;
    if (!transaction.crud.isEmpty())
        id = transaction.crud.first().id;
    co_return id;
}

QCoro::Task<> PowerSyncSupabase::dropTransaction(SyncDatabase& database, CrudTransaction transaction) {
    QString name;
    try {
        name = co_await changedName(database, transaction);
    } catch (const std::exception& error) {
        m_log.warning(u"Could not read what the refused change was about"_s, errorText(error));
    }
    co_await database.completeCrudTransaction(std::move(transaction));
    Q_EMIT changeRefused(name);
}

QCoro::Task<> PowerSyncSupabase::uploadPendingChanges(SyncDatabase& database) {
    if (!m_isSyncEnabled()) {
        m_log.info(u"Skipping PowerSync upload because sync is disabled"_s);
        co_return;
    }
    const std::optional<CrudTransaction> transaction = co_await database.nextCrudTransaction();
    if (!transaction || transaction->crud.isEmpty())
        co_return;
    if (!m_serverTimeLearnedAt ||
        WriteClock::instance().elapsedNow() - *m_serverTimeLearnedAt > serverTimeIntervalMicros)
        co_await learnServerTime();
    const qint64 crudOps = transaction->crud.size();
    const qint64 head = transaction->crud.first().clientId;
    m_log.info(u"PowerSync upload transaction start: "_s + Diagnostics{{u"crudOps"_s, crudOps}}.toString());

    UploadSteps steps;
    UploadBatcher batcher(steps);
    for (const CrudEntry& entry : transaction->crud)
        batcher.add(entry);
    batcher.flushAll();

    // Asked before anything is sent: a failure to ask passes on, and the transaction
    // stays queued like after a network failure.
    QJsonArray sent;
    const QString lastOp = batcher.lastEntry() ? entryLabel(*batcher.lastEntry()) : QString();
    if (!steps.isEmpty()) {
        const BackendCapabilities backend = co_await backendCapabilities();
        BackendCapabilities::Adapted adapted = backend.adapt(steps.steps());
        if (adapted.unsupportedKind) {
            holdForBackendUpdate(
                lastOp,
                u"its schema version %1 lacks the %2 step of version %3"_s.arg(backend.schemaVersion())
                    .arg(*adapted.unsupportedKind)
                    .arg(BackendCapabilities::firstVersionOf(*adapted.unsupportedKind)));
        }
        sent = std::move(adapted.steps);
    }

    std::optional<RestError> refused;
    bool yielded = false;
    try {
        if (!sent.isEmpty()) {
            const QJsonValue written = co_await m_backend.applyTransaction(sent);
            yielded = warnAboutGuardedShortfall(sent, written);
        }
    } catch (const RestError& error) {
        refused = error;
    }

    if (!refused) {
        logSummary(batcher, crudOps);
        co_await database.completeCrudTransaction(*transaction);
        m_permanentFailures.remove(head);
        // The user is told which prompt kept another device's version; the device
        // follows the account's rows anyway.
        if (yielded) {
            try {
                co_await reportYieldedChange(steps.steps());
            } catch (const std::exception& error) {
                m_log.warning(u"Could not read which change the account kept"_s, errorText(error));
            }
        }
        co_return;
    }

    // The account was deleted elsewhere: signed out, the change stays queued and is kept
    // with the rows as local data.
    if (AccountGoneCheck::mayMeanAccountGone(*refused)) {
        const bool gone = co_await AccountGoneCheck::signOutIfGone(m_session);
        if (gone)
            throw StateError(u"The account no longer exists; its unsent changes stay on this device"_s);
    }

    const QString code = refused->code().value_or(QString());
    if (isMissingStep(*refused)) {
        // Asked again next time: the backend is not what its version said (or went back).
        m_backendVersion.reset();
        holdForBackendUpdate(lastOp, u"code %1: %2"_s.arg(code, refused->message()));
    }
    const QString opCounts = formatDiagnosticValue(batcher.opCounts());
    if (isFatal(code)) {
        m_log.severe(u"PowerSync upload error - discarding %1 (code: %2, crudOps: %3, opCounts: %4, %5)"_s
                         .arg(lastOp, code)
                         .arg(crudOps)
                         .arg(opCounts, runCounts(batcher)),
                     refused->message());
        co_await dropTransaction(database, *transaction);
        // Shown as the upload error like a refusal that ran out of attempts.
        throw UploadDiscardedError(u"Upload of %1 refused (code %2); its transaction was dropped: %3"_s.arg(
            lastOp, code, refused->message()));
    }
    // Network failures, time-outs, an expired token and the backend's own failures pass
    // on unchanged: the sync client tries again later, without limit.
    if (!isPermanentRefusal(*refused))
        throw *refused;
    if (code == u"42501"_s) {
        m_log.warning(
            u"PowerSync upload denied by row-level security; leaving CRUD pending (crudOps: %1, opCounts: %2)"_s
                .arg(crudOps)
                .arg(opCounts),
            refused->message());
    } else if (code == u"23505"_s) {
        m_log.warning(u"PowerSync upload hit a duplicate key constraint; leaving CRUD pending for retry "
                      u"after merge conflict resolution "
                      u"(crudOps: %1, opCounts: %2, lastOp: %3, %4)"_s.arg(crudOps)
                          .arg(opCounts, lastOp, runCounts(batcher)),
                      refused->message());
    } else {
        m_log.warning(
            u"PowerSync upload refused; leaving CRUD pending (code: %1, status: %2, crudOps: %3, opCounts: %4)"_s
                .arg(code.isEmpty() ? u"none"_s : code)
                .arg(refused->status())
                .arg(crudOps)
                .arg(opCounts),
            refused->message());
    }
    // A refusal may clear up (a merge resolves the conflict, a policy is fixed), but a
    // transaction that keeps failing must not hold back every later change.
    const int attempts = ++m_permanentFailures[head];
    if (attempts < maxPermanentAttempts)
        throw *refused;
    m_permanentFailures.remove(head);
    const QString dropped =
        u"Upload of %1 refused (code %2) %3 times; its transaction was dropped: %4"_s.arg(lastOp, code)
            .arg(attempts)
            .arg(refused->message());
    m_log.severe(
        u"PowerSync upload error - discarding %1 (code: %2, crudOps: %3, opCounts: %4, attempts: %5)"_s
            .arg(lastOp, code)
            .arg(crudOps)
            .arg(opCounts)
            .arg(attempts),
        refused->message());
    co_await dropTransaction(database, *transaction);
    throw UploadDiscardedError(dropped);
}

void PowerSyncSupabase::logSummary(const UploadBatcher& batcher, qint64 crudOps) const {
    const UploadBatcher::Counters& n = batcher.counters();
    if (n.skippedEmptyPatches > 0)
        m_log.info(u"Skipped %1 empty PATCH ops in upload transaction"_s.arg(n.skippedEmptyPatches));
    m_log.info(u"PowerSync upload transaction summary: "_s +
               Diagnostics{{u"crudOps"_s, crudOps},
                           {u"touchedTables"_s, batcher.touchedTables()},
                           {u"opCounts"_s, batcher.opCounts()},
                           {u"guardedPutCount"_s, n.guardedPutCount},
                           {u"batchedPutCount"_s, n.batchedPutCount},
                           {u"guardedPatchCount"_s, n.guardedPatchCount},
                           {u"directPatchCount"_s, n.directPatchCount},
                           {u"batchedDeleteCount"_s, n.batchedDeleteCount},
                           {u"putFlushCount"_s, n.putFlushCount},
                           {u"putRowsFlushed"_s, n.putRowsFlushed},
                           {u"putRowsDeduped"_s, n.putRowsDeduped},
                           {u"guardedPutFlushCount"_s, n.guardedPutFlushCount},
                           {u"guardedPutRowsFlushed"_s, n.guardedPutRowsFlushed},
                           {u"guardedPutRowsDeduped"_s, n.guardedPutRowsDeduped},
                           {u"guardedPatchFlushCount"_s, n.guardedPatchFlushCount},
                           {u"guardedPatchRowsFlushed"_s, n.guardedPatchRowsFlushed},
                           {u"guardedPatchRowsDeduped"_s, n.guardedPatchRowsDeduped},
                           {u"deleteFlushCount"_s, n.deleteFlushCount},
                           {u"deleteRowsFlushed"_s, n.deleteRowsFlushed},
                           {u"skippedEmptyPatches"_s, n.skippedEmptyPatches}}
                   .toString());
}

// A guarded step writes fewer rows than it carried when the backend holds a newer
// version of some of them. The device's copies of those rows are worked out again from
// the downloaded rows once the upload is through (every locally written row is), so all
// devices end on the backend's version; the shortfall is only reported here.
bool PowerSyncSupabase::warnAboutGuardedShortfall(const QJsonArray& steps, const QJsonValue& written) const {
    bool shortfall = false;
    const QJsonArray counts = written.toArray();
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QJsonObject step = steps.at(i).toObject();
        const QString kind = step.value(u"kind"_s).toString();
        if (kind != u"guarded_upsert"_s && kind != u"guarded_patch"_s)
            continue;
        const std::optional<qint64> affected =
            i < counts.size() ? UploadRows::affectedRowCount(counts.at(i)) : std::nullopt;
        const qint64 expected = step.value(u"rows"_s).toArray().size();
        if (!affected || *affected >= expected)
            continue;
        shortfall = true;
        m_log.warning((kind == u"guarded_patch"_s ? u"Guarded patch affected fewer rows than expected: "_s
                                                  : u"Guarded upsert affected fewer rows than expected: "_s) +
                      Diagnostics{{u"table"_s, step.value(u"table"_s).toString()},
                                  {u"expected"_s, expected},
                                  {u"affected"_s, *affected}}
                          .toString());
    }
    return shortfall;
}

namespace {

// Whether the account's value is the one sent: the same text, number or instant.
bool sameAsSent(const QJsonValue& sent, const QJsonValue& stored) {
    if (sent == stored)
        return true;
    if (sent.isDouble() && stored.isDouble())
        return sent.toDouble() == stored.toDouble();
    if (sent.isString() && stored.isString()) {
        const QDateTime a = QDateTime::fromString(sent.toString(), Qt::ISODateWithMs);
        const QDateTime b = QDateTime::fromString(stored.toString(), Qt::ISODateWithMs);
        return a.isValid() && b.isValid() && a == b;
    }
    return false;
}

// The columns a guarded row carries that say nothing of the user's change.
bool isBookkeeping(const QString& column) {
    return column == u"id"_s || column == u"updated_at"_s || column == u"last_modified_by"_s ||
           column == u"user_id"_s || column == u"created_at"_s;
}

} // namespace

QCoro::Task<> PowerSyncSupabase::reportYieldedChange(QJsonArray steps) {
    for (const QJsonValue& value : std::as_const(steps)) {
        const QJsonObject step = value.toObject();
        const QString kind = step.value(u"kind"_s).toString();
        if (kind != u"guarded_upsert"_s && kind != u"guarded_patch"_s)
            continue;
        const QString table = step.value(u"table"_s).toString();
        const QJsonArray rows = step.value(u"rows"_s).toArray();
        QStringList ids;
        for (const QJsonValue& row : rows)
            ids.append(row.toObject().value(u"id"_s).toString());
        const QJsonArray stored = co_await m_backend.currentRows(table, ids);
        QHash<QString, QJsonObject> byId;
        for (const QJsonValue& row : stored)
            byId.insert(row.toObject().value(u"id"_s).toString(), row.toObject());
        for (const QJsonValue& row : rows) {
            const QJsonObject sent = row.toObject();
            const QString id = sent.value(u"id"_s).toString();
            const auto found = byId.constFind(id);
            if (found == byId.constEnd())
                continue;
            bool kept = true;
            for (auto it = sent.constBegin(); it != sent.constEnd() && kept; ++it)
                kept = isBookkeeping(it.key()) || sameAsSent(it.value(), found->value(it.key()));
            if (kept)
                continue;
            const QString name =
                found->value(table == u"prompt_categories"_s ? u"name"_s : u"title"_s).toString();
            Q_EMIT changeYielded(name.isEmpty() ? id : name);
            co_return;
        }
    }
}

} // namespace lw
