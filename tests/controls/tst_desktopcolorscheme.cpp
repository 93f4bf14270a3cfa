// SPDX-License-Identifier: MIT
// The system theme follows the desktop: the portal's "color-scheme" over a private bus,
// read at start and followed through its change signal, the platform's palette where the
// portal is missing or has no preference.
#include "controls/DesktopColorScheme.h"
#include "controls/ThemeBackend.h"
#include "tests/support/PrivateSessionBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QMutex>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>

#include <optional>

using namespace lw;

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");

// The Settings interface of a desktop portal, on a connection of its own so that every
// answer and signal crosses the bus. It holds "group/key" values; without ReadOne it is
// a portal before version 2, which knows only Read. Qt D-Bus may call it on its own
// thread, hence the lock.
class FakeSettingsPortal final : public QDBusVirtualObject {
  public:
    void set(const QString& key, const QVariant& value) {
        const QMutexLocker lock(&m_mutex);
        m_values.insert(kAppearance + u'/' + key, value);
    }
    void reset(bool readOne) {
        const QMutexLocker lock(&m_mutex);
        m_values.clear();
        m_readOne = readOne;
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != kInterface)
            return false;
        const QMutexLocker lock(&m_mutex);
        const QHash<QString, QVariant>& values = m_values;
        const bool readOne = m_readOne;
        const QVariantList args = message.arguments();
        const bool isReadOne = message.member() == QLatin1String("ReadOne");
        if ((isReadOne && !readOne) || (!isReadOne && message.member() != QLatin1String("Read"))) {
            connection.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                         QStringLiteral("no such method")));
            return true;
        }
        const QString name = args.value(0).toString() + u'/' + args.value(1).toString();
        if (!values.contains(name)) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                                     QStringLiteral("no such key")));
            return true;
        }
        const QVariant once = QVariant::fromValue(QDBusVariant(values.value(name)));
        connection.send(message.createReply(isReadOne ? once : QVariant::fromValue(QDBusVariant(once))));
        return true;
    }

  private:
    QMutex m_mutex;
    QHash<QString, QVariant> m_values;
    bool m_readOne = true;
};

enum class Portal { Missing, ReadOne, ReadOnly };

QPalette paletteWithWindow(const QColor& window) {
    QPalette palette = QGuiApplication::palette();
    palette.setColor(QPalette::Window, window);
    return palette;
}

} // namespace

Q_DECLARE_METATYPE(Portal)

class TestDesktopColorScheme : public QObject {
    Q_OBJECT

    test::PrivateSessionBus m_bus;
    FakeSettingsPortal m_portal;
    QPalette m_lightPalette;

    [[nodiscard]] QDBusConnection service() const {
        return QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("lw-scheme-portal"));
    }
    [[nodiscard]] QDBusConnection client() const {
        return QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("lw-scheme-client"));
    }
    // The desktop switches: the new value, then the signal every application hears.
    void switchTo(const QVariant& value, const QString& key = kColorScheme) {
        m_portal.set(key, value);
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
        signal << kAppearance << key << QVariant::fromValue(QDBusVariant(value));
        QVERIFY(service().send(signal));
    }
    void setPortalRunning(bool running) {
        if (running)
            QVERIFY(service().registerService(kService));
        else
            QVERIFY(service().unregisterService(kService));
    }

  private slots:
    void initTestCase() {
        if (!m_bus.start())
            QSKIP("dbus-daemon is not installed");
        // The application's own theme asks the session bus: this one, before anything
        // in the process connects to a session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8());
        QVERIFY2(service().isConnected(), qPrintable(service().lastError().message()));
        QVERIFY(service().registerVirtualObject(kPath, &m_portal));
        QVERIFY(client().isConnected());
        m_lightPalette = paletteWithWindow(QColor(0xf0, 0xf0, 0xf0));
    }

    void cleanupTestCase() {
        QDBusConnection::disconnectFromBus(QStringLiteral("lw-scheme-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("lw-scheme-portal"));
        m_bus.stop();
    }

    void init() {
        m_portal.reset(true);
        QGuiApplication::setPalette(m_lightPalette);
        if (!service().interface()->isServiceRegistered(kService))
            setPortalRunning(true);
    }

    // The portal's preference decides where it states one; no preference, a value it does
    // not define, a value of another type, an unset key or no portal at all leave the
    // choice to the platform's palette.
    void startingPreference_data() {
        QTest::addColumn<Portal>("portal");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("darkPalette");
        QTest::addColumn<bool>("dark");
        const QVariant unset;
        QTest::newRow("prefers dark, light palette") << Portal::ReadOne << QVariant(1u) << false << true;
        QTest::newRow("prefers light, dark palette") << Portal::ReadOne << QVariant(2u) << true << false;
        QTest::newRow("no preference, dark palette") << Portal::ReadOne << QVariant(0u) << true << true;
        QTest::newRow("no preference, light palette") << Portal::ReadOne << QVariant(0u) << false << false;
        QTest::newRow("old portal's Read: dark") << Portal::ReadOnly << QVariant(1u) << false << true;
        QTest::newRow("old portal's Read: light") << Portal::ReadOnly << QVariant(2u) << true << false;
        QTest::newRow("undefined value 7, dark palette") << Portal::ReadOne << QVariant(7u) << true << true;
        QTest::newRow("a string, light palette")
            << Portal::ReadOne << QVariant(QStringLiteral("prefer-dark")) << false << false;
        QTest::newRow("key unset, dark palette") << Portal::ReadOne << unset << true << true;
        QTest::newRow("no portal, dark palette") << Portal::Missing << unset << true << true;
        QTest::newRow("no portal, light palette") << Portal::Missing << unset << false << false;
    }
    void startingPreference() {
        QFETCH(Portal, portal);
        QFETCH(QVariant, value);
        QFETCH(bool, darkPalette);
        QFETCH(bool, dark);
        m_portal.reset(portal == Portal::ReadOne);
        if (value.isValid())
            m_portal.set(kColorScheme, value);
        if (portal == Portal::Missing)
            setPortalRunning(false);
        if (darkPalette)
            QGuiApplication::setPalette(paletteWithWindow(QColor(0x20, 0x20, 0x20)));

        DesktopColorScheme scheme(client());
        QSignalSpy read(&scheme, &DesktopColorScheme::portalRead);
        QVERIFY(read.wait(5000));
        QCOMPARE(scheme.dark(), dark);
    }

    // The theme takes the desktop's preference at start without a fade (the window is
    // still being made) and follows each switch on the desktop with one, in the system
    // mode only; signals of other keys change nothing.
    void followsLiveSwitches() {
        m_portal.set(kColorScheme, 1u);
        // The application's own wiring: the session bus, which is the test's bus here.
        ThemeBackend theme(nullptr);
        theme.setSettings(ThemeMode::System, std::nullopt);
        // Whether the colours on screen were already the new ones when the theme turned.
        std::optional<bool> dark;
        QList<bool> shownAtOnce;
        connect(&theme, &ThemeBackend::colorsChanged, this, [&] {
            if (dark != theme.dark())
                shownAtOnce.append(theme.shownScheme() == theme.targetScheme());
            dark = theme.dark();
        });
        QVERIFY(!theme.dark());
        QTRY_VERIFY(theme.dark());
        QCOMPARE(shownAtOnce, QList<bool>{true});

        switchTo(2u);
        QTRY_VERIFY(!theme.dark());
        QCOMPARE(shownAtOnce, (QList<bool>{true, false}));
        QTRY_VERIFY(!theme.isAnimating());
        QVERIFY(!theme.shownScheme().isDark());

        switchTo(5u, QStringLiteral("contrast"));
        switchTo(1u);
        QTRY_VERIFY(theme.dark());

        // In the light mode a switch changes nothing until the mode is the system's again.
        // The probe shares the theme's connection, so once it has read the portal the theme
        // has had the signal sent before.
        theme.setSettings(ThemeMode::Light, std::nullopt);
        QVERIFY(!theme.dark());
        switchTo(2u);
        switchTo(1u);
        DesktopColorScheme probe(QDBusConnection::sessionBus());
        QSignalSpy probeRead(&probe, &DesktopColorScheme::portalRead);
        QVERIFY(probeRead.wait(5000));
        QVERIFY(probe.dark());
        QVERIFY(!theme.dark());
        theme.setSettings(ThemeMode::System, std::nullopt);
        QVERIFY(theme.dark());

        // Back to no preference: the platform's light palette.
        switchTo(0u);
        QTRY_VERIFY(!theme.dark());
    }

    // A portal that starts after the application is asked then; one that goes leaves the
    // choice to the palette, which is followed as it changes.
    void portalComesAndGoes() {
        setPortalRunning(false);
        m_portal.set(kColorScheme, 1u);
        DesktopColorScheme scheme(client());
        QSignalSpy read(&scheme, &DesktopColorScheme::portalRead);
        QVERIFY(read.wait(5000));
        QVERIFY(!scheme.dark());
        QCOMPARE(scheme.portalPreference(), std::nullopt);

        setPortalRunning(true);
        QVERIFY(read.wait(5000));
        QVERIFY(scheme.dark());

        setPortalRunning(false);
        QTRY_VERIFY(!scheme.dark());

        QSignalSpy changed(&scheme, &DesktopColorScheme::darkChanged);
        QGuiApplication::setPalette(paletteWithWindow(QColor(0x20, 0x20, 0x20)));
        QVERIFY(scheme.dark());
        QCOMPARE(changed.count(), 1);
        QGuiApplication::setPalette(m_lightPalette);
        QVERIFY(!scheme.dark());
    }
};

QTEST_MAIN(TestDesktopColorScheme)
#include "tst_desktopcolorscheme.moc"
