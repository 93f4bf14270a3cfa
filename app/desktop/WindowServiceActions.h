// SPDX-License-Identifier: MIT
#pragma once

#include "app/desktop/WindowActions.h"

namespace lw {

class WindowService;

// The window actions of the running application: the docked window's service.
class WindowServiceActions final : public WindowActions {
  public:
    explicit WindowServiceActions(WindowService& service) : m_service(service) {}

    QCoro::Task<void> showWindow() override;
    QCoro::Task<void> toggleWindow() override;
    [[nodiscard]] bool slideInProgress() const override;

  private:
    WindowService& m_service;
};

} // namespace lw
