// SPDX-License-Identifier: MIT
#include "app/AppMain.h"

#include "app/core/Container.h"
#include "app/core/ProcessFlags.h"
#include "app/core/Providers.h"
#include "app/desktop/DesktopIntegration.h"
#include "app/desktop/TerminationHandshake.h"
#include "app/preferences/AppSettingsEffects.h"
#include "app/qml/RootView.h"
#include "app/qml/StartupFailureView.h"
#include "app/qml/ToastHomeMessages.h"
#include "app/settings/SettingsPageContext.h"
#include "app/settings/SettingsStartup.h"
#include "app/startup/Bootstrap.h"
#include "app/startup/DeepLinkRouting.h"
#include "app/startup/DesktopStartupSteps.h"
#include "app/startup/LibraryStartup.h"
#include "app/startup/StartupWarmUp.h"
#include "app/window/WindowIntegration.h"
#include "controls/IconFont.h"
#include "controls/ToastController.h"
#include "data/DatabaseFile.h"
#include "db/DatabaseOpenError.h"
#include "engine/AppHost.h"
#include "engine/log/Logger.h"
#include "i18n/locale/TranslationSettings.h"
#include "sync/service/AccountPowerSyncService.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>

namespace lw {

namespace {

const Logger kInit{QStringLiteral("Init")};

// Everything start-up creates lives until the runner's event loop has ended.
struct AppRuntime {
    // Plug-ins loaded beside the main thread while the window and the start-up steps are made.
    std::unique_ptr<StartupWarmUp> warmUp;
    // The runner's window, which holds the views.
    QQuickView* view = nullptr;
    std::unique_ptr<DesktopStartupSteps> steps;
    std::unique_ptr<AppSettingsEffects> settingsEffects;
    std::unique_ptr<Container> container;
    ToastHomeMessages homeMessages;
    std::unique_ptr<LibraryStartup> library;
    std::unique_ptr<SettingsStartup> settingsPage;
    std::unique_ptr<RootView> rootView;
    std::unique_ptr<DesktopIntegration> desktop;
    std::unique_ptr<StartupFailureView> failure;
    std::unique_ptr<DeepLinkRouting> deepLinks;
};

AppRuntime& runtime() {
    static AppRuntime r;
    return r;
}

// The views use everything below them (a send page that goes stores its remembered inputs
// in the preference store, the pages read the holders, the shell's singletons animate the
// theme), so they go first, while all of that still exists. The window itself stays: it
// belongs to the runner, whose window facilities are still in use.
void releaseViews(QQuickView* view) {
    if (!view)
        return;
    view->setSource(QUrl());
    // Pages that left a stack view go by deleteLater; nothing runs the event loop for them now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QQmlEngine* engine = view->engine();
    engine->clearSingletons();
    engine->collectGarbage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The quit handshake's first step: the sync service lets go of its connection.
TerminationHandshake::Disconnect syncDisconnect(PowerSyncService* sync) {
    if (!sync)
        return {};
    return [sync]() { return sync->disconnectSyncDatabase(); };
}

// The shell's Control+Q: the termination handshake of the desktop integration. Built
// outside runApp: GCC 12 mishandles capturing lambdas created inside a coroutine.
std::function<void()> quitThrough(DesktopIntegration* desktop) {
    return [desktop] { desktop->quitApp(); };
}

// Coming back to the foreground revives a sync connection that may have gone meanwhile.
void followAppLifecycle(AccountPowerSyncService* sync) {
    if (!sync || !qGuiApp)
        return;
    QObject::connect(
        qGuiApp, &QGuiApplication::applicationStateChanged, sync,
        [sync](Qt::ApplicationState state) { sync->onAppLifecycleChange(state == Qt::ApplicationActive); });
}

// A start from a launcher has no terminal: the reason stays on screen until the user
// closes its window, which ends the process with exit code 1. Files are left as they are.
void showStartupFailure(const QString& error, const QString& filePath) {
    kInit.severe(QStringLiteral("Start-up failed"), error);
    AppRuntime& rt = runtime();
    rt.failure = std::make_unique<StartupFailureView>(error, filePath, [] { QCoreApplication::exit(1); });
    rt.failure->show();
}

QCoro::Task<void> runApp(AppHost host) {
    try {
        AppRuntime& rt = runtime();
        rt.view = host.view;
        rt.steps = std::make_unique<DesktopStartupSteps>(TranslationSettings::instance(),
                                                         defaultPreferencePaths(), host.facilities);
        rt.container = co_await bootstrapApp(host.arguments, *rt.steps);
        rt.settingsEffects = std::make_unique<AppSettingsEffects>(TranslationSettings::instance());
        rt.container->setOverride(appSettingsEffectsProvider, rt.settingsEffects.get());
        if (WindowIntegration* window = rt.steps->window())
            window->attach(*rt.container, *rt.settingsEffects);
        rt.desktop = std::make_unique<DesktopIntegration>(host.facilities, host.messenger, rt.steps->tray());
        rt.desktop->attach(*rt.container, *rt.settingsEffects,
                           rt.steps->window() ? rt.steps->window()->service() : nullptr,
                           &ToastController::showErrorToast);
        if (TerminationHandshake* handshake = rt.desktop->handshake())
            handshake->setDisconnect(syncDisconnect(rt.container->read(powerSyncServiceProvider)));
        rt.settingsPage = std::make_unique<SettingsStartup>(
            *rt.container, rt.homeMessages, rt.desktop->opener(), rt.desktop->autostart(),
            rt.steps->window() ? rt.steps->window()->service() : nullptr);
        rt.settingsPage->context().hotkeys = rt.desktop->hotkeys();
        // The holders (and with them the library file's tables) exist before any page; the
        // home page shares the settings page's account.
        rt.library = std::make_unique<LibraryStartup>(*rt.container, rt.settingsPage->context().account,
                                                      rt.steps->window(), rt.homeMessages);
        followAppLifecycle(rt.steps->syncService());
        rt.rootView = std::make_unique<RootView>(host, *rt.container);
        // The shell's Control+Q quits through the termination handshake.
        rt.rootView->setQuitHandler(quitThrough(rt.desktop.get()));
        // Sign-in callback links: of this start, and of later starts handed over.
        rt.deepLinks = std::make_unique<DeepLinkRouting>(rt.steps->backend(),
                                                         host.facilities.instanceActivation, host.arguments);
        // After the root view: a refused hotkey is shown in its window.
        rt.desktop->applyStoredSettings(*rt.container);
        kInit.fine(QStringLiteral("Start-up finished"));
        // The window appears once both lists have loaded (at most 2 s), so it never
        // shows a library that is still empty for a moment.
        if (WindowIntegration* window = rt.steps->window(); window && processFlags().showWindowAtStart)
            rt.library->showWindowWhenDataLoaded(*window);
    } catch (const DatabaseOpenError& e) {
        showStartupFailure(errorText(e), databaseFilePath());
    } catch (const std::exception& e) {
        showStartupFailure(errorText(e), {});
    }
}

} // namespace

void prepareApp(QQmlEngine& engine) {
    // The plug-ins and the types first, beside this thread: the first frame waits for them
    // longest.
    runtime().warmUp = std::make_unique<StartupWarmUp>(engine.importPathList());
    RootView::startLoadingTypes(engine);
    (void)IconFont::registeredFamily();
}

void startApp(AppHost& host) {
    runApp(host);
}

void stopApp() {
    AppRuntime& rt = runtime();
    // The one place of the order of the end: the views first, then the rest in the reverse
    // order of start-up, each before what it uses. The desktop integration and the window
    // watcher talk to the runner's objects in their destructors (the watcher also saves a
    // width still waiting for its timer), and the preference store writes what is still
    // pending when it goes with the start-up steps: all of it before the runner's window and
    // facilities go, while the application object exists (timers and animations cannot
    // outlive it).
    releaseViews(rt.view);
    rt.warmUp.reset();
    rt.deepLinks.reset();
    rt.rootView.reset();
    rt.library.reset();
    rt.settingsPage.reset();
    rt.desktop.reset();
    // The holders and services the container built, which use the settings follow-ups and
    // the sync service and persistence of the start-up steps; a start after this builds
    // new ones.
    rt.container.reset();
    rt.settingsEffects.reset();
    rt.steps.reset();
    rt.view = nullptr;
}

void finishApp() {
    // The start-up failure's window is the app's own.
    runtime().failure.reset();
}

} // namespace lw
