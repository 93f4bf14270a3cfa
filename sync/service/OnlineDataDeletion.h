// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace lw {

class BackendAccess;
class PowerSyncService;

// The sync service's part of "Delete all data" for a signed-in user: the backend
// deletion (all prompts and categories through delete_user_data, or the whole account
// through the delete_account function), then the user's rows of the two synced tables,
// the prompt preferences, and after an account deletion this device's sign-out. The
// sync client is disconnected meanwhile and reconnected afterwards while sync is still
// enabled. Logs as "PowerSyncService".
class OnlineDataDeletion {
  public:
    // What the sync service and the application do around the deletion.
    struct Steps {
        // Disconnects the sync client and drops the service's connector.
        std::function<QCoro::Task<>()> stopSync;
        // "connect if possible", run afterwards while sync is still enabled.
        std::function<QCoro::Task<>()> connectIfPossible;
        // The collapsed prompts and every prompt's remembered inputs.
        std::function<QCoro::Task<>()> clearPromptUiPreferences;
    };

    // `backend`: the session whose user's data goes.
    OnlineDataDeletion(PowerSyncService& service, BackendAccess& backend, Steps steps);

    // Fails with the backend's error; with the authentication error "Session not found.
    // Please sign in again." (and no change at all) when nobody is signed in.
    QCoro::Task<> deleteOnlineData(bool deleteAccount);

    // What the deletion's screen shows for its failure: an authentication error's
    // message; a backend function's details (a non-blank text, or a map's "message", its
    // "error", or the "message" of its "hard_delete" map); none for anything else.
    [[nodiscard]] static std::optional<QString> failureMessage(const std::exception& error);

    // "DELETE FROM prompt_entries …", then "… prompt_categories …" for `userId`, in one
    // write transaction of the sync database.
    QCoro::Task<> deleteSyncedRowsOfUser(QString userId);

  private:
    PowerSyncService& m_service;
    BackendAccess& m_backend;
    Steps m_steps;
};

} // namespace lw
