// SPDX-License-Identifier: MIT
#pragma once
// Quitting the application that runs in the test's process (RunningApp): the runner ends
// its event loop when the termination handshake allows it, so the test runs that loop.
#include <QCoreApplication>
#include <QTimer>

#include <functional>

namespace lw::test {

// What QCoreApplication::exec() answers when `trigger` (run once the loop runs) makes the
// application end its event loop; kStillRunning when it was still running after `ms`.
constexpr int kStillRunning = -99;

inline int exitCodeAfter(const std::function<void()>& trigger, int ms = 30000) {
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(kStillRunning); });
    watchdog.start(ms);
    QTimer::singleShot(0, trigger);
    return QCoreApplication::exec();
}

} // namespace lw::test
