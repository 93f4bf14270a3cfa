// SPDX-License-Identifier: MIT
#pragma once

#include <qcoro/qcorotask.h>

#include <optional>

namespace lw {

class PersistenceService;
class PowerSyncService;

// The steps of the start-up sequence that belong to other parts of the system. The
// sequence awaits each one before the next; a step that throws ends start-up, except
// the tray, whose failure is logged.
class StartupSteps {
  public:
    virtual ~StartupSteps() = default;

    // Registers the application's URL scheme (Windows only; elsewhere it does nothing).
    virtual QCoro::Task<void> registerUrlProtocol() = 0;
    virtual QCoro::Task<PersistenceService*> initPreferences() = 0;
    virtual QCoro::Task<PowerSyncService*> createSyncService(PersistenceService& persistence) = 0;
    [[nodiscard]] virtual bool isDesktop() const = 0;
    virtual QCoro::Task<void> initTray() = 0;
    virtual QCoro::Task<void> initWindowManagement() = 0;
    // Docks the window at the stored width ("window_width", default 480).
    virtual QCoro::Task<void> applyInitialWindowGeometry(PersistenceService& persistence) = 0;
    // Never fails; falls back to the primary colour of the scheme seeded with 0xFF007AFF.
    virtual QCoro::Task<std::optional<quint32>> resolveSystemAccentColor() = 0;
};

} // namespace lw
