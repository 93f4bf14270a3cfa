// SPDX-License-Identifier: MIT
#pragma once

#include "engine/log/Logger.h"
#include "sync/staging/LocalStagingSnapshot.h"
#include "sync/staging/StagingSnapshotStore.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace lw {

class SqlExecutor;
class SyncDatabase;
class SyncTransaction;

// How many rows a user has staged.
struct StagingCounts {
    QString stagedUserId;
    qint64 stagedPrompts = 0;
    qint64 stagedCategories = 0;

    void addTo(Diagnostics& log) const;
};

// Keeps an account's rows usable on the device after the account left: copies its
// synced rows into the local-only tables under the device id and remembers, per row,
// what it copied, so that a later sign-in can tell what changed while signed out.
// Changes still waiting in the upload queue count as changed (and queued deletes as
// deleted) so that they are merged back instead of discarded with an unchanged
// snapshot.
class LocalStaging {
  public:
    LocalStaging(SyncDatabase& database, StagingSnapshotStore& store, Logger log);

    [[nodiscard]] SyncDatabase& database() { return m_database; }
    [[nodiscard]] StagingSnapshotStore& store() { return m_store; }
    [[nodiscard]] const Logger& log() const { return m_log; }
    [[nodiscard]] QString deviceId() { return m_store.preferences().getOrCreateDeviceId(); }

    // Replaces the device user's staging by the account's synced rows (trashed ones
    // included) in one transaction, then stores the snapshot (or clears it when the
    // account had no rows). Errors reach the caller; a failed transaction changes
    // nothing, not even the preferences.
    QCoro::Task<> snapshotToLocalStaging(QString userId);

    QCoro::Task<LocalStagingSnapshot> readStagingSnapshot(SqlExecutor& executor, QString userId);
    // None when no snapshot is stored.
    QCoro::Task<std::optional<StoredStagingSnapshot>> loadStoredStagingSnapshot(QString userId);
    QCoro::Task<bool> hasLocalStaging(QString userId);
    QCoro::Task<StagingCounts> countLocalStaging(SqlExecutor& executor, QString userId);
    QCoro::Task<> deleteLocalStagingRows(SqlExecutor& executor, QString userId);
    QCoro::Task<> discardUnchangedSnapshot(QString stagingUserId, StoredStagingSnapshot stored,
                                           QString toUserId);

  private:
    // Transaction bodies are made outside the coroutines (see SqlExecutor.h).
    std::function<QCoro::Task<LocalStagingSnapshot>(SyncTransaction&)> copyBody(QString deviceId,
                                                                                QString userId);
    std::function<QCoro::Task<>(SyncTransaction&)> discardBody(QString stagingUserId, QString fromUserId,
                                                               QString toUserId);
    QCoro::Task<LocalStagingSnapshot> copySyncedRowsToStaging(SyncTransaction& tx, QString deviceId,
                                                              QString userId);
    QCoro::Task<> markUnsentChanges(SqlExecutor& executor, LocalStagingSnapshot& snapshot);
    QCoro::Task<> discardRows(SyncTransaction& tx, QString stagingUserId, QString fromUserId,
                              QString toUserId);

    SyncDatabase& m_database;
    StagingSnapshotStore& m_store;
    Logger m_log;
};

} // namespace lw
