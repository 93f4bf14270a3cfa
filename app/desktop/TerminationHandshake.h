// SPDX-License-Identifier: MIT
#pragma once

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

namespace lw {

class DesktopSleep;

// Ending the desktop process: disconnect the sync service (at most 2 s), then let the
// pending termination go ahead (at most 2 s). A second report while one runs does
// nothing; a handshake whose last step failed can run again. Never throws.
class TerminationHandshake {
  public:
    static constexpr std::chrono::milliseconds kStepTimeout{2000};

    // Disconnects the sync service's database; installed by whoever creates the service.
    using Disconnect = std::function<QCoro::Task<void>()>;

    explicit TerminationHandshake(DesktopSleep& sleep) : m_sleep(sleep) {}

    void setDisconnect(Disconnect disconnect) { m_disconnect = std::move(disconnect); }

    QCoro::Task<void> terminateDesktopApp();

    [[nodiscard]] bool desktopTerminationInProgress() const { return m_inProgress; }

  private:
    DesktopSleep& m_sleep;
    Disconnect m_disconnect;
    bool m_inProgress = false;
};

} // namespace lw
