// SPDX-License-Identifier: MIT
// Global hotkeys in a Wayland session, against a stand-in desktop portal on a private
// bus: the hotkey is bound through the portal's global shortcuts (session, preferred
// trigger, description), the desktop's activations and rebindings reach the application,
// the session is released on unregistration and at the end; where the portal is
// missing or refuses, the fallback (the X11 grab) registers, and only when that refuses
// too the registration fails.
#include "runner/desktop/PortalHotKeys.h"
#include "tests/runner/desktop/FakeShortcutsPortal.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/FakeHotKeys.h"
#include "tests/support/PrivateSessionBus.h"

#include "engine/Errors.h"
#include "engine/log/Logger.h"

#include <QSignalSpy>
#include <QTest>

using namespace lw;
using lw::test::awaitTask;
using lw::test::FakeHotKeys;
using lw::test::FakeShortcutsPortal;
using lw::test::PrivateSessionBus;

namespace {

const GlobalKeyChord kMetaShiftP{0x70013, {QStringLiteral("meta"), QStringLiteral("shift")}};
const HotKeyPurpose kShowHide{QStringLiteral("show-hide"), QStringLiteral("Show LanternWise")};

// What the stand-in does for one case.
enum class Portal { Binds, Absent, WithoutShortcuts, CreateRefused, BindCancelled, BindRefused };

} // namespace

Q_DECLARE_METATYPE(Portal)

class TestPortalHotKeys : public QObject {
    Q_OBJECT

    PrivateSessionBus m_bus;
    QString m_address;
    std::unique_ptr<FakeShortcutsPortal> m_portal;
    QStringList m_log;

    [[nodiscard]] QDBusConnection client() const {
        return QDBusConnection::connectToBus(m_address, QStringLiteral("lw-shortcuts-client"));
    }
    [[nodiscard]] QDBusConnection service() const {
        return QDBusConnection::connectToBus(m_address, QStringLiteral("lw-shortcuts-portal"));
    }

    struct Backend {
        FakeHotKeys* fallback;
        std::unique_ptr<PortalHotKeys> keys;
    };
    Backend backend() {
        auto fallback = std::make_unique<FakeHotKeys>();
        FakeHotKeys* raw = fallback.get();
        return {raw, std::make_unique<PortalHotKeys>(client(), std::move(fallback))};
    }
    static void registerToggle(PortalHotKeys& keys, const QString& id = QStringLiteral("id-1"),
                               const GlobalKeyChord& chord = kMetaShiftP) {
        awaitTask(keys.registerHotKeyAsync(id, chord, kShowHide));
    }
    // The stand-in has seen `count` calls; signals and Close cross the bus on their own.
    void waitForCalls(int count) { QTRY_COMPARE_WITH_TIMEOUT(m_portal->calls.size(), count, 10000); }

  private slots:
    void initTestCase() {
        if (!m_bus.start())
            QSKIP("dbus-daemon is not installed");
        m_address = m_bus.address();
        QVERIFY2(service().isConnected(), qPrintable(service().lastError().message()));
        QVERIFY(client().isConnected());
        LogRoot::setThreshold(LogLevel::All);
        LogRoot::setSink([this](const LogRecord& record) { m_log << record.message; });
    }

    void cleanupTestCase() {
        LogRoot::setSink({});
        m_portal.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("lw-shortcuts-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("lw-shortcuts-portal"));
        m_bus.stop();
    }

    void init() {
        m_log.clear();
        m_portal = std::make_unique<FakeShortcutsPortal>(service());
        QVERIFY(m_portal->publish());
    }

    void cleanup() {
        m_portal->withdraw();
        m_portal.reset();
    }

    // The portal's trigger format: its modifier names, then the key's keysym name.
    void preferredTrigger_data() {
        QTest::addColumn<quint32>("usage");
        QTest::addColumn<QStringList>("modifiers");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("default") << 0x70013u << QStringList{"meta", "shift"} << "LOGO+SHIFT+p";
        QTest::newRow("control alt F5") << 0x7003Eu << QStringList{"control", "alt"} << "CTRL+ALT+F5";
        QTest::newRow("space") << 0x7002Cu << QStringList{"alt"} << "ALT+space";
        QTest::newRow("digit") << 0x7001Eu << QStringList{"control"} << "CTRL+1";
        QTest::newRow("a repeated modifier once") << 0x70004u << QStringList{"shift", "shift"} << "SHIFT+a";
        QTest::newRow("no modifier") << 0x70045u << QStringList{} << "F12";
    }
    void preferredTrigger() {
        QFETCH(quint32, usage);
        QFETCH(QStringList, modifiers);
        QFETCH(QString, trigger);
        QCOMPARE(PortalHotKeys::preferredTrigger({usage, modifiers}), trigger);
    }

    void preferredTriggerRefuses_data() {
        QTest::addColumn<quint32>("usage");
        QTest::addColumn<QStringList>("modifiers");
        QTest::newRow("caps lock") << 0x70013u << QStringList{"capsLock"};
        QTest::newRow("fn") << 0x70013u << QStringList{"fn", "shift"};
        QTest::newRow("unknown key") << 0x7FFFFu << QStringList{"meta"};
    }
    void preferredTriggerRefuses() {
        QFETCH(quint32, usage);
        QFETCH(QStringList, modifiers);
        QVERIFY_THROWS_EXCEPTION(AppError, (void)PortalHotKeys::preferredTrigger({usage, modifiers}));
    }

    // Either it is bound through the portal, or the fallback registers it, with one log
    // line about the X11 grab's limit.
    void portalOrFallback_data() {
        QTest::addColumn<Portal>("portal");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("onFallback");
        const QString bind = QStringLiteral("BindShortcuts show-hide LOGO+SHIFT+p Show LanternWise");
        QTest::newRow("bound by the portal") << Portal::Binds << QStringList{"CreateSession", bind} << false;
        QTest::newRow("no portal on the bus") << Portal::Absent << QStringList{} << true;
        QTest::newRow("a portal without global shortcuts")
            << Portal::WithoutShortcuts << QStringList{} << true;
        QTest::newRow("session refused") << Portal::CreateRefused << QStringList{"CreateSession"} << true;
        QTest::newRow("the user cancels the binding")
            << Portal::BindCancelled << QStringList{"CreateSession", bind, "Close"} << true;
        QTest::newRow("binding refused")
            << Portal::BindRefused << QStringList{"CreateSession", bind, "Close"} << true;
    }
    void portalOrFallback() {
        QFETCH(Portal, portal);
        QFETCH(QStringList, calls);
        QFETCH(bool, onFallback);
        switch (portal) {
        case Portal::Binds:
            break;
        case Portal::Absent:
            m_portal->withdraw();
            break;
        case Portal::WithoutShortcuts:
            m_portal->offersShortcuts = false;
            break;
        case Portal::CreateRefused:
            m_portal->createResponse = 2;
            break;
        case Portal::BindCancelled:
            m_portal->bindResponse = 1;
            break;
        case Portal::BindRefused:
            m_portal->bindResponse = 2;
            break;
        }
        Backend b = backend();
        QSignalSpy triggers(b.keys.get(), &HotKeys::desktopTriggerChanged);
        registerToggle(*b.keys);
        waitForCalls(int(calls.size()));
        QCOMPARE(m_portal->calls, calls);
        QCOMPARE(b.fallback->log, onFallback ? QStringList{"register 458771 meta,shift"} : QStringList{});
        QCOMPARE(b.keys->desktopTrigger(QStringLiteral("id-1")),
                 onFallback ? QString() : QStringLiteral("Shift+Meta+P"));
        QCOMPARE(triggers.size(), onFallback ? 0 : 1);
        const qsizetype notes =
            m_log.filter(QStringLiteral("works only while an X11 window has the focus")).size();
        QCOMPARE(notes, onFallback ? 1 : 0);

        // A second registration on the fallback does not repeat the note.
        if (onFallback) {
            b.keys->unregisterHotKey(QStringLiteral("id-1"));
            registerToggle(*b.keys, QStringLiteral("id-2"));
            QCOMPARE(m_log.filter(QStringLiteral("works only while an X11 window has the focus")).size(), 1);
        }
    }

    // Nothing at all could register: the refusal reaches the caller.
    void bothRefuse() {
        m_portal->bindResponse = 2;
        Backend b = backend();
        b.fallback->refuse = true;
        QVERIFY_THROWS_EXCEPTION(AppError, registerToggle(*b.keys));
        QCOMPARE(b.keys->desktopTrigger(QStringLiteral("id-1")), QString());
    }

    // A portal that answers before its reply has been read still counts.
    void responseBeforeReply() {
        m_portal->respondBeforeReply = true;
        Backend b = backend();
        registerToggle(*b.keys);
        QCOMPARE(b.keys->desktopTrigger(QStringLiteral("id-1")), QStringLiteral("Shift+Meta+P"));
        QVERIFY(b.fallback->log.isEmpty());
    }

    // The desktop's key presses: one keyDown per press (a press held down reports once),
    // and only for this application's session.
    void activations() {
        Backend b = backend();
        registerToggle(*b.keys);
        QSignalSpy down(b.keys.get(), &HotKeys::keyDown);

        m_portal->emitActivated(QStringLiteral("show-hide"));
        QTRY_COMPARE_WITH_TIMEOUT(down.size(), 1, 10000);
        QCOMPARE(down.at(0).at(0).toString(), QStringLiteral("id-1"));

        // Held: a second Activated before the Deactivated; then another session's press
        // and an unknown shortcut; then a real second press. Only that one counts.
        m_portal->emitActivated(QStringLiteral("show-hide"));
        m_portal->emitDeactivated(QStringLiteral("show-hide"));
        m_portal->emitActivated(QStringLiteral("show-hide"),
                                QStringLiteral("/org/freedesktop/portal/desktop/session/x/other"));
        m_portal->emitActivated(QStringLiteral("something-else"));
        m_portal->emitDeactivated(QStringLiteral("show-hide"));
        m_portal->emitActivated(QStringLiteral("show-hide"));
        QTRY_COMPARE_WITH_TIMEOUT(down.size(), 2, 10000);
        // Everything sent before has been delivered by now: signals keep their order.
        QCOMPARE(down.size(), 2);
    }

    // The user rebinds the shortcut in the desktop's settings.
    void rebindingInTheDesktop() {
        Backend b = backend();
        registerToggle(*b.keys);
        QSignalSpy triggers(b.keys.get(), &HotKeys::desktopTriggerChanged);
        m_portal->emitShortcutsChanged(QStringLiteral("show-hide"), QStringLiteral("Ctrl+Alt+L"));
        QTRY_COMPARE_WITH_TIMEOUT(triggers.size(), 1, 10000);
        QCOMPARE(triggers.at(0).at(0).toString(), QStringLiteral("id-1"));
        QCOMPARE(triggers.at(0).at(1).toString(), QStringLiteral("Ctrl+Alt+L"));
        QCOMPARE(b.keys->desktopTrigger(QStringLiteral("id-1")), QStringLiteral("Ctrl+Alt+L"));
    }

    // Replacing the combination releases the old session and binds the new one; the end
    // of the backend releases what is left.
    void releasedOnChangeAndAtTheEnd() {
        Backend b = backend();
        registerToggle(*b.keys);
        const QString first = m_portal->session;
        QVERIFY(!first.isEmpty());

        b.keys->unregisterHotKey(QStringLiteral("id-1"));
        registerToggle(*b.keys, QStringLiteral("id-2"), {0x7003Eu, {QStringLiteral("control")}});
        waitForCalls(5);
        QCOMPARE(m_portal->calls.mid(2),
                 (QStringList{"Close", "CreateSession", "BindShortcuts show-hide CTRL+F5 Show LanternWise"}));
        QVERIFY(m_portal->session != first);

        b.keys.reset();
        waitForCalls(6);
        QCOMPARE(m_portal->calls.last(), QStringLiteral("Close"));
        QVERIFY(m_portal->session.isEmpty());
    }

    void unregisterAllReleases() {
        Backend b = backend();
        registerToggle(*b.keys);
        b.keys->unregisterAll();
        waitForCalls(3);
        QCOMPARE(m_portal->calls.last(), QStringLiteral("Close"));
        QCOMPARE(b.fallback->log, QStringList{"unregisterAll"});
        QCOMPARE(b.keys->desktopTrigger(QStringLiteral("id-1")), QString());
    }
};

QTEST_GUILESS_MAIN(TestPortalHotKeys)
#include "tst_portalhotkeys.moc"
