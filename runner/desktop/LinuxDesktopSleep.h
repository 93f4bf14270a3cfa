// SPDX-License-Identifier: MIT
#pragma once

#include "engine/platform/DesktopSleep.h"

#include <QTimer>

#include <memory>

class QSocketNotifier;

namespace lw {

// The termination handshake of the Linux process. SIGTERM, SIGINT, the end of the
// desktop session and requestTermination() all defer the end and report
// terminationRequested(); allowTermination() ends the event loop with exit code 0, and
// when nobody allows it within 3 s the fallback does so. The signal handler only writes
// a byte to a socket pair; the UI thread reads it.
class LinuxDesktopSleep final : public DesktopSleep {
    Q_OBJECT

  public:
    static constexpr int kFallbackMs = 3000;

    LinuxDesktopSleep();
    ~LinuxDesktopSleep() override;

    void requestTermination() override;
    void allowTermination() override;

  private:
    void installSignalHandlers();

    QTimer m_fallback;
    std::unique_ptr<QSocketNotifier> m_signalNotifier;
};

} // namespace lw
