// SPDX-License-Identifier: MIT
#include "app/settings/SettingsStartup.h"

#include "app/core/Container.h"
#include "app/core/Providers.h"
#include "app/settings/AppSettingsPlatform.h"
#include "app/settings/LocalDataDeletion.h"
#include "app/settings/SettingsPageContext.h"
#include "i18n/catalogue/AppTranslations.h"
#include "i18n/catalogue/TranslationSource.h"
#include "i18n/locale/TranslationSettings.h"
#include "i18n/sections/AccountTexts.h"
#include "library/HomeServices.h"
#include "sync/backend/BackendAccess.h"
#include "sync/backend/BackendClient.h"
#include "sync/service/AccountPowerSyncService.h"
#include "sync/service/SyncProvider.h"
#include "sync/ui/AuthSheets.h"

namespace lw {

SettingsStartup::SettingsStartup(Container& container, HomeMessages& messages, ExternalOpener* opener,
                                 AutoStartHelper* autostart, WindowService* window)
    : m_platform(std::make_unique<AppSettingsPlatform>(container, opener, autostart, window)),
      m_authSheets(std::make_unique<AuthSheets>(nullptr)),
      m_account(std::make_unique<SyncSettingsAccount>(
          *container.read(syncProvider), *container.read(statePreferencesProvider), m_authSheets.get())),
      m_accountScreens(std::make_unique<AppAccountScreens>(container.read(syncProvider)->service().backend(),
                                                           opener, window)),
      m_files(std::make_unique<ResourceTranslationSource>()) {
    m_localData = std::make_unique<LocalDataDeletion>(*container.read(databaseProvider),
                                                      *container.read(persistenceProvider),
                                                      *container.read(statePreferencesProvider), *m_account);
    m_context.reset(new SettingsPageContext{*container.read(settingsProvider), *m_account, *m_platform,
                                            messages, *m_localData, TranslationSettings::instance(),
                                            *m_files});
    // For the views' composition root, which hands them to the pages it shows.
    container.setOverride(settingsPageContextProvider, m_context.get());
    container.setOverride(accountScreensProvider, static_cast<AccountScreens*>(m_accountScreens.get()));
    container.setOverride(authSheetsProvider, m_authSheets.get());
    // A change the account refused for good is undone on this device: say which one.
    SettingsPageContext* context = m_context.get();
    QObject::connect(&container.read(syncProvider)->service(), &AccountPowerSyncService::changeRefused,
                     m_account.get(), [context](const QString& name) {
                         const AccountTexts& texts = context->translations.currentTranslations()->account();
                         context->messages.showErrorToast(texts.changeRefused(name));
                     });
    // Changes wait because the account's server is older than this app: say so, once per
    // connection, instead of only showing an error.
    QObject::connect(&container.read(syncProvider)->service(), &AccountPowerSyncService::serverNeedsUpdate,
                     m_account.get(), [context] {
                         context->messages.showToast(
                             context->translations.currentTranslations()->account().serverNeedsUpdate());
                     });
    // A change that another device's later change overruled: say whose version stays.
    QObject::connect(&container.read(syncProvider)->service(), &AccountPowerSyncService::changeYielded,
                     m_account.get(), [context](const QString& name) {
                         const AccountTexts& texts = context->translations.currentTranslations()->account();
                         context->messages.showToast(texts.changeYielded(name));
                     });
    // Signed out because the account was deleted elsewhere: say so, not just turn sync off.
    if (BackendClient* client = container.read(syncProvider)->service().backend().client()) {
        QObject::connect(client, &BackendClient::accountDeleted, m_account.get(), [context] {
            context->messages.showToast(
                context->translations.currentTranslations()->account().signedOutAccountDeleted());
        });
        // The device's clock is far off: the session is judged by the server's, but the
        // user should set the clock right.
        const auto tellClockFarOff = [context] {
            context->messages.showErrorToast(
                context->translations.currentTranslations()->account().clockFarOff());
        };
        QObject::connect(client, &BackendClient::clockFarOff, m_account.get(), tellClockFarOff);
        // Learned before the pages were there (the start's first answer).
        if (client->clock().isFarOff())
            tellClockFarOff();
    }
}

SettingsStartup::~SettingsStartup() = default;

} // namespace lw
