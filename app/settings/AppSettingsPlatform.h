// SPDX-License-Identifier: MIT
#pragma once

#include "app/settings/SettingsPageServices.h"
#include "sync/ui/AccountScreens.h"

#include <memory>

#include <QSet>

namespace lw {

class AuthSheets;
class AutoStartHelper;
class BackendAccess;
class Container;
class ExternalOpener;
class OnlineDataDeletion;
class StatePreferences;
class SyncProvider;
class WindowService;

// The settings page's facilities in the running application.
class AppSettingsPlatform final : public SettingsPlatform {
  public:
    // `opener` opens pages and save panels (none: nothing can be opened).
    AppSettingsPlatform(Container& container, ExternalOpener* opener, AutoStartHelper* autostart,
                        WindowService* window)
        : m_container(container), m_opener(opener), m_autostart(autostart), m_window(window) {}

    [[nodiscard]] bool isDesktop() const override;
    [[nodiscard]] bool isApplePlatform() const override;
    [[nodiscard]] std::optional<quint32> systemAccentColor() const override;
    [[nodiscard]] QString appVersion() const override;
    QCoro::Task<bool> applyAutostart(bool enable) override;
    QCoro::Task<bool> openUrl(QUrl url) override;
    QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedName) override;

  private:
    Container& m_container;
    ExternalOpener* m_opener;
    AutoStartHelper* m_autostart;
    WindowService* m_window;
};

// The account rows over the sync status holder and the backend session; the sign-in
// sheet is the application's (AuthSheets), the deletion the sync service's part.
class SyncSettingsAccount final : public SettingsAccount {
  public:
    // Without `sheets` no sign-in sheet can show (a tool that shows no views).
    SyncSettingsAccount(SyncProvider& sync, StatePreferences& preferences, AuthSheets* sheets = nullptr,
                        QObject* parent = nullptr);
    ~SyncSettingsAccount() override;

    [[nodiscard]] SyncStatusView syncStatus() const override;
    [[nodiscard]] std::optional<AccountUser> currentUser() const override;
    QCoro::Task<> showAuthSheet() override;
    QCoro::Task<bool> syncNow() override;
    QCoro::Task<qint64> uploadBeforeSignOut() override;
    QCoro::Task<> signOutNow() override;
    QCoro::Task<> deleteOnlineData(bool account) override;
    QCoro::Task<> clearSyncedCacheUnlessSyncing() override;

  private:
    SyncProvider& m_sync;
    AuthSheets* m_sheets;
    std::unique_ptr<OnlineDataDeletion> m_deletion;
};

// The sign-in screens' view of the running application: its backend session, its toasts,
// the external opener, the docked window and the platform.
class AppAccountScreens final : public AccountScreens {
  public:
    AppAccountScreens(BackendAccess& backend, ExternalOpener* opener, WindowService* window)
        : m_backend(backend), m_opener(opener), m_window(window) {}

    [[nodiscard]] BackendAccess& backend() const override { return m_backend; }
    void showToast(const QString& text, double bottomMargin) override;
    void showErrorToast(const QString& text, double bottomMargin) override;
    QCoro::Task<bool> openInBrowser(QString address) override;
    void showWindowSoon() override;
    [[nodiscard]] QString platform() const override;

  private:
    BackendAccess& m_backend;
    ExternalOpener* m_opener;
    WindowService* m_window;
};

} // namespace lw
