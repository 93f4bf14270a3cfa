// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

namespace lw {

// Termination of the desktop process as a handshake: whoever wants the process to end
// (the user's quit, SIGTERM/SIGINT, the end of the desktop session) goes through the
// backend, which defers the end, reports terminationRequested() and ends the process
// once allowTermination() is called, or on its own after a fallback delay.
class DesktopSleep : public QObject {
    Q_OBJECT

  public:
    DesktopSleep() = default;
    DesktopSleep(const DesktopSleep&) = delete;
    DesktopSleep& operator=(const DesktopSleep&) = delete;
    ~DesktopSleep() override = default;

    // Asks for the process to end; returns at once, the end follows the handshake.
    virtual void requestTermination() = 0;
    // Lets a pending termination go ahead (the process ends with exit code 0). Without a
    // pending termination it ends the process all the same.
    virtual void allowTermination() = 0;

  Q_SIGNALS:
    // A termination is pending; the app finishes its work, then calls allowTermination().
    void terminationRequested();
};

} // namespace lw
