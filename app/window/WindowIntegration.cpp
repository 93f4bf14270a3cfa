// SPDX-License-Identifier: MIT
#include "app/window/WindowIntegration.h"

#include "app/core/Providers.h"
#include "app/preferences/AppSettingsEffects.h"
#include "app/preferences/SettingsNotifier.h"
#include "app/window/WindowService.h"
#include "app/window/WindowWatcher.h"
#include "engine/Errors.h"
#include "engine/log/Logger.h"
#include "engine/platform/InstanceActivation.h"

namespace lw {

namespace {

// Builds the window's service and watcher in two steps and connects them to the container, the
// settings effects and activation. applyInitialWindowGeometry() has to come first, since attach()
// throws without the service it creates. Both objects share this object's backends and timer
// source, and the watcher keeps a reference to the service.
const Logger kWindowIntegrationLog{QStringLiteral("WindowIntegration")};

} // namespace

// The fallbacks are members of this object, so both backend pointers are never null; m_activation
// has no fallback and may stay null.
WindowIntegration::WindowIntegration(const PlatformFacilities& facilities, QObject* parent)
    : QObject(parent), m_window(facilities.windowManager ? facilities.windowManager : &m_nullWindow),
      m_screens(facilities.screenInfo ? facilities.screenInfo : &m_nullScreens),
      m_activation(facilities.instanceActivation) {}

WindowIntegration::~WindowIntegration() {
    // The watcher saves a pending width through the service, so it goes first.
    m_watcher.reset();
    m_service.reset();
}

QCoro::Task<void> WindowIntegration::applyInitialWindowGeometry(PersistenceService& persistence) {
    // Created before the availability check, so attach() also works where there is no window to
    // dock.
    m_service = std::make_unique<WindowService>(*m_window, *m_screens, persistence, m_timers);
    if (!m_window->isAvailable() || !m_screens->isAvailable()) {
        kWindowIntegrationLog.fine(QStringLiteral("No window to dock on this platform"));
        co_return;
    }
    co_await m_service->applyInitialWindowGeometry();
}

void WindowIntegration::attach(Container& container, AppSettingsEffects& effects) {
    if (!m_service)
        throw StateError(QStringLiteral("windowServiceProvider not initialized"));
    WindowService* service = m_service.get();
    SettingsNotifier* settings = container.read(settingsProvider);
    // Slides throw until the settings are set, and the watcher's events can start one.
    service->setSettings(settings);
    m_watcher = std::make_unique<WindowWatcher>(*service, *settings, m_timers);
    m_watcher->enablePreventClose();
    // The slots get plain pointers; ownership stays with this object.
    container.setOverride(windowServiceProvider, service);
    container.setOverride(windowWatcherProvider, m_watcher.get());

    // nullopt keeps the window's current width, so only the side is read anew.
    effects.windowGeometryHook = [service](bool animate) -> QCoro::Task<void> {
        co_await service->applyWindowGeometry(std::nullopt, animate);
    };

    // A later start of the application is the user asking for the window.
    if (m_activation)
        connect(m_activation, &InstanceActivation::activated, this, [this] { showWindowDetached(); });
}

void WindowIntegration::showWindowDetached() {
    if (!m_service)
        return;
    // The service is a parameter, not a capture: the coroutine keeps its own copy after this
    // temporary lambda is gone.
    [](WindowService* service) -> QCoro::Task<void> {
        try {
            co_await service->showWindow();
        } catch (const std::exception& e) {
            kWindowIntegrationLog.warning(QStringLiteral("Failed to show window"), errorText(e));
        }
    }(m_service.get());
}

} // namespace lw
