// SPDX-License-Identifier: MIT
// The stand-in desktop portal as a process of its own, for driving the running
// application: it takes the portal's name on the session bus (DBUS_SESSION_BUS_ADDRESS),
// prints every call it answers as a line on standard output, and reads commands from
// standard input, one a line:
//   activate ID / deactivate ID      the desktop reports the shortcut pressed / released
//   changed ID TRIGGER               the user rebound it in the desktop's settings
//   quit
#include "tests/runner/desktop/FakeShortcutsPortal.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "fake portal: no session bus\n");
        return 1;
    }
    lw::test::FakeShortcutsPortal portal(bus);
    if (!portal.publish()) {
        std::fprintf(stderr, "fake portal: cannot take the portal's name\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    // The calls as they come, polled: the stand-in records them in its list.
    qsizetype printed = 0;
    QTimer calls;
    QObject::connect(&calls, &QTimer::timeout, [&] {
        for (; printed < portal.calls.size(); ++printed)
            std::printf("%s\n", qPrintable(portal.calls.at(printed)));
        std::fflush(stdout);
    });
    calls.start(20);

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[512];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            app.quit();
            return;
        }
        pending.append(buffer, n);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
            const QStringList words = QString::fromUtf8(pending.left(end)).split(u' ', Qt::SkipEmptyParts);
            pending.remove(0, end + 1);
            const QString command = words.value(0);
            if (command == QLatin1String("activate"))
                portal.emitActivated(words.value(1));
            else if (command == QLatin1String("deactivate"))
                portal.emitDeactivated(words.value(1));
            else if (command == QLatin1String("changed"))
                portal.emitShortcutsChanged(words.value(1), words.value(2));
            else if (command == QLatin1String("quit"))
                app.quit();
        }
    });
    return app.exec();
}
