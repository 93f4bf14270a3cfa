// SPDX-License-Identifier: MIT
#pragma once

#include "app/window/QtTimerSource.h"
#include "engine/AppHost.h"
#include "engine/platform/NullScreenInfo.h"
#include "engine/platform/NullWindowManager.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>

namespace lw {

class AppSettingsEffects;
class Container;
class PersistenceService;
class WindowService;
class WindowWatcher;

// The docked window of the running application: picks the runner's window and screen
// backends (the do-nothing ones where it has none), docks the window at start-up and,
// once the state container exists, starts the watcher and answers later starts of the
// application by bringing the window back. Lives for the whole process.
class WindowIntegration : public QObject {
    Q_OBJECT

  public:
    explicit WindowIntegration(const PlatformFacilities& facilities, QObject* parent = nullptr);
    ~WindowIntegration() override;

    // Creates the window service and docks the window at the stored width.
    QCoro::Task<void> applyInitialWindowGeometry(PersistenceService& persistence);

    // Gives the container its window slots, starts the watcher, re-docks on a change of
    // side and follows later starts of the application.
    void attach(Container& container, AppSettingsEffects& effects);

    // Shows the window without waiting for the slide; a failure is logged.
    void showWindowDetached();

    [[nodiscard]] WindowService* service() const { return m_service.get(); }
    [[nodiscard]] WindowWatcher* watcher() const { return m_watcher.get(); }

  private:
    QtTimerSource m_timers;
    NullWindowManager m_nullWindow;
    NullScreenInfo m_nullScreens;
    WindowManager* m_window;
    const ScreenInfo* m_screens;
    InstanceActivation* m_activation;
    std::unique_ptr<WindowService> m_service;
    std::unique_ptr<WindowWatcher> m_watcher;
};

} // namespace lw
