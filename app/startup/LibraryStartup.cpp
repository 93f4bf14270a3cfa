// SPDX-License-Identifier: MIT
#include "app/startup/LibraryStartup.h"

#include "app/core/Container.h"
#include "app/core/Providers.h"
#include "app/preferences/SettingsNotifier.h"
#include "app/settings/SettingsPageServices.h"
#include "app/window/ExternalOpener.h"
#include "app/window/WindowIntegration.h"
#include "app/window/WindowService.h"
#include "app/window/WindowWatcher.h"
#include "data/PowerSyncService.h"
#include "data/state/CategoriesProvider.h"
#include "data/state/PromptsProvider.h"
#include "engine/Errors.h"
#include "engine/log/Logger.h"
#include "i18n/catalogue/AppTranslations.h"
#include "i18n/locale/TranslationSettings.h"
#include "library/TrashPurgeScheduler.h"
#include "sync/service/AccountPowerSyncService.h"
#include "sync/service/BackendSessionService.h"
#include "sync/service/SyncProvider.h"

#include <QCoro/QCoroSignal>
#include <QElapsedTimer>

namespace lw {

namespace {
// Connects the library pages to the settings, the account and the docked window.
// AppHomeEnvironment answers the pages' questions from the live settings and account state and
// passes their actions on to the account, the window or the file panels. LibraryStartup builds the
// environment, the context, the backend session and the purge in order of dependence, then puts
// the context in the container. After that, showWindowWhenDataLoaded waits on the state signals of
// the two list holders and shows the window even when the wait runs out.
const Logger kLibraryStartupLog{QStringLiteral("Init")};
} // namespace

// Nothing passed in is owned, so all of it must outlive this object. The window and the opener may
// be null, and each method that uses them tests for that first.
AppHomeEnvironment::AppHomeEnvironment(SettingsNotifier& settings, SettingsAccount& account,
                                       WindowIntegration* window, ExternalOpener* opener)
    : m_settings(settings), m_account(account), m_window(window), m_opener(opener) {
    // A change in the settings or in the account is re-emitted as this object's own signal, so a
    // page needs to listen to one object only.
    connect(&m_settings, &SettingsNotifier::changed, this, &HomeEnvironment::changed);
    connect(&m_account, &SettingsAccount::changed, this, &HomeEnvironment::changed);
}

bool AppHomeEnvironment::signedIn() const {
    return m_account.syncStatus().signedIn;
}
bool AppHomeEnvironment::syncEnabled() const {
    return m_account.syncStatus().enabled;
}

// The translations are looked up on each call, so the label follows a change of language.
QString AppHomeEnvironment::accountText() const {
    return accountLabel(
        accountNameOf(m_account.currentUser()),
        TranslationSettings::instance().currentTranslations()->text(QStringLiteral("accountAppleAccount")));
}

QCoro::Task<bool> AppHomeEnvironment::syncNow() {
    const bool synced = co_await m_account.syncNow();
    co_return synced;
}

QCoro::Task<> AppHomeEnvironment::showAuthSheet() {
    co_await m_account.showAuthSheet();
}

QCoro::Task<qint64> AppHomeEnvironment::uploadBeforeSignOut() {
    const qint64 unsent = co_await m_account.uploadBeforeSignOut();
    co_return unsent;
}

QCoro::Task<> AppHomeEnvironment::signOutNow() {
    co_await m_account.signOutNow();
}

bool AppHomeEnvironment::keepOnTop() const {
    return m_settings.state().keepOnTop;
}
bool AppHomeEnvironment::hideTopBarOnScroll() const {
    return m_settings.state().hideTopBarOnScroll;
}
bool AppHomeEnvironment::hideBottomBarOnScroll() const {
    return m_settings.state().hideBottomBarOnScroll;
}
bool AppHomeEnvironment::newOnTop() const {
    return m_settings.state().newOnTop;
}
bool AppHomeEnvironment::expandDef() const {
    return m_settings.state().expandDef;
}

// With a watcher, the toggle is left to it. Without one only the stored setting is flipped, so
// true becomes false.
QCoro::Task<> AppHomeEnvironment::togglePinWindow() {
    if (m_window && m_window->watcher())
        co_await m_window->watcher()->togglePinWindow();
    else
        co_await m_settings.setKeepOnTop(!m_settings.state().keepOnTop);
}

// Without a window or its service this completes at once and does nothing.
QCoro::Task<> AppHomeEnvironment::hideWindow() {
    if (m_window && m_window->service())
        co_await m_window->service()->hideWindow();
}

// The action is taken by value, so it lives in the coroutine's frame while the task is suspended.
// Without a watcher it runs directly and its result is returned unchanged.
QCoro::Task<bool> AppHomeEnvironment::withAutoHideSuppressed(std::function<QCoro::Task<bool>()> action) {
    if (m_window && m_window->watcher()) {
        const bool result = co_await m_window->watcher()->withAutoHideSuppressed(std::move(action));
        co_return result;
    }
    const bool result = co_await action();
    co_return result;
}

namespace {

QVariantList jsonOnly() {
    return QVariantList{QStringLiteral("json")};
}

} // namespace

// The panels run through the opener, which keeps the docked window up while they have
// the focus.
QCoro::Task<std::optional<QString>> AppHomeEnvironment::showExportSavePanel(QString confirmText,
                                                                            QString suggestedName) {
    // Thrown inside a coroutine, so the caller meets the exception when awaiting the task, not at
    // the call itself.
    if (!m_opener)
        throw std::runtime_error("No save panel on this platform");
    QVariantMap arguments{{QStringLiteral("suggestedName"), suggestedName},
                          {QStringLiteral("confirmButtonText"), confirmText},
                          {QStringLiteral("directoryPath"), QVariant()},
                          {QStringLiteral("allowedExtensions"), jsonOnly()}};
    std::optional<QString> path = co_await m_opener->showSavePanel(std::move(arguments));
    co_return path;
}

// Takes the same route as the save panel and the same json filter, but suggests no file name.
QCoro::Task<std::optional<QString>> AppHomeEnvironment::showImportOpenPanel(QString confirmText) {
    if (!m_opener)
        throw std::runtime_error("No open panel on this platform");
    QVariantMap arguments{{QStringLiteral("confirmButtonText"), confirmText},
                          {QStringLiteral("directoryPath"), QVariant()},
                          {QStringLiteral("allowedExtensions"), jsonOnly()}};
    std::optional<QString> path = co_await m_opener->showOpenPanel(std::move(arguments));
    co_return path;
}

LibraryStartup::LibraryStartup(Container& container, SettingsAccount& account, WindowIntegration* window,
                               HomeMessages& messages) {
    CategoriesProvider& categories = *container.read(categoriesProvider);
    PromptsProvider& prompts = *container.read(promptsProvider);
    PowerSyncService& sync = *container.read(powerSyncServiceProvider);
    // The opener is optional in the container, so its presence is checked before reading; a null
    // one makes both panel methods throw.
    ExternalOpener* opener =
        container.has(externalOpenerProvider) ? container.read(externalOpenerProvider) : nullptr;
    // Built before the context, which is given a reference to it.
    m_environment =
        std::make_unique<AppHomeEnvironment>(*container.read(settingsProvider), account, window, opener);
    m_context.reset(new LibraryContext{categories, prompts, *container.read(databaseProvider), sync,
                                       *container.read(statePreferencesProvider), *m_environment, messages,
                                       []() -> const AppTranslations& {
                                           // The settings keep every loaded root for the process.
                                           return *TranslationSettings::instance().currentTranslations();
                                       }});
    // The session wraps the backend of the account's own sync service. It is set on the context
    // before the purge is built, so the purge starts from a complete context.
    m_backend = std::make_unique<BackendSessionService>(container.read(syncProvider)->service().backend());
    m_context->backend = m_backend.get();
    m_purge = std::make_unique<TrashPurgeScheduler>(*m_context);
    // For the views' composition root, which hands it to the pages it shows.
    container.setOverride(libraryContextProvider, m_context.get());
}

// Members go in reverse order of declaration: the purge before the context it uses, then the
// environment, and last the backend the context points to.
LibraryStartup::~LibraryStartup() = default;

// One time limit covers both lists. With a limit of 2000 ms and categories loaded after 300 ms,
// 1700 ms are left to wait for the prompts.
QCoro::Task<bool> waitForInitialData(CategoriesProvider& categories, PromptsProvider& prompts,
                                     std::chrono::milliseconds limit) {
    QElapsedTimer clock;
    clock.start();
    // A state change need not mean loaded, so both flags are checked again after each wake-up.
    // Lists that are already loaded give true even with a limit of zero.
    while (!(categories.state().loaded && prompts.state().loaded)) {
        const auto left = limit - std::chrono::milliseconds(clock.elapsed());
        // Leaving here also means that the waits below are only ever given a positive timeout.
        if (left <= std::chrono::milliseconds(0))
            co_return false;
        // A change between the check and the subscription is caught by the loop's check.
        if (!categories.state().loaded)
            co_await qCoro(&categories, &CategoriesProvider::stateChanged, left);
        else
            co_await qCoro(&prompts, &PromptsProvider::stateChanged, left);
    }
    co_return true;
}

QCoro::Task<> LibraryStartup::showWindowWhenDataLoaded(WindowIntegration& window,
                                                       std::chrono::milliseconds limit) {
    // A standard exception from the wait or from showing the window ends here in the log and does
    // not reach whoever awaits this task.
    try {
        // The result only decides whether a line is logged; the window is shown in both cases.
        const bool loaded = co_await waitForInitialData(m_context->categories, m_context->prompts, limit);
        if (!loaded)
            kLibraryStartupLog.info(QStringLiteral("Showing the window before the lists have loaded"));
        if (window.service())
            co_await window.service()->showWindow();
    } catch (const std::exception& e) {
        kLibraryStartupLog.warning(QStringLiteral("Showing the window failed"), errorText(e));
    }
}

} // namespace lw
