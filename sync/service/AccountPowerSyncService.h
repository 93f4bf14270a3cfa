// SPDX-License-Identifier: MIT
#pragma once

#include "data/PowerSyncService.h"
#include "db/AsyncLock.h"
#include "db/SyncConnector.h"
#include "db/SyncDatabaseOptions.h"
#include "db/SyncSchema.h"
#include "db/SyncStatus.h"
#include "engine/log/Logger.h"
#include "sync/backend/BackendClient.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace lw {

class AccountSwitch;
class BackendAccess;
class PowerSyncSupabase;
class SyncPreferences;
class UploadBackend;

// The sync service of the process: owns the sync database, follows the backend
// session's events, decides whether the signed-in account syncs (backend configured,
// a session, and sync allowed for it by the status holder) and starts, restarts and
// clears the sync client's connection. Without backend settings nobody can sign in and
// sync is never enabled. Logs as "PowerSyncService".
//
// Everything runs on the UI thread and interleaves only where it waits. Authentication
// events are handled one after another; staging work holds `busy` (counted), during
// which no connection is started.
class AccountPowerSyncService final : public PowerSyncService {
    Q_OBJECT

  public:
    static constexpr std::chrono::milliseconds idleBound{30000};
    static constexpr std::chrono::milliseconds resultBound{15000};

    // `backend`: the backend session whose account syncs; it outlives the service.
    AccountPowerSyncService(std::unique_ptr<SyncDatabase> database, SyncPreferences& preferences,
                            BackendAccess& backend, std::unique_ptr<UploadBackend> uploads,
                            QObject* parent = nullptr);
    ~AccountPowerSyncService() override;

    // Opens the sync database on `path` with `schema`, registers the observers, runs
    // `beforeListening` (where the application sets its account switch: the stored
    // session's handling may already stage an account's rows) and, when a backend is
    // configured, handles the stored session and follows the authentication events.
    // `backend` must have been initialised first.
    static QCoro::Task<std::unique_ptr<AccountPowerSyncService>>
    create(QString path, SyncSchema schema, SyncDatabaseOptions options, SyncPreferences& preferences,
           BackendAccess& backend, std::function<void(AccountPowerSyncService&)> beforeListening = {});

    // PowerSyncService
    [[nodiscard]] bool isSyncEnabled() const override;
    [[nodiscard]] QSet<QString> mergedCategoryIds() const override { return m_mergedCategoryIds; }
    [[nodiscard]] QSet<QString> mergedPromptIds() const override { return m_mergedPromptIds; }
    [[nodiscard]] SyncDatabase& syncDatabase() const override { return *m_database; }
    QCoro::Task<> disconnectSyncDatabase() override;

    [[nodiscard]] SyncPreferences& preferences() const { return m_preferences; }
    // The backend session the service follows.
    [[nodiscard]] BackendAccess& backend() const { return m_backend; }
    [[nodiscard]] const SyncStatus& currentStatus() const;
    // The staging steps of an account change; the service's own direct switch until one
    // is given. Not owned.
    void setAccountSwitch(AccountSwitch* accountSwitch);
    [[nodiscard]] AccountSwitch& accountSwitch() const { return *m_accountSwitch; }
    void setConnectOptions(SyncConnectOptions options) { m_connectOptions = options; }

    // --- session and observers ---
    void publishSyncEnabled();
    QCoro::Task<> listenToAuth();
    QCoro::Task<> onAuthStateChange(BackendClient::AuthEvent event);
    QCoro::Task<> handleSignedIn(QString reason);
    QCoro::Task<> handleSignedOut();
    QCoro::Task<> attachSyncServiceObservers();
    // The application came to the foreground (resumed) or left it.
    void onAppLifecycleChange(bool resumed);
    // A change of the network: online or not.
    void onConnectivityChanged(bool online);
    [[nodiscard]] bool isOnline() const { return m_online; }

    // --- connection control ---
    QCoro::Task<> connectIfNeeded(QString reason, bool force = false);
    QCoro::Task<> connectSync(QString reason, bool restart = false);
    QCoro::Task<> connectIfPossible();
    // All callers before the first has finished share its outcome.
    QCoro::Task<> deferredReconnect(QString reason);
    QCoro::Task<bool> waitUntilSyncIdle();
    // Restarts the connection and waits for its outcome: true when it became connected
    // and idle without error.
    QCoro::Task<bool> manualSync();
    QCoro::Task<bool> waitForSyncResult();
    QCoro::Task<> clearSyncedCache(QString reason);
    QCoro::Task<> clearSyncedCacheUnlessSyncing();
    // Disconnects and drops the connector (sync stopped for the session).
    QCoro::Task<> stopSync();

    // --- state shared with the status holder and the staging steps ---
    [[nodiscard]] bool syncAllowed() const { return m_syncAllowed; }
    void setSyncAllowed(bool allowed) { m_syncAllowed = allowed; }
    [[nodiscard]] bool isBusy() const { return m_busy > 0; }
    void beginBusy() { ++m_busy; }
    void endBusy() { m_busy = std::max(0, m_busy - 1); }
    [[nodiscard]] bool pendingLocalImport() const { return m_pendingLocalImport; }
    void setPendingLocalImport(bool pending);
    void setMergedIds(QSet<QString> categoryIds, QSet<QString> promptIds);
    [[nodiscard]] PowerSyncSupabase* connector() const { return m_connector.get(); }
    void dropConnector();

  Q_SIGNALS:
    void pendingLocalImportChanged(bool pending);
    // The backend refused a change for good and it was undone here; `name` is the title
    // of the prompt (or the name of the category) it changed (see PowerSyncSupabase).
    void changeRefused(const QString& name);
    // Changes wait in the queue because the account's backend needs its update (once per
    // connection; see PowerSyncSupabase).
    void serverNeedsUpdate();
    // A change of this device yielded to a later one of another device, which the
    // account kept (see PowerSyncSupabase::changeYielded).
    void changeYielded(const QString& name);
    // The shared deferred reconnect has finished (see deferredReconnect).
    void deferredReconnectEnded();

  private:
    void tellSignedIn(bool signedIn);
    void tellSyncEnabled(bool enabled);
    // Whether the synced tables still hold rows of the account or changes wait in the
    // upload queue (the device user's own rows never count).
    QCoro::Task<bool> holdsSyncedData(QString userId);
    // False when the staging failed (logged).
    QCoro::Task<bool> snapshotLeavingAccount(QString userId, QString failureText);
    QCoro::Task<std::optional<SyncStatus>> waitForStatus(std::function<bool(const SyncStatus&)> accept,
                                                         std::chrono::milliseconds bound);
    void watchConnectivity();
    void subscribeToAuth();
    void ensureConnector();

    std::unique_ptr<SyncDatabase> m_database;
    SyncPreferences& m_preferences;
    BackendAccess& m_backend;
    std::unique_ptr<UploadBackend> m_uploads;
    std::unique_ptr<AccountSwitch> m_directSwitch;
    AccountSwitch* m_accountSwitch = nullptr;
    Logger m_log;
    AsyncLock m_authLock;
    std::shared_ptr<PowerSyncSupabase> m_connector;
    SyncConnectOptions m_connectOptions;
    bool m_reconnectPending = false;
    std::exception_ptr m_reconnectError;
    bool m_lifecycleObserverAdded = false;
    bool m_connectivityWatched = false;
    bool m_online = true;
    int m_busy = 0;
    bool m_syncAllowed = false;
    bool m_lastPublishedEnabled = false;
    bool m_pendingLocalImport = false;
    bool m_authSubscribed = false;
    QSet<QString> m_mergedCategoryIds;
    QSet<QString> m_mergedPromptIds;
};

} // namespace lw
