// SPDX-License-Identifier: MIT
#pragma once

#include "app/settings/SettingsPageServices.h"

#include <QSet>

namespace lw {

class AutoStartHelper;
class Container;
class HomeEnvironment;
class PowerSyncService;
class WindowService;

// The settings page's facilities in the running application.
class AppSettingsPlatform final : public SettingsPlatform {
public:
    AppSettingsPlatform(Container& container, HomeEnvironment& environment, AutoStartHelper* autostart,
                        WindowService* window)
        : m_container(container), m_environment(environment), m_autostart(autostart), m_window(window) {}

    [[nodiscard]] bool isDesktop() const override;
    [[nodiscard]] bool isApplePlatform() const override;
    [[nodiscard]] std::optional<quint32> systemAccentColor() const override;
    [[nodiscard]] QString appVersion() const override;
    QCoro::Task<bool> applyAutostart(bool enable) override;
    QCoro::Task<bool> withAutoHideSuppressed(std::function<QCoro::Task<bool>()> action) override;
    QCoro::Task<> applyWindowBrightness() override;
    bool openUrl(const QUrl& url, bool external) override;

private:
    Container& m_container;
    HomeEnvironment& m_environment;
    AutoStartHelper* m_autostart;
    WindowService* m_window;
};

// The account rows while this build has no backend: sync is not configured, nobody is
// signed in, and the sync service's own state (whether it syncs) is read from it.
class SignedOutSettingsAccount final : public SettingsAccount {
public:
    explicit SignedOutSettingsAccount(PowerSyncService& sync, QObject* parent = nullptr);

    [[nodiscard]] SyncStatusView syncStatus() const override;
    [[nodiscard]] std::optional<AccountUser> currentUser() const override { return std::nullopt; }
    // There is no sign-in sheet without a backend: it closes at once.
    QCoro::Task<> showAuthSheet() override { co_return; }
    QCoro::Task<bool> syncNow() override { co_return false; }
    QCoro::Task<> signOut() override { co_return; }
    QCoro::Task<> deleteOnlineData(bool account) override;
    QCoro::Task<> clearSyncedCacheUnlessSyncing() override;

private:
    PowerSyncService& m_sync;
};

} // namespace lw
