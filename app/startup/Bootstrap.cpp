// SPDX-License-Identifier: MIT
#include "app/startup/Bootstrap.h"

#include "app/core/Container.h"
#include "app/core/ProcessFlags.h"
#include "app/core/Providers.h"
#include "app/startup/LaunchArguments.h"
#include "app/startup/StartupSteps.h"

namespace lw {

namespace {
// Runs the start-up sequence and collects its results in a new state container. Logging is set up
// first, then preferences, whose service the sync service and the window geometry both need. The
// container holds plain pointers to services the steps created, so whoever owns those services
// must keep them alive while the container is in use.
const Logger kBootstrapLog{QStringLiteral("Init")};
} // namespace

void configureLogging(const QStringList& arguments, LogRoot::Sink logSink) {
    LogRoot::setThreshold(isVerboseLaunch(arguments) ? LogLevel::All : LogLevel::Info);
    LogRoot::setSink(std::move(logSink));
    LogRoot::installQtMessageHandler();
}

QCoro::Task<std::unique_ptr<Container>> bootstrapApp(QStringList arguments, StartupSteps& steps,
                                                     LogRoot::Sink logSink) {
    // The flags describe this start: a start-up run again in one process begins from them.
    processFlags() = ProcessFlags{};
    // The sink is moved since this is its last use; the arguments are still needed for the
    // start-at-login check and the container.
    configureLogging(arguments, std::move(logSink));

    co_await steps.registerUrlProtocol();
    PersistenceService* persistence = co_await steps.initPreferences();
    PowerSyncService* sync = co_await steps.createSyncService(*persistence);

    if (steps.isDesktop()) {
        try {
            co_await steps.initTray();
        } catch (const std::exception& e) {
            // Only a tray failure is survivable here. An exception from any other step leaves the
            // coroutine, and the caller gets no container.
            kBootstrapLog.warning(QStringLiteral("Initializing tray failed: ") + errorText(e));
        }
        co_await steps.initWindowManagement();
        co_await steps.applyInitialWindowGeometry(*persistence);
        // Set for desktops only; elsewhere the flag keeps the default it was reset to above.
        processFlags().showWindowAtStart = !isStartAtLogin(arguments);
    }

    auto container = std::make_unique<Container>();
    container->setOverride(persistenceProvider, persistence);
    container->setOverride(powerSyncServiceProvider, sync);
    container->setOverride(launchArgumentsProvider, arguments);
    container->setOverride(accentColorProvider, co_await steps.resolveSystemAccentColor());
    co_return container;
}

} // namespace lw
