// SPDX-License-Identifier: MIT
#pragma once

#include "db/AsyncLock.h"
#include "engine/log/Logger.h"
#include "sync/service/SyncState.h"

#include <QCoro/QCoroTask>
#include <QObject>

namespace lw {

class AccountPowerSyncService;

// The holder of the sync state that pages watch. It also decides when sync starts: when
// it is built and at each signed-in change it runs one refresh (one after another) that
// enables sync for the signed-in account and connects, or stops sync when no session is
// left. Every change of any field publishes a new state, equal or not. Logs as
// "SyncProvider".
class SyncProvider final : public QObject {
    Q_OBJECT

  public:
    // Schedules the first refresh; it runs from the event loop.
    explicit SyncProvider(AccountPowerSyncService& service, QObject* parent = nullptr);

    [[nodiscard]] const SyncState& state() const { return m_state; }
    [[nodiscard]] AccountPowerSyncService& service() const { return m_service; }

    void scheduleSyncRefresh();
    // The refreshes scheduled so far have ended.
    QCoro::Task<> refreshesDone();
    // Restarts the connection and waits: true when sync became idle without error.
    QCoro::Task<bool> syncNow();
    // Clears the local copy of the synced tables, unless sync is enabled.
    QCoro::Task<> clearLocalSyncedCache();

  Q_SIGNALS:
    void stateChanged(const lw::SyncState& state);

  private:
    QCoro::Task<> runRefresh();
    QCoro::Task<> refreshSyncState();
    void replaceState(const SyncState& state);
    [[nodiscard]] SyncState readState() const;

    AccountPowerSyncService& m_service;
    Logger m_log;
    AsyncLock m_chain;
    SyncState m_state;
};

} // namespace lw
