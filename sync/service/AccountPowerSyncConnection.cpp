// SPDX-License-Identifier: MIT
// Starting, restarting, waiting for and clearing the sync client's connection.
#include "sync/service/AccountPowerSyncService.h"

#include "db/SyncDatabase.h"
#include "engine/Errors.h"
#include "engine/log/Diagnostics.h"
#include "sync/backend/BackendAccess.h"
#include "sync/service/PowerSyncSupabase.h"
#include "sync/service/SyncState.h"
#include "sync/service/SyncStatusWait.h"
#include "sync/service/UploadBackend.h"

#include <QCoro/QCoroSignal>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Brings the sync connection up, replaces it and takes it down, with connectSync as the one place
// here that connects the database. Callers reach it directly or through connectIfNeeded, which
// sends a busy connection to deferredReconnect to wait for idle first. manualSync restarts and
// then judges the outcome from the status. Both status waits go through waitForStatus, which
// yields no value once its bound has passed. Code after a co_await may find the session, the
// status or m_connector changed, since other work can run meanwhile.
bool idle(const SyncStatus& status) {
    return isSyncIdle(status);
}
bool settled(const SyncStatus& status) {
    return isSyncSettled(status);
}

QString firstError(const SyncStatus& status) {
    return status.downloadError.value_or(status.uploadError.value_or(QString()));
}

} // namespace

QCoro::Task<> AccountPowerSyncService::connectIfNeeded(QString reason, bool force) {
    if (!isSyncEnabled())
        co_return;
    const SyncStatus status = currentStatus();
    const bool busyConnection = !isSyncIdle(status);
    const bool error = hasSyncError(status);
    if ((status.connected || busyConnection) && !error && !force)
        co_return;
    // Connecting at once would cut off a transfer under way; the deferred path gives it up to
    // idleBound (30 s) to finish.
    if (busyConnection)
        co_await deferredReconnect(reason);
    else
        co_await connectSync(reason, force || error);
}

QCoro::Task<> AccountPowerSyncService::connectSync(QString reason, bool restart) {
    if (isBusy())
        co_return;
    if (!isSyncEnabled()) {
        m_log.info(u"Skipping PowerSync connect: "_s +
                   Diagnostics{{u"reason"_s, reason},
                               {u"configured"_s, m_backend.isBackendConfigured()},
                               {u"signedIn"_s, m_backend.hasSession()},
                               {u"syncAllowed"_s, m_syncAllowed}}
                       .toString());
        co_return;
    }
    const std::optional<Session> session = co_await m_backend.ensureFreshSession(false, true);
    if (!session)
        co_return;
    ensureConnector();
    // Read only now: the session check above can suspend, and a status taken before it could be
    // out of date.
    const SyncStatus status = currentStatus();
    const bool active = isSyncActive(status);
    if (active && !hasSyncError(status) && !restart)
        co_return;
    if (active) {
        m_log.info(u"Restarting PowerSync connection: "_s + Diagnostics{{u"reason"_s, reason}}.toString());
        co_await m_database->disconnect();
    }
    m_connector->forgetBackendVersion();
    // The database gets a shared reference of its own, so a reset of m_connector during the wait
    // does not destroy the connector in use.
    std::shared_ptr<SyncConnector> connector = m_connector;
    co_await m_database->connectToService(std::move(connector), m_connectOptions);
}

void AccountPowerSyncService::ensureConnector() {
    // One connector serves until it is reset, which also keeps the signals below from being
    // connected twice. The endpoint is read once, when the connector is made.
    if (m_connector)
        return;
    const QString endpoint = m_backend.client() ? m_backend.client()->settings().syncEndpoint : QString();
    m_connector = std::make_shared<PowerSyncSupabase>(
        m_backend, [this] { return isSyncEnabled(); }, *m_uploads, endpoint);
    connect(m_connector.get(), &PowerSyncSupabase::changeRefused, this,
            &AccountPowerSyncService::changeRefused);
    connect(m_connector.get(), &PowerSyncSupabase::serverNeedsUpdate, this,
            &AccountPowerSyncService::serverNeedsUpdate);
    connect(m_connector.get(), &PowerSyncSupabase::changeYielded, this,
            &AccountPowerSyncService::changeYielded);
}

QCoro::Task<> AccountPowerSyncService::connectIfPossible() {
    const QString reason = u"connect if possible"_s;
    co_await connectSync(reason, false);
}

QCoro::Task<> AccountPowerSyncService::deferredReconnect(QString reason) {
    // A caller that finds a run pending starts none of its own: its reason goes unused, and it
    // returns or throws as that run did.
    if (m_reconnectPending) {
        co_await qCoro(this, &AccountPowerSyncService::deferredReconnectEnded);
        if (m_reconnectError)
            std::rethrow_exception(m_reconnectError);
        co_return;
    }
    m_reconnectPending = true;
    m_reconnectError = nullptr;
    try {
        const bool becameIdle = co_await waitUntilSyncIdle();
        if (becameIdle)
            co_await connectSync(reason, true);
        else
            m_log.info(u"Skipped deferred PowerSync reconnect because sync stayed busy: "_s +
                       Diagnostics{{u"reason"_s, reason}}.toString());
    } catch (...) {
        // Kept instead of thrown at once, so that the flag is cleared and the signal emitted on
        // failure too; otherwise later callers would wait without end.
        m_reconnectError = std::current_exception();
    }
    // Cleared before the signal, so that a waiter resumed by it can start a new run if it calls
    // again.
    m_reconnectPending = false;
    Q_EMIT deferredReconnectEnded();
    if (m_reconnectError)
        std::rethrow_exception(m_reconnectError);
}

QCoro::Task<std::optional<SyncStatus>>
AccountPowerSyncService::waitForStatus(std::function<bool(const SyncStatus&)> accept,
                                       std::chrono::milliseconds bound) {
    const std::optional<SyncStatus> reached = co_await SyncStatusWait(*m_database, std::move(accept), bound);
    co_return reached;
}

QCoro::Task<bool> AccountPowerSyncService::waitUntilSyncIdle() {
    if (isSyncIdle(currentStatus()))
        co_return true;
    const std::optional<SyncStatus> reached = co_await waitForStatus(idle, idleBound);
    co_return reached.has_value();
}

QCoro::Task<bool> AccountPowerSyncService::manualSync() {
    if (!isSyncEnabled())
        co_return false;
    const QString reason = u"manual sync"_s;
    // connectSync may return without connecting, for instance while staging holds busy; the result
    // then comes from whatever status the database has.
    co_await connectSync(reason, true);
    const bool result = co_await waitForSyncResult();
    co_return result;
}

QCoro::Task<bool> AccountPowerSyncService::waitForSyncResult() {
    const SyncStatus now = currentStatus();
    if (isSyncSettled(now))
        co_return !hasSyncError(now);
    const std::optional<SyncStatus> reached = co_await waitForStatus(settled, resultBound);
    if (!reached) {
        m_log.info(u"Timed out waiting for sync connection to become idle after reconnect"_s);
        co_return false;
    }
    if (hasSyncError(*reached)) {
        m_log.warning(u"Sync completed with an error"_s, firstError(*reached));
        co_return false;
    }
    // After a wait, settled without an error is not enough: a status with connected false still
    // gives false.
    co_return reached->connected&& isSyncIdle(*reached);
}

QCoro::Task<> AccountPowerSyncService::clearSyncedCache(QString reason) {
    std::optional<UploadQueueStats> stats;
    // The counts serve only the log line, so a failure to read them does not stop the clear.
    try {
        stats = co_await m_database->uploadQueueStats();
    } catch (const std::exception& e) {
        m_log.warning(u"Failed to inspect PowerSync upload queue before cache clear"_s, errorText(e));
    }
    Diagnostics diagnostics{{u"reason"_s, reason}};
    if (stats) {
        diagnostics.add(u"pendingCrud"_s, stats->count);
        diagnostics.add(u"pendingCrudBytes"_s, stats->size);
    }
    m_log.info(u"Clearing PowerSync synced cache: "_s + diagnostics.toString());
    co_await m_database->disconnectAndClear();
    // The next connectSync that gets as far as ensureConnector builds a new one.
    m_connector.reset();
    publishSyncEnabled();
}

QCoro::Task<> AccountPowerSyncService::clearSyncedCacheUnlessSyncing() {
    const QString reason = u"delete local data"_s;
    if (isSyncEnabled()) {
        m_log.info(u"Skipped clearing synced cache because sync is enabled: "_s +
                   Diagnostics{{u"reason"_s, reason}}.toString());
        co_return;
    }
    co_await clearSyncedCache(reason);
}

// Leaves the rows and queued changes in place, unlike clearSyncedCache; handleSignedOut takes this
// way when staging failed, because no copy of them exists then.
QCoro::Task<> AccountPowerSyncService::stopSync() {
    co_await m_database->disconnect();
    m_connector.reset();
}

} // namespace lw
