// SPDX-License-Identifier: MIT
#pragma once

#include "sync/backend/BackendClient.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

namespace lw {

// The one place that owns the process-wide backend client and decides whether the
// signed-in session may be used for a server call: refreshing it when it has expired
// (and on request signing out when it cannot be refreshed), the headers of function
// calls, the two server-side deletions and the masked start-up diagnostics.
// Logs as "SupabaseService"; never a token, the publishable key or an address.
class SupabaseService {
  public:
    SupabaseService() = delete;

    // Once per process: creates the client with the build settings and the keyring
    // session store and restores the session. The check of a restored session with the
    // server, its refresh when it expired and the diagnostics follow beside the start
    // (restoredSessionJudged()). Does nothing when the build has no backend settings.
    static QCoro::Task<> initialiseBackend();
    // `clock`: the device's clocks (a test's own per simulated device).
    static QCoro::Task<> initialiseBackend(BackendSettings settings, std::unique_ptr<SessionStore> store,
                                           SessionClock clock = {});

    [[nodiscard]] static bool isBackendConfigured();
    [[nodiscard]] static bool isBackendInitialised();
    [[nodiscard]] static bool hasSession();
    [[nodiscard]] static std::optional<BackendUser> currentUser();
    [[nodiscard]] static std::optional<QString> currentUserId();
    // The client, once initialised; nullptr before.
    [[nodiscard]] static BackendClient* client();

    static QCoro::Task<std::optional<Session>> ensureFreshSession(bool forceRefresh, bool signOutOnFailure);
    static QCoro::Task<> requireSession();
    static QCoro::Task<> forceRefreshSession();
    [[nodiscard]] static QMap<QString, QString> authHeaders();
    static QCoro::Task<> deleteUserDataRpc();
    static QCoro::Task<> deleteAccountFunction();
    static void startupSanityLog(const QString& stage);
    // Completes once the start has judged the restored session (at once without one).
    static QCoro::Task<> restoredSessionJudged();

    // Signs this device's session out when the backend is initialised.
    static QCoro::Task<> signOut();

    // Tests only: forgets the client and the flag.
    static void resetForTests();

  private:
    static QCoro::Task<> judgeRestoredSession(BackendClient* backend);
};

} // namespace lw
