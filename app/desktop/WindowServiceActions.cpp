// SPDX-License-Identifier: MIT
#include "app/desktop/WindowServiceActions.h"

#include "app/window/WindowService.h"

namespace lw {

QCoro::Task<void> WindowServiceActions::showWindow() {
    co_await m_service.showWindow();
}

QCoro::Task<void> WindowServiceActions::toggleWindow() {
    co_await m_service.toggleWindow();
}

bool WindowServiceActions::slideInProgress() const {
    return m_service.slideInProgress();
}

void WindowServiceActions::holdForTrayMenu(bool held) {
    if (m_watcher)
        m_watcher->setHeld(WindowWatcher::Hold::TrayMenu, held);
}

} // namespace lw
