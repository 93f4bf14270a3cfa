// SPDX-License-Identifier: MIT
#pragma once

#include "app/preferences/InitPreferences.h"
#include "app/startup/StartupSteps.h"
#include "app/startup/TranslationLanguageControl.h"
#include "engine/AppHost.h"

#include <functional>
#include <memory>

namespace lw {
class StagingAccountSwitch;
class StagingSyncHost;
} // namespace lw

namespace lw {

class AccountPowerSyncService;
class BackendAccess;
class SyncPreferences;
class TranslationSettings;
class TrayHelper;
class WindowIntegration;

// The start-up steps of the running application. It owns the services it creates;
// they live as long as it does (the whole process).
class DesktopStartupSteps final : public StartupSteps {
  public:
    // `facilities` are the runner's window and screen backends (none: the do-nothing ones).
    DesktopStartupSteps(TranslationSettings& translations, PreferencePaths paths,
                        PlatformFacilities facilities = {});
    ~DesktopStartupSteps() override;

    QCoro::Task<void> registerUrlProtocol() override;
    QCoro::Task<PersistenceService*> initPreferences() override;
    QCoro::Task<PowerSyncService*> createSyncService(PersistenceService& persistence) override;
    [[nodiscard]] bool isDesktop() const override;
    QCoro::Task<void> initTray() override;
    QCoro::Task<void> initWindowManagement() override;
    QCoro::Task<void> applyInitialWindowGeometry(PersistenceService& persistence) override;
    QCoro::Task<std::optional<quint32>> resolveSystemAccentColor() override;

    // The docked window, once initWindowManagement() has run.
    [[nodiscard]] WindowIntegration* window() const { return m_window.get(); }
    // The process's backend session, initialised by createSyncService().
    [[nodiscard]] BackendAccess& backend() const { return *m_backend; }
    // The sync service, once createSyncService() has run.
    [[nodiscard]] AccountPowerSyncService* syncService() const { return m_syncService.get(); }
    // The tray, once initTray() has run on a desktop.
    [[nodiscard]] TrayHelper* tray() const { return m_tray.get(); }

  private:
    // Sets up the staging host and account switch on the service as it is created.
    std::function<void(AccountPowerSyncService&)> accountSwitchInstaller();

    TranslationSettings& m_translations;
    TranslationLanguageControl m_language;
    PreferencePaths m_paths;
    std::unique_ptr<PersistenceService> m_persistence;
    PlatformFacilities m_facilities;
    std::unique_ptr<WindowIntegration> m_window;
    std::unique_ptr<TrayHelper> m_tray;
    // Before everything that uses it, which goes first.
    std::unique_ptr<BackendAccess> m_backend;
    std::unique_ptr<SyncPreferences> m_syncPreferences;
    std::unique_ptr<AccountPowerSyncService> m_syncService;
    // What decides about the device's data when accounts change; destroyed first.
    std::unique_ptr<StagingSyncHost> m_stagingHost;
    std::unique_ptr<StagingAccountSwitch> m_accountSwitch;
};

} // namespace lw
