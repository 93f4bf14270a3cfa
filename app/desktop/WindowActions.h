// SPDX-License-Identifier: MIT
#pragma once

#include <qcoro/qcorotask.h>

namespace lw {

// What the tray, the hotkey and the screen edge do with the docked window.
class WindowActions {
  public:
    WindowActions() = default;
    WindowActions(const WindowActions&) = delete;
    WindowActions& operator=(const WindowActions&) = delete;
    virtual ~WindowActions() = default;

    // Focuses a visible window, else slides it in.
    virtual QCoro::Task<void> showWindow() = 0;
    virtual QCoro::Task<void> toggleWindow() = 0;
    [[nodiscard]] virtual bool slideInProgress() const = 0;
    // While set, the window does not hide when it loses the focus (the tray's menu shows).
    virtual void holdForTrayMenu(bool held) = 0;
};

} // namespace lw
