// SPDX-License-Identifier: MIT
#include "app/startup/DesktopStartupSteps.h"

#include "app/desktop/PlatformCheck.h"
#include "app/desktop/TrayHelper.h"
#include "app/preferences/PersistenceService.h"
#include "app/preferences/PersistenceSyncPreferences.h"
#include "app/startup/LinuxUrlSchemeRegistration.h"
#include "app/startup/PrivateDatabaseFile.h"
#include "app/startup/UrlProtocolRegistration.h"
#include "app/startup/UrlSchemeRegistry.h"
#include "app/window/WindowIntegration.h"
#include "controls/theme/SystemAccentColor.h"
#include "data/AppSchema.h"
#include "data/DatabaseFile.h"
#include "engine/Errors.h"
#include "engine/log/Logger.h"
#include "engine/platform/NullTray.h"
#include "i18n/locale/TranslationSettings.h"
#include "sync/backend/BackendAccess.h"
#include "sync/service/AccountPowerSyncService.h"
#include "sync/staging/ServiceStagingHost.h"
#include "sync/staging/StagingAccountSwitch.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace lw {

DesktopStartupSteps::DesktopStartupSteps(TranslationSettings& translations, PreferencePaths paths,
                                         PlatformFacilities facilities)
    : m_translations(translations), m_language(translations), m_paths(std::move(paths)),
      m_facilities(facilities), m_backend(std::make_unique<BackendAccess>()) {}

DesktopStartupSteps::~DesktopStartupSteps() = default;

QCoro::Task<void> DesktopStartupSteps::registerUrlProtocol() {
    if (isPlatformIn({TargetPlatform::Windows}))
        lw::registerUrlProtocol(*makeNativeUrlSchemeRegistry(), QCoreApplication::applicationFilePath());
    // Every start brings the handler up to date, so links follow a moved executable.
    if (isPlatformIn({TargetPlatform::Linux})) {
        const DesktopHandlerPaths paths = DesktopHandlerPaths::forCurrentUser();
        registerLinuxUrlScheme(paths, QCoreApplication::applicationFilePath());
        // Before the window first shows: Wayland takes its app id then, and the desktop
        // matches the window to this entry (name, icon) by it.
        QGuiApplication::setDesktopFileName(
            desktopEntryId(QCoreApplication::applicationFilePath(), paths.systemDataDirs));
    }
    co_return;
}

QCoro::Task<PersistenceService*> DesktopStartupSteps::initPreferences() {
    m_persistence = co_await lw::initPreferences(m_language, m_paths);
    co_return m_persistence.get();
}

QCoro::Task<PowerSyncService*> DesktopStartupSteps::createSyncService(PersistenceService& persistence) {
    // The backend session first (a build without backend settings skips it): it restores
    // the stored session, which is checked with the server (and refreshed when it
    // expired) beside the start. A backend that cannot be
    // reached must not stop the application; the user stays signed in.
    try {
        co_await m_backend->initialiseBackend();
    } catch (const std::exception& e) {
        Logger(QStringLiteral("SupabaseService"))
            .warning(QStringLiteral("Backend initialisation failed"), errorText(e));
    }
    // The sync service over the library file, with the data model's schema. Opening
    // fails start-up when the file cannot be opened or its schema is refused.
    const QString path = databaseFilePath();
    preparePrivateDatabaseFile(path);
    m_syncPreferences = std::make_unique<PersistenceSyncPreferences>(persistence);
    // The account switch is in place before the stored session is handled: a session
    // refused at start-up stages the account's rows through it.
    m_syncService = co_await AccountPowerSyncService::create(
        path, syncSchema(), syncDatabaseOptions(), *m_syncPreferences, *m_backend, accountSwitchInstaller());
    co_return m_syncService.get();
}

// Built outside the coroutine: GCC 12 mishandles capturing lambdas created inside one.
std::function<void(AccountPowerSyncService&)> DesktopStartupSteps::accountSwitchInstaller() {
    return [this](AccountPowerSyncService& service) {
        m_stagingHost = std::make_unique<ServiceStagingHost>(service);
        m_accountSwitch = std::make_unique<StagingAccountSwitch>(service.syncDatabase(), *m_syncPreferences,
                                                                 *m_stagingHost, *m_backend);
        service.setAccountSwitch(m_accountSwitch.get());
    };
}

bool DesktopStartupSteps::isDesktop() const {
    return true;
}

namespace {

// Built outside the coroutine: GCC 12 mishandles capturing lambdas created inside one.
std::function<void()> rebuildMenuOf(TrayHelper* tray) {
    return [tray] { tray->initTray(); };
}

} // namespace

QCoro::Task<void> DesktopStartupSteps::initTray() {
    if (!m_tray) {
        static NullTray noTray;
        Tray& tray = m_facilities.tray ? *m_facilities.tray : noTray;
        m_tray = std::make_unique<TrayHelper>(tray, m_translations, m_facilities.desktopSleep,
                                              // Leaves the event loop at once, so the runner's own
                                              // teardown still runs (std::exit would destroy the
                                              // app's services while the window still uses them).
                                              [](int code) { QCoreApplication::exit(code); });
        // The menu follows the interface language. Loading other languages' texts (the
        // language picker loads all of them) does not change the menu.
        QObject::connect(&m_translations, &TranslationSettings::localeChanged, m_tray.get(),
                         rebuildMenuOf(m_tray.get()));
    }
    co_await m_tray->initTray();
}

QCoro::Task<void> DesktopStartupSteps::initWindowManagement() {
    m_window = std::make_unique<WindowIntegration>(m_facilities);
    co_return;
}

QCoro::Task<void> DesktopStartupSteps::applyInitialWindowGeometry(PersistenceService& persistence) {
    if (!m_window)
        m_window = std::make_unique<WindowIntegration>(m_facilities);
    co_await m_window->applyInitialWindowGeometry(persistence);
}

QCoro::Task<std::optional<quint32>> DesktopStartupSteps::resolveSystemAccentColor() {
    // Linux has no dynamic-colour palette; the desktop portal is the one source. A
    // missing portal must not hold up start-up, hence the short timeout.
    // (The source list is built outside the co_await: GCC 12 rejects a braced list there.)
    std::vector<SystemAccentColor::Source> sources;
    sources.emplace_back([] { return SystemAccentColor::readPortal(std::chrono::milliseconds(500)); });
    co_return co_await SystemAccentColor::resolve(std::move(sources));
}

} // namespace lw
