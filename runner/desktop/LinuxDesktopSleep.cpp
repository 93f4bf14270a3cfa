// SPDX-License-Identifier: MIT
#include "runner/desktop/LinuxDesktopSleep.h"

#include "engine/log/Logger.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace lw {

namespace {

int gSignalFds[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    // Only async-signal-safe calls here; a full pipe just drops the extra byte.
    [[maybe_unused]] const ssize_t n = ::write(gSignalFds[0], &byte, 1);
}

} // namespace

LinuxDesktopSleep::LinuxDesktopSleep() {
    m_fallback.setSingleShot(true);
    m_fallback.setInterval(kFallbackMs);
    connect(&m_fallback, &QTimer::timeout, this, [] { QCoreApplication::exit(0); });
    installSignalHandlers();
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // The session manager asks before the session ends; ending then goes the same way.
        connect(gui, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { requestTermination(); });
    }
}

LinuxDesktopSleep::~LinuxDesktopSleep() {
    if (m_signalNotifier) {
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        m_signalNotifier.reset();
        ::close(gSignalFds[0]);
        ::close(gSignalFds[1]);
        gSignalFds[0] = gSignalFds[1] = -1;
    }
}

void LinuxDesktopSleep::installSignalHandlers() {
    if (gSignalFds[0] != -1 ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, gSignalFds) != 0)
        return;
    m_signalNotifier = std::make_unique<QSocketNotifier>(gSignalFds[1], QSocketNotifier::Read);
    connect(m_signalNotifier.get(), &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        while (::read(gSignalFds[1], buffer, sizeof buffer) > 0) {
        }
        requestTermination();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void LinuxDesktopSleep::requestTermination() {
    // A later request replaces the pending fallback, as a second deferral would.
    m_fallback.start();
    Q_EMIT terminationRequested();
}

void LinuxDesktopSleep::allowTermination() {
    QCoreApplication::exit(0);
}

} // namespace lw
