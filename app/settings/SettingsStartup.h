// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

namespace lw {

class AuthSheets;
class AppSettingsPlatform;
class AutoStartHelper;
class Container;
class ExternalOpener;
class HomeMessages;
class LocalDataDeletion;
class ResourceTranslationSource;
class AppAccountScreens;
class SyncSettingsAccount;
class WindowService;
struct SettingsPageContext;

// Builds the settings pages' context over the state container's holders, the sync
// service and the desktop, the sign-in screens' services and the sign-in sheets, and gives
// them to the container, from which the views hand them to their controllers; they live
// as long as this.
class SettingsStartup {
  public:
    SettingsStartup(Container& container, HomeMessages& messages, ExternalOpener* opener,
                    AutoStartHelper* autostart, WindowService* window);
    ~SettingsStartup();
    SettingsStartup(const SettingsStartup&) = delete;
    SettingsStartup& operator=(const SettingsStartup&) = delete;

    [[nodiscard]] SettingsPageContext& context() const { return *m_context; }

  private:
    std::unique_ptr<AppSettingsPlatform> m_platform;
    std::unique_ptr<AuthSheets> m_authSheets;
    std::unique_ptr<SyncSettingsAccount> m_account;
    std::unique_ptr<AppAccountScreens> m_accountScreens;
    std::unique_ptr<LocalDataDeletion> m_localData;
    std::unique_ptr<ResourceTranslationSource> m_files;
    std::unique_ptr<SettingsPageContext> m_context;
};

} // namespace lw
