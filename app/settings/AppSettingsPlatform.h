// SPDX-License-Identifier: MIT
#pragma once

#include "app/settings/SettingsPageServices.h"

#include <QSet>

namespace lw {

class AutoStartHelper;
class Container;
class ExternalOpener;
class SyncProvider;
class WindowService;

// The settings page's facilities in the running application.
class AppSettingsPlatform final : public SettingsPlatform {
public:
    // `opener` opens pages and save panels (none: nothing can be opened).
    AppSettingsPlatform(Container& container, ExternalOpener* opener, AutoStartHelper* autostart, WindowService* window)
        : m_container(container), m_opener(opener), m_autostart(autostart), m_window(window) {}

    [[nodiscard]] bool isDesktop() const override;
    [[nodiscard]] bool isApplePlatform() const override;
    [[nodiscard]] std::optional<quint32> systemAccentColor() const override;
    [[nodiscard]] QString appVersion() const override;
    QCoro::Task<bool> applyAutostart(bool enable) override;
    QCoro::Task<> applyWindowBrightness() override;
    QCoro::Task<bool> openUrl(QUrl url) override;
    QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedName) override;

private:
    Container& m_container;
    ExternalOpener* m_opener;
    AutoStartHelper* m_autostart;
    WindowService* m_window;
};

// The account rows over the sync status holder and the backend session.
class SyncSettingsAccount final : public SettingsAccount {
public:
    explicit SyncSettingsAccount(SyncProvider& sync, QObject* parent = nullptr);

    [[nodiscard]] SyncStatusView syncStatus() const override;
    [[nodiscard]] std::optional<AccountUser> currentUser() const override;
    // The sign-in sheet is not part of this build yet: it closes at once.
    QCoro::Task<> showAuthSheet() override { co_return; }
    QCoro::Task<bool> syncNow() override;
    QCoro::Task<> signOut() override;
    QCoro::Task<> deleteOnlineData(bool account) override;
    QCoro::Task<> clearSyncedCacheUnlessSyncing() override;

private:
    SyncProvider& m_sync;
};

} // namespace lw
