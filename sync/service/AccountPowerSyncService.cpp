// SPDX-License-Identifier: MIT
// Creation, the enabled decision, the session's events and the observers.
#include "sync/service/AccountPowerSyncService.h"

#include "db/SyncDatabase.h"
#include "engine/DetachedTask.h"
#include "engine/Errors.h"
#include "engine/log/Diagnostics.h"
#include "sync/backend/BackendAccess.h"
#include "sync/backend/BackendSettings.h"
#include "sync/service/AccountSwitch.h"
#include "sync/service/PowerSyncSupabase.h"
#include "sync/service/SyncPreferences.h"
#include "sync/service/UploadBackend.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QNetworkInformation>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Per synced table with a user_id: whether it holds a row of the user (`?`).
QStringList accountRowQueries(const SyncSchema& schema) {
    QStringList queries;
    for (const SyncTable& table : schema.tables) {
        if (!table.localOnly && table.column(u"user_id"_s))
            queries.append(u"SELECT 1 FROM %1 WHERE user_id = ? LIMIT 1"_s.arg(table.name));
    }
    return queries;
}

} // namespace

AccountPowerSyncService::AccountPowerSyncService(std::unique_ptr<SyncDatabase> database,
                                                 SyncPreferences& preferences, BackendAccess& backend,
                                                 std::unique_ptr<UploadBackend> uploads, QObject* parent)
    : PowerSyncService(parent), m_database(std::move(database)), m_preferences(preferences),
      m_backend(backend), m_uploads(std::move(uploads)),
      m_directSwitch(std::make_unique<DirectAccountSwitch>(*this)), m_accountSwitch(m_directSwitch.get()),
      m_log(u"PowerSyncService"_s), m_authLock(this) {}

AccountPowerSyncService::~AccountPowerSyncService() = default;

QCoro::Task<std::unique_ptr<AccountPowerSyncService>>
AccountPowerSyncService::create(QString path, SyncSchema schema, SyncDatabaseOptions options,
                                SyncPreferences& preferences, BackendAccess& backend,
                                std::function<void(AccountPowerSyncService&)> beforeListening) {
    auto database = std::make_unique<SyncDatabase>(path, std::move(schema), std::move(options));
    co_await database->open();
    auto service = std::make_unique<AccountPowerSyncService>(std::move(database), preferences, backend,
                                                             std::make_unique<BackendClientUploads>(backend));
    co_await service->attachSyncServiceObservers();
    if (beforeListening)
        beforeListening(*service);
    if (backend.isBackendInitialised()) {
        const QString endpoint = backend.client()->settings().syncEndpoint;
        // Sync stays off with this address: every connection attempt fails on it before
        // anything is sent, and the sync status shows that failure.
        if (!isAcceptedEndpoint(QUrl(endpoint)))
            service->m_log.severe(u"Sync endpoint refused; sync will not connect"_s,
                                  PowerSyncSupabase::refusedEndpointText(endpoint));
        co_await service->listenToAuth();
    }
    co_return service;
}

bool AccountPowerSyncService::isSyncEnabled() const {
    return m_backend.isBackendConfigured() && m_backend.hasSession() && m_syncAllowed;
}

const SyncStatus& AccountPowerSyncService::currentStatus() const {
    return m_database->status();
}

void AccountPowerSyncService::setAccountSwitch(AccountSwitch* accountSwitch) {
    m_accountSwitch = accountSwitch ? accountSwitch : m_directSwitch.get();
}

QCoro::Task<> AccountPowerSyncService::disconnectSyncDatabase() {
    co_await m_database->disconnect();
}

void AccountPowerSyncService::setPendingLocalImport(bool pending) {
    if (pending == m_pendingLocalImport)
        return;
    m_pendingLocalImport = pending;
    QMetaObject::invokeMethod(
        this, [this, pending] { Q_EMIT pendingLocalImportChanged(pending); }, Qt::QueuedConnection);
}

void AccountPowerSyncService::setMergedIds(QSet<QString> categoryIds, QSet<QString> promptIds) {
    m_mergedCategoryIds = std::move(categoryIds);
    m_mergedPromptIds = std::move(promptIds);
}

void AccountPowerSyncService::dropConnector() {
    m_connector.reset();
}

// The listeners hear of a change later in the event loop, never inside the code that
// made it.
void AccountPowerSyncService::tellSignedIn(bool value) {
    QMetaObject::invokeMethod(
        this, [this, value] { Q_EMIT signedIn(value); }, Qt::QueuedConnection);
}

void AccountPowerSyncService::tellSyncEnabled(bool value) {
    QMetaObject::invokeMethod(
        this, [this, value] { Q_EMIT syncEnabled(value); }, Qt::QueuedConnection);
}

void AccountPowerSyncService::publishSyncEnabled() {
    const bool enabled = isSyncEnabled();
    if (enabled == m_lastPublishedEnabled)
        return;
    m_lastPublishedEnabled = enabled;
    // The network's state matters only while an account syncs: a signed-out start does
    // not load the network-information back-end.
    if (enabled)
        watchConnectivity();
    m_log.info(u"Sync enabled changed: "_s + Diagnostics{{u"enabled"_s, enabled},
                                                         {u"signedIn"_s, m_backend.hasSession()},
                                                         {u"syncAllowed"_s, m_syncAllowed}}
                                                 .toString());
    tellSyncEnabled(enabled);
}

QCoro::Task<> AccountPowerSyncService::listenToAuth() {
    m_backend.startupSanityLog(u"powersync.listenToAuth"_s);
    try {
        co_await m_backend.ensureFreshSession(false, true);
    } catch (const std::exception& e) {
        // The backend cannot be reached: the user stays signed in and sync retries.
        m_log.warning(u"Session check at start-up failed"_s, errorText(e));
    }
    if (m_backend.hasSession()) {
        co_await handleSignedIn(u"initial session"_s);
        tellSignedIn(true);
    } else {
        // A stored session refused while the backend started was signed out before
        // anyone listened: what that account left here (its rows, its unsent changes)
        // is staged now, as at any other sign-out.
        const bool leftBehind = co_await holdsSyncedData(m_preferences.getOrCreateActiveUserId());
        if (leftBehind)
            co_await handleSignedOut();
        else
            tellSignedIn(false);
    }
    publishSyncEnabled();
    subscribeToAuth();
}

QCoro::Task<bool> AccountPowerSyncService::holdsSyncedData(QString userId) {
    if (userId.isEmpty() || userId == m_preferences.getOrCreateDeviceId())
        co_return false;
    const UploadQueueStats queue = co_await m_database->uploadQueueStats();
    if (queue.count > 0)
        co_return true;
    const QStringList queries = accountRowQueries(m_database->schema());
    QVariantList params;
    params.append(userId);
    for (const QString& sql : queries) {
        const QueryResult rows = co_await m_database->getAll(sql, params);
        if (!rows.rows.isEmpty())
            co_return true;
    }
    co_return false;
}

void AccountPowerSyncService::subscribeToAuth() {
    if (m_authSubscribed || !m_backend.client())
        return;
    m_authSubscribed = true;
    connect(m_backend.client(), &BackendClient::authEvent, this,
            [this](BackendClient::AuthEvent event) { onAuthStateChange(event); });
}

QCoro::Task<> AccountPowerSyncService::onAuthStateChange(BackendClient::AuthEvent event) {
    // One event at a time: a handler that waits (a staging copy, the cache clear) must
    // not let the next one change the flags and the tables under it.
    co_await m_authLock.acquire();
    AsyncLockGuard guard(m_authLock);
    try {
        switch (event) {
        case BackendClient::AuthEvent::SignedIn:
            co_await handleSignedIn(u"auth event"_s);
            tellSignedIn(true);
            publishSyncEnabled();
            break;
        case BackendClient::AuthEvent::SignedOut:
            co_await handleSignedOut();
            break;
        case BackendClient::AuthEvent::TokenRefreshed:
            if (!isSyncEnabled())
                break;
            if (m_connector) {
                // The refreshed session as it is (a forced refresh here would announce
                // another refresh, and so on); the reconnect once the connection is
                // idle then streams with it.
                std::shared_ptr<PowerSyncSupabase> connector = m_connector;
                co_await connector->fetchCredentials();
            }
            co_await deferredReconnect(u"token refreshed"_s);
            break;
        }
    } catch (const std::exception& e) {
        m_log.warning(u"Handling an authentication event failed"_s, errorText(e));
    }
}

QCoro::Task<bool> AccountPowerSyncService::snapshotLeavingAccount(QString userId, QString failureText) {
    beginBusy();
    bool staged = true;
    try {
        co_await m_accountSwitch->snapshotToLocalStaging(userId);
    } catch (const std::exception& e) {
        m_log.warning(failureText + userId, errorText(e));
        staged = false;
    }
    endBusy();
    co_return staged;
}

QCoro::Task<> AccountPowerSyncService::handleSignedIn(QString reason) {
    const std::optional<QString> current = m_backend.currentUserId();
    if (!current || current->isEmpty())
        co_return;
    const QString user = *current;
    const QString last = m_preferences.readString(QString::fromLatin1(SyncPreferences::lastSignedInUserIdKey))
                             .value_or(QString());
    if (!last.isEmpty() && last != user) {
        const QString active = m_preferences.getOrCreateActiveUserId();
        // Also when sync never started in this run: the rows and queued changes of the
        // previous account are still here and would go with the cache.
        bool leaving = m_syncAllowed;
        if (!leaving)
            leaving = co_await holdsSyncedData(active);
        bool staged = true;
        if (leaving && !m_pendingLocalImport && !active.isEmpty() &&
            active != m_preferences.getOrCreateDeviceId()) {
            staged = co_await snapshotLeavingAccount(
                active, u"Failed to snapshot local data before auth user switch from "_s);
        } else if (m_pendingLocalImport) {
            m_log.info(u"Preserving pending local import during auth user switch: "_s +
                       Diagnostics{{u"fromUserId"_s, last}, {u"toUserId"_s, user}}.toString());
        }
        m_syncAllowed = false;
        publishSyncEnabled();
        // Without a copy of the previous account's rows its synced rows and queued
        // changes are all that is left of them: they stay until a retry has staged
        // them (sync for the new account waits for that).
        if (staged) {
            co_await m_accountSwitch->clearPendingUploads(last, user);
            co_await clearSyncedCache(u"auth user switch"_s);
        }
    }
    co_await m_preferences.writeString(QString::fromLatin1(SyncPreferences::activeUserIdKey), user);
    m_log.info(u"Auth signed in: "_s +
               Diagnostics{{u"reason"_s, reason}, {u"userId"_s, user}, {u"syncAllowed"_s, m_syncAllowed}}
                   .toString());
}

QCoro::Task<> AccountPowerSyncService::handleSignedOut() {
    const bool wasAllowed = m_syncAllowed;
    const bool pending = m_pendingLocalImport;
    const QString active = m_preferences.getOrCreateActiveUserId();
    bool leaving = wasAllowed;
    if (!leaving)
        leaving = co_await holdsSyncedData(active);
    m_syncAllowed = false;
    publishSyncEnabled();
    bool staged = true;
    if (leaving && !pending && !active.isEmpty() && active != m_preferences.getOrCreateDeviceId()) {
        staged = co_await snapshotLeavingAccount(active, u"Failed to snapshot local data for "_s);
    } else if (pending) {
        m_log.info(u"Preserving pending local import on sign out without replacing local staging: "_s +
                   Diagnostics{{u"previousUserId"_s, active}, {u"wasSyncAllowed"_s, wasAllowed}}.toString());
    }
    setPendingLocalImport(false);
    tellSignedIn(false);
    publishSyncEnabled();
    if (staged)
        co_await clearSyncedCache(u"signed out"_s);
    else
        co_await stopSync();
    m_log.info(u"Auth signed out: "_s +
               Diagnostics{{u"previousUserId"_s, active}, {u"wasSyncAllowed"_s, wasAllowed}}.toString());
}

QCoro::Task<> AccountPowerSyncService::attachSyncServiceObservers() {
    // The life cycle reaches the service through onAppLifecycleChange, wired by the
    // application (its window's activation).
    m_lifecycleObserverAdded = true;
    if (isSyncEnabled())
        watchConnectivity();
    co_return;
}

void AccountPowerSyncService::onAppLifecycleChange(bool resumed) {
    if (resumed)
        runDetached(connectIfNeeded(u"app resumed"_s), m_log, u"Reconnect after resume failed"_s);
}

void AccountPowerSyncService::watchConnectivity() {
    if (m_connectivityWatched)
        return;
    m_connectivityWatched = true;
    // Without a network-information backend the service counts as online.
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!info)
        return;
    const auto reachable = [](QNetworkInformation::Reachability r) {
        return r != QNetworkInformation::Reachability::Disconnected;
    };
    m_online = reachable(info->reachability());
    connect(info, &QNetworkInformation::reachabilityChanged, this,
            [this, reachable](QNetworkInformation::Reachability r) { onConnectivityChanged(reachable(r)); });
}

void AccountPowerSyncService::onConnectivityChanged(bool online) {
    const bool cameBack = online && !m_online;
    m_online = online;
    if (cameBack)
        runDetached(connectIfPossible(), m_log, u"Reconnect after the network came back failed"_s);
}

} // namespace lw
