// SPDX-License-Identifier: MIT
#pragma once

#include "library/AccountActions.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace lw {

// What the sync rows read of the sync state.
struct SyncStatusView {
    bool configured = false;
    bool signedIn = false;
    bool enabled = false;
    bool connecting = false;
    bool downloading = false;
    bool uploading = false;
    bool uploadError = false;
    bool downloadError = false;

    [[nodiscard]] bool hasError() const { return uploadError || downloadError; }
};

// The signed-in backend user as the account row shows it.
struct AccountUser {
    QString id;
    QString email;
    // "apple", "google", … or empty.
    QString provider;
    QString displayName;
    bool applePrivateRelay = false;
    // Only https addresses are kept (see accountAvatarUrl).
    QString avatarUrl;
};

// What names the user in questions (accountLabel).
[[nodiscard]] inline std::optional<AccountName> accountNameOf(const std::optional<AccountUser>& user) {
    if (!user)
        return std::nullopt;
    return AccountName{user->email, user->displayName, user->applePrivateRelay};
}

// The account and sync subsystem as the settings page uses it. The application gives the
// signed-out implementation until accounts exist; tests give fakes.
class SettingsAccount : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;
    ~SettingsAccount() override = default;

    [[nodiscard]] virtual SyncStatusView syncStatus() const = 0;
    [[nodiscard]] virtual std::optional<AccountUser> currentUser() const = 0;

    // Opens the sign-in sheet and completes when it has closed.
    virtual QCoro::Task<> showAuthSheet() = 0;
    // Forces a reconnect; true when sync became idle without error.
    virtual QCoro::Task<bool> syncNow() = 0;
    // A bounded attempt (5 s) to upload the queued changes before a sign-out; yields how
    // many did not reach the account. Never fails.
    virtual QCoro::Task<qint64> uploadBeforeSignOut() = 0;
    // Ends this device's session at once, after the caller made the attempt (what is still
    // queued stays on the device).
    virtual QCoro::Task<> signOutNow() = 0;
    // Deletes the signed-in user's online data, and the account itself when `account`.
    virtual QCoro::Task<> deleteOnlineData(bool account) = 0;
    // The sync client's local copy goes, but only while sync is not enabled.
    virtual QCoro::Task<> clearSyncedCacheUnlessSyncing() = 0;

  Q_SIGNALS:
    void changed();
};

// The desktop and shell facilities the settings page reaches.
class SettingsPlatform {
  public:
    SettingsPlatform() = default;
    SettingsPlatform(const SettingsPlatform&) = delete;
    SettingsPlatform& operator=(const SettingsPlatform&) = delete;
    virtual ~SettingsPlatform() = default;

    [[nodiscard]] virtual bool isDesktop() const = 0;
    [[nodiscard]] virtual bool isApplePlatform() const = 0;
    [[nodiscard]] virtual std::optional<quint32> systemAccentColor() const = 0;
    // Empty while unknown.
    [[nodiscard]] virtual QString appVersion() const = 0;
    // True when the system's launch-at-login state now follows `enable`; never throws.
    virtual QCoro::Task<bool> applyAutostart(bool enable) = 0;
    // Opens the address the desktop's default way, keeping the window up meanwhile; false
    // when nothing could open it.
    virtual QCoro::Task<bool> openUrl(QUrl url) = 0;
    // The save panel with a suggested file name, keeping the window up meanwhile; the
    // chosen path, or none when the user cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedName) = 0;
};

} // namespace lw
