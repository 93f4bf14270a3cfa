// SPDX-License-Identifier: MIT
#pragma once

#include "app/desktop/WindowActions.h"
#include "app/window/WindowWatcher.h"

#include <QPointer>

namespace lw {

class WindowService;
class WindowWatcher;

// The window actions of the running application: the docked window's service, and its
// watcher for the holds (none: nothing holds the window).
class WindowServiceActions final : public WindowActions {
  public:
    WindowServiceActions(WindowService& service, WindowWatcher* watcher)
        : m_service(service), m_watcher(watcher) {}

    QCoro::Task<void> showWindow() override;
    QCoro::Task<void> toggleWindow() override;
    [[nodiscard]] bool slideInProgress() const override;
    void holdForTrayMenu(bool held) override;

  private:
    WindowService& m_service;
    QPointer<WindowWatcher> m_watcher;
};

} // namespace lw
