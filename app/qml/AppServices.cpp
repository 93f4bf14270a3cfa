// SPDX-License-Identifier: MIT
#include "app/qml/AppServices.h"

#include "app/core/Container.h"
#include "app/core/Providers.h"
#include "app/preferences/SettingsNotifier.h"
#include "app/qml/AppShellHost.h"
#include "app/qml/LocalImportPrompt.h"
#include "app/settings/SettingsPageContext.h"
#include "app/window/ExternalOpener.h"
#include "controls/ShellBackend.h"
#include "controls/ThemeBackend.h"
#include "controls/ToastController.h"
#include "data/state/CategoriesProvider.h"
#include "data/state/PromptsProvider.h"
#include "data/state/StatePreferences.h"
#include "engine/DetachedTask.h"
#include "engine/ServiceRegistry.h"
#include "engine/log/Logger.h"
#include "i18n/locale/ToolkitTranslations.h"
#include "i18n/locale/TranslationSettings.h"
#include "i18n/qml/TranslationBackend.h"
#include "library/CategoryAppearance.h"
#include "library/LibraryContext.h"
#include "sync/importchoice/ImportLocalDataController.h"
#include "sync/service/AccountPowerSyncService.h"
#include "sync/staging/StagingAccountSwitch.h"
#include "sync/ui/AccountScreens.h"
#include "sync/ui/AuthSheets.h"
#include "templatepages/PromptEditorServices.h"
#include "templatepages/SendPageServices.h"
#include "templatepages/SystemPromptClipboard.h"
#include "templates/HostPlatform.h"
#include "templates/ProcessOpenCommandRunner.h"

#include <utility>

namespace lw {

namespace {
// Builds the services the views use from the start-up container, then publishes them to a QML
// engine's registry. The order of construction matters, since later services are handed earlier
// ones. Settings reach them in two ways: callbacks read the notifier's state at the moment they
// are called, and its changed signal pushes updates to the theme and the send page. provideTo and
// withdraw cover the same set of types, and the destructor withdraws first, so that the registry
// is emptied while the services still exist.
const Logger kAppServicesLog{QStringLiteral("AppRoot")};

// Where the application has no window watcher there is no opener either: the send page then
// reports that the service's page could not be opened.
class NoBrowserLauncher final : public UrlLauncher {
  public:
    // Reports the failure as a plain false, not as an exception. The log gets the address in the
    // form loggedAddress gives it.
    QCoro::Task<bool> openExternal(const QString& address) override {
        kAppServicesLog.warning(QStringLiteral("No browser launcher: not opened"),
                                ExternalOpener::loggedAddress(address));
        co_return false;
    }
};
} // namespace

// The settings notifier, the state preferences and the category and prompt providers have to be
// there, as their pointers are used without a check. The opener, the sign-in sheets and account
// sync may be missing; each has its fallback below.
AppServices::AppServices(Container& container)
    : m_libraryContext(container.read(libraryContextProvider)),
      m_settingsContext(container.read(settingsPageContextProvider)),
      m_accountScreens(container.read(accountScreensProvider)) {
    TranslationSettings& translations = TranslationSettings::instance();
    SettingsNotifier* settings = container.read(settingsProvider);
    // Before the view's own reaction to a switch, so that it retranslates with Qt's
    // catalogue of the new language in place.
    m_toolkitTexts = std::make_unique<ToolkitTranslations>();
    m_toolkitTexts->follow(translations);

    m_toasts = std::make_unique<ToastController>(true);
    m_theme = std::make_unique<ThemeBackend>(nullptr);
    ExternalOpener* opener =
        container.has(externalOpenerProvider) ? container.read(externalOpenerProvider) : nullptr;
    m_shellHost = std::make_unique<AppShellHost>(settings, opener);
    // The host and the toasts are handed over as raw pointers. The header declares both members
    // before m_shell, so they are destroyed after it.
    m_shell = std::make_unique<ShellBackend>(translations, m_shellHost.get(), m_toasts.get());
    // The messages of C++ code that has no view at hand (start-up steps, sign-in flows).
    ToastController::setInstance(m_toasts.get());
    m_translations = std::make_unique<TranslationBackend>(translations);
    // The settings page's start-up gives the sign-in sheets its account waits on; a tool
    // that starts no settings page has them all the same, for the views' own sign-in.
    m_sheets = container.read(authSheetsProvider);
    // Only sheets made here go into m_ownSheets. m_sheets is a plain pointer in both cases, so the
    // container's sheets are not deleted with this object.
    if (!m_sheets) {
        m_ownSheets = std::make_unique<AuthSheets>(nullptr);
        m_sheets = m_ownSheets.get();
    }
    // Each null carries on to the next step. A sync service of another type leaves the switch and
    // the backend null; an account service with another kind of switch still gives its backend.
    // LocalImportPrompt accepts null for both of its pointers.
    auto* accountSync = dynamic_cast<AccountPowerSyncService*>(container.read(powerSyncServiceProvider));
    auto* accountSwitch =
        accountSync ? dynamic_cast<StagingAccountSwitch*>(&accountSync->accountSwitch()) : nullptr;
    m_backend = accountSync ? &accountSync->backend() : nullptr;
    m_importPrompt = std::make_unique<LocalImportPrompt>(accountSync, accountSwitch, *m_shell, *m_toasts);
    m_editorServices = std::make_unique<PromptEditorServices>(
        *container.read(categoriesProvider), *container.read(promptsProvider),
        [settings] {
            // Read when the options are asked for, not when the services are built, so a changed
            // setting counts from the next call. The lambda holds the notifier's bare pointer, so
            // the notifier has to outlive these services.
            return PromptSaveOptions{settings->state().newOnTop, settings->state().expandDef};
        },
        [](qint64 icon) { return categoryIconGlyph(icon); });
    // The browser through the application's opener (inside withAutoHideSuppressed); the
    // clipboard needs no such care, writing it keeps the focus.
    m_clipboard = std::make_unique<SystemPromptClipboard>();
    m_openCommand = std::make_unique<ProcessOpenCommandRunner>();
    if (!opener)
        m_noBrowser = std::make_unique<NoBrowserLauncher>();
    // The launcher is a reference and needs an object behind it in either case, which is why the
    // fallback is made just before.
    UrlLauncher& launcher = opener ? static_cast<UrlLauncher&>(*opener) : *m_noBrowser;
    SendPageSettings sendSettings{[settings] { return settings->state().aiEngines; },
                                  [settings] { return settings->state().rememberInputs; },
                                  [settings](const QString& name, bool enabled) {
                                      // The callback does not wait for the write. The notifier
                                      // publishes a new state only once the value is stored, so
                                      // after a failed write the page keeps reading the old list.
                                      runDetached(settings->setAiEngineEnabled(name, enabled),
                                                  kAppServicesLog, QStringLiteral("Saving a setting failed"));
                                  },
                                  [opener](std::function<QCoro::Task<>()> action) -> QCoro::Task<> {
                                      return opener ? opener->run(std::move(action)) : action();
                                  }};
    // The editor services, clipboard, command runner and fallback launcher go in by reference.
    // Their members are declared before m_sendServices in the header and so are destroyed after
    // it.
    m_sendServices = std::make_unique<SendPageServices>(
        *m_editorServices, container.read(statePreferencesProvider)->keyStore(), *m_clipboard, launcher,
        *m_openCommand, HostPlatform::current(), std::move(sendSettings));
    // The services are also the connection's context object, so the connection ends with them and
    // the captured pointer is not used afterwards.
    QObject::connect(settings, &SettingsNotifier::changed, m_sendServices.get(),
                     [services = m_sendServices.get()] { Q_EMIT services->settingsChanged(); });

    // The accent colour is the one resolved at start-up; it does not change afterwards.
    m_theme->setSystemAccentColor(container.read(accentColorProvider));
    // The signal below reports only later changes, so the stored mode and colour have to be set
    // once by hand.
    m_theme->setSettings(settings->state().themeMode, settings->state().primaryColor);
    QObject::connect(settings, &SettingsNotifier::changed, m_theme.get(),
                     [theme = m_theme.get()](const SettingsState&, const SettingsState& next) {
                         theme->setSettings(next.themeMode, next.primaryColor);
                     });
}

void AppServices::provideTo(QObject& scope) {
    // Clears an earlier scope first, so a second call moves the services instead of leaving them
    // in two registries.
    withdraw();
    m_scope = &scope;
    ServiceRegistry::provide(scope, m_toasts.get());
    ServiceRegistry::provide(scope, m_theme.get());
    ServiceRegistry::provide(scope, m_shell.get());
    ServiceRegistry::provide(scope, m_translations.get());
    // May be null, as may the contexts further down. Passing null is also how withdraw clears an
    // entry.
    ServiceRegistry::provide(scope, m_backend);
    ServiceRegistry::provide(scope, m_sheets);
    ServiceRegistry::provide(scope, m_editorServices.get());
    ServiceRegistry::provide(scope, m_sendServices.get());
    ServiceRegistry::provide(scope, &m_importPrompt->controller());
    // The pages' contexts, where the start-up gave them (a tool showing only some pages
    // starts only theirs).
    ServiceRegistry::provide(scope, m_libraryContext);
    ServiceRegistry::provide(scope, m_settingsContext);
    ServiceRegistry::provide(scope, m_accountScreens);
}

void AppServices::withdraw() {
    // The pointer turns null by itself when the scope object is destroyed, and then there is
    // nothing left to clear.
    if (!m_scope)
        return;
    // nullptr carries no type, so each entry is named by its template argument. These have to
    // match the pointer types passed in provideTo: a service added there needs its line here too.
    ServiceRegistry::provide<ToastController>(*m_scope, nullptr);
    ServiceRegistry::provide<ThemeBackend>(*m_scope, nullptr);
    ServiceRegistry::provide<ShellBackend>(*m_scope, nullptr);
    ServiceRegistry::provide<TranslationBackend>(*m_scope, nullptr);
    ServiceRegistry::provide<BackendAccess>(*m_scope, nullptr);
    ServiceRegistry::provide<AuthSheets>(*m_scope, nullptr);
    ServiceRegistry::provide<PromptEditorServices>(*m_scope, nullptr);
    ServiceRegistry::provide<SendPageServices>(*m_scope, nullptr);
    ServiceRegistry::provide<ImportLocalDataController>(*m_scope, nullptr);
    ServiceRegistry::provide<LibraryContext>(*m_scope, nullptr);
    ServiceRegistry::provide<SettingsPageContext>(*m_scope, nullptr);
    ServiceRegistry::provide<AccountScreens>(*m_scope, nullptr);
    m_scope = nullptr;
}

// The order counts: registry entries go first, then the prompt, while the shell and toasts it was
// given still exist. The global toast pointer is cleared before m_toasts is destroyed along with
// the other members.
AppServices::~AppServices() {
    withdraw();
    m_importPrompt.reset();
    ToastController::setInstance(nullptr);
}

} // namespace lw
