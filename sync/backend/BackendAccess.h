// SPDX-License-Identifier: MIT
#pragma once

#include "sync/backend/BackendClient.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

namespace lw {

// The process's access to the backend: its client, the signed-in session and whether that
// session may be used for a server call (refreshing it when it has expired, and on
// request signing out when it cannot be refreshed), the headers of function calls, the
// two server-side deletions and the masked start-up diagnostics. The start-up sequence
// builds one and hands it to whatever needs the backend; a test builds one per simulated
// device. Logs as "SupabaseService"; never a token, the publishable key or an address.
class BackendAccess {
  public:
    // `settings`: the addresses and key the client will use (the build's, else a test's).
    explicit BackendAccess(BackendSettings settings = BackendSettings::fromBuild());
    ~BackendAccess();
    BackendAccess(const BackendAccess&) = delete;
    BackendAccess& operator=(const BackendAccess&) = delete;

    // Once: creates the client with the settings and the keyring session store and
    // restores the session. The check of a restored session with the server, its refresh
    // when it expired and the diagnostics follow beside the start
    // (restoredSessionJudged()). Does nothing without backend settings.
    QCoro::Task<> initialiseBackend();
    // With these settings instead, and `clock`: the device's clocks (a test's own per
    // simulated device).
    QCoro::Task<> initialiseBackend(BackendSettings settings, std::unique_ptr<SessionStore> store,
                                    SessionClock clock = {});

    [[nodiscard]] bool isBackendConfigured() const;
    [[nodiscard]] bool isBackendInitialised() const;
    [[nodiscard]] bool hasSession() const;
    [[nodiscard]] std::optional<BackendUser> currentUser() const;
    [[nodiscard]] std::optional<QString> currentUserId() const;
    // The client, once initialised; nullptr before.
    [[nodiscard]] BackendClient* client() const;

    QCoro::Task<std::optional<Session>> ensureFreshSession(bool forceRefresh, bool signOutOnFailure);
    QCoro::Task<> requireSession();
    QCoro::Task<> forceRefreshSession();
    [[nodiscard]] QMap<QString, QString> authHeaders() const;
    QCoro::Task<> deleteUserDataRpc();
    QCoro::Task<> deleteAccountFunction();
    void startupSanityLog(const QString& stage) const;
    // Completes once the start has judged the restored session (at once without one).
    QCoro::Task<> restoredSessionJudged();

    // Signs this device's session out when the backend is initialised.
    QCoro::Task<> signOut();

  private:
    QCoro::Task<> judgeRestoredSession(BackendClient* backend);

    BackendSettings m_settings;
    std::unique_ptr<BackendClient> m_client;
    bool m_initialised = false;
};

} // namespace lw
