// SPDX-License-Identifier: MIT
// The runner's choice of global hotkeys, against a stand-in desktop portal on a private
// session bus: in a Wayland session the hotkeys the application gets are bound through the
// portal's global shortcuts (the stored combination as the preferred trigger, the
// purpose's description), the desktop's activation reaches the application as the key
// going down, and the end of the runner closes the session; in an X11 session the portal
// is never asked (the X11 grab, which needs an X server, is tst_real_desktop_x11's).
#include "runner/desktop/DesktopRunner.h"
#include "tests/runner/desktop/FakeShortcutsPortal.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/PrivateSessionBus.h"

#include "engine/Errors.h"
#include "engine/channel/BinaryMessenger.h"
#include "engine/platform/HotKeys.h"

#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <memory>

using namespace lw;
using lw::test::awaitTask;
using lw::test::FakeShortcutsPortal;
using lw::test::PrivateSessionBus;

namespace {

const GlobalKeyChord kRunnerChord{0x70013, {QStringLiteral("meta"), QStringLiteral("shift")}};
const HotKeyPurpose kRunnerPurpose{QStringLiteral("show-hide"), QStringLiteral("Show LanternWise")};

} // namespace

class TestDesktopRunner : public QObject {
    Q_OBJECT

    PrivateSessionBus m_bus;
    std::unique_ptr<FakeShortcutsPortal> m_portal;

  private Q_SLOTS:
    void initTestCase() {
        if (!m_bus.start())
            QSKIP("dbus-daemon is not installed");
        // The runner takes the session bus of the process: the private one, before anything
        // has connected to another.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8());
        qunsetenv("WAYLAND_DISPLAY");
        const QDBusConnection service =
            QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("lw-shortcuts-portal"));
        QVERIFY2(service.isConnected(), qPrintable(service.lastError().message()));
        m_portal = std::make_unique<FakeShortcutsPortal>(service);
        QVERIFY(m_portal->publish());
    }

    void cleanupTestCase() {
        m_portal.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("lw-shortcuts-portal"));
        m_bus.stop();
    }

    void hotkeysOfAWaylandSessionGoThroughThePortal() {
        qputenv("XDG_SESSION_TYPE", "wayland");
        m_portal->calls.clear();
        MessengerPair messengers;
        QWindow window;
        auto runner = std::make_unique<DesktopRunner>(messengers.hostSide(), window);
        PlatformFacilities facilities;
        runner->provide(facilities);
        QVERIFY(facilities.hotKeys);
        awaitTask(
            facilities.hotKeys->registerHotKeyAsync(QStringLiteral("id-1"), kRunnerChord, kRunnerPurpose));
        QCOMPARE(m_portal->calls,
                 (QStringList{"CreateSession", "BindShortcuts show-hide LOGO+SHIFT+p Show LanternWise"}));
        QCOMPARE(facilities.hotKeys->desktopTrigger(QStringLiteral("id-1")), QStringLiteral("Shift+Meta+P"));

        QSignalSpy down(facilities.hotKeys, &HotKeys::keyDown);
        m_portal->emitActivated(QStringLiteral("show-hide"));
        QTRY_COMPARE_WITH_TIMEOUT(down.size(), 1, 20000);
        QCOMPARE(down.at(0).at(0).toString(), QStringLiteral("id-1"));

        runner.reset();
        QTRY_COMPARE_WITH_TIMEOUT(m_portal->calls.size(), 3, 20000);
        QCOMPARE(m_portal->calls.last(), QStringLiteral("Close"));
    }

    void hotkeysOfAnX11SessionLeaveThePortalAlone() {
        qputenv("XDG_SESSION_TYPE", "x11");
        m_portal->calls.clear();
        MessengerPair messengers;
        QWindow window;
        DesktopRunner runner(messengers.hostSide(), window);
        PlatformFacilities facilities;
        runner.provide(facilities);
        QVERIFY(facilities.hotKeys);
        // Without an X server the grab has no keyboard to grab: refused, and nothing asked.
        try {
            awaitTask(facilities.hotKeys->registerHotKeyAsync(QStringLiteral("id-1"), kRunnerChord,
                                                              kRunnerPurpose));
        } catch (const AppError&) {
        }
        QCOMPARE(m_portal->calls, QStringList{});
    }
};

QTEST_MAIN(TestDesktopRunner)
#include "tst_desktoprunner.moc"
