// SPDX-License-Identifier: MIT
#include "sync/service/SyncProvider.h"

#include "db/SyncDatabase.h"
#include "engine/Errors.h"
#include "sync/backend/BackendAccess.h"
#include "sync/service/AccountPowerSyncService.h"
#include "sync/service/AccountSwitch.h"

using namespace Qt::Literals::StringLiterals;

namespace lw {

// Keeps one SyncState in step with the service and decides when sync is enabled, connected or
// stopped. The service's signals each copy the held state, change the fields they know and publish
// the copy; a signed-in change also queues a refresh. Refreshes pass one at a time through
// m_chain, and one that succeeds ends by rereading the whole state, which replaces provisional
// values such as enabled being false right after a sign-in. The constructor assigns m_state
// without emitting, as nobody can be connected to the new object yet.
SyncProvider::SyncProvider(AccountPowerSyncService& service, QObject* parent)
    : QObject(parent), m_service(service), m_log(u"SyncProvider"_s), m_chain(this) {
    qRegisterMetaType<lw::SyncState>();
    scheduleSyncRefresh();
    connect(&service.syncDatabase(), &SyncDatabase::statusChanged, this, [this](const SyncStatus& status) {
        SyncState next = m_state;
        next.status = status;
        replaceState(next);
    });
    connect(&service, &PowerSyncService::signedIn, this, [this](bool signedIn) {
        scheduleSyncRefresh();
        SyncState next = m_state;
        next.enabled = false;
        next.signedIn = signedIn;
        replaceState(next);
    });
    connect(&service, &PowerSyncService::syncEnabled, this, [this](bool enabled) {
        SyncState next = m_state;
        next.enabled = enabled;
        next.signedIn = m_service.backend().hasSession();
        next.status = m_service.currentStatus();
        replaceState(next);
    });
    m_state = readState();
}

SyncState SyncProvider::readState() const {
    SyncState state;
    state.enabled = m_service.isSyncEnabled();
    state.configured = m_service.backend().isBackendConfigured();
    state.signedIn = m_service.backend().hasSession();
    state.status = m_service.currentStatus();
    return state;
}

// Stores before emitting, so a slot that calls state() already reads the new value.
void SyncProvider::replaceState(const SyncState& state) {
    m_state = state;
    Q_EMIT stateChanged(m_state);
}

// The returned task is dropped and keeps running by itself; runRefresh therefore catches errors
// itself, since no caller awaits them.
void SyncProvider::scheduleSyncRefresh() {
    runRefresh();
}

QCoro::Task<> SyncProvider::runRefresh() {
    // The lock hands over in arrival order: a refresh starts only after every earlier
    // one has ended, and a failed one does not stop those after it.
    co_await m_chain.acquire();
    AsyncLockGuard guard(m_chain);
    try {
        co_await refreshSyncState();
    } catch (const std::exception& e) {
        // The failed refresh skipped its closing replaceState, so the state stays as the last
        // signal left it.
        m_log.warning(u"Sync state refresh failed"_s, errorText(e));
    }
}

// Queues behind the refreshes already waiting and lets go at once, so the later ones can proceed.
// A refresh scheduled after this call is not waited for.
QCoro::Task<> SyncProvider::refreshesDone() {
    co_await m_chain.acquire();
    m_chain.release();
}

QCoro::Task<> SyncProvider::refreshSyncState() {
    if (m_service.backend().hasSession()) {
        bool enabled = true;
        if (!m_service.syncAllowed()) {
            enabled = co_await m_service.accountSwitch().enableSyncForUser();
            if (enabled)
                m_service.setSyncAllowed(true);
            m_service.publishSyncEnabled();
        }
        if (enabled)
            co_await m_service.connectIfPossible();
    } else if (m_service.syncAllowed()) {
        // The session went away before the sign-out handling cleared the flag.
        m_service.setSyncAllowed(false);
        // The flag is already down while stopSync is awaited, so code that runs meanwhile finds
        // syncAllowed false.
        m_service.publishSyncEnabled();
        co_await m_service.stopSync();
    }
    replaceState(readState());
}

QCoro::Task<bool> SyncProvider::syncNow() {
    const bool synced = co_await m_service.manualSync();
    co_return synced;
}

QCoro::Task<> SyncProvider::clearLocalSyncedCache() {
    co_await m_service.clearSyncedCacheUnlessSyncing();
}

} // namespace lw
