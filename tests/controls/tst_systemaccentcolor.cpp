// SPDX-License-Identifier: MIT
// The desktop's accent colour: the portal's answer over a private bus, and the order in
// which the sources are asked before the fallback seed.
#include "controls/theme/ColorSchemeBuilder.h"
#include "controls/theme/Hct.h"
#include "controls/theme/SystemAccentColor.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/PrivateSessionBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QTest>

#include <qcoro/qcorotimer.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace lw;
using lw::test::awaitTask;
using namespace std::chrono_literals;

namespace {

// The portal's (ddd) colour.
struct Rgb {
    double r = 0;
    double g = 0;
    double b = 0;
};

// The structure brackets give the value the D-Bus signature (ddd); without them it would go out as
// three loose doubles. Registering the type in initTestCase uses this operator to work out that
// signature.
QDBusArgument& operator<<(QDBusArgument& argument, const Rgb& rgb) {
    argument.beginStructure();
    argument << rgb.r << rgb.g << rgb.b;
    argument.endStructure();
    return argument;
}

// Reads the fields in the order the writer puts them. The portal side only sends colours, but
// qDBusRegisterMetaType needs both operators.
const QDBusArgument& operator>>(const QDBusArgument& argument, Rgb& rgb) {
    argument.beginStructure();
    argument >> rgb.r >> rgb.g >> rgb.b;
    argument.endStructure();
    return argument;
}

// How the fake portal answers one method.
struct Answer {
    // The defaults describe a portal that does not know the method, so an Answer nobody filled in
    // comes back as an UnknownMethod error, not as silence.
    enum Kind { Value, Error, Silent } kind = Error;
    QVariant value;
    QString errorName = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");
};

} // namespace

// The macro specialises a template in the global namespace, so the unnamed namespace is closed
// before these lines and reopened after them.
Q_DECLARE_METATYPE(Rgb)
Q_DECLARE_METATYPE(Answer)
Q_DECLARE_METATYPE(std::optional<quint32>)

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// The Settings interface of the desktop portal, on its own connection so that the
// answers really cross the bus (a call within one connection skips the marshalling).
class FakePortal final : public QDBusVirtualObject {
  public:
    // Answers are keyed by method name. The calls list keeps the order of arrival, which lets a
    // test check that ReadOne was tried before Read. init() empties both.
    QHash<QString, Answer> answers;
    QStringList calls;

    QString introspect(const QString&) const override { return {}; }

    // Returning false leaves the message to QtDBus; returning true says it has been dealt with, so
    // no automatic reply follows.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QLatin1String("org.freedesktop.portal.Settings"))
            return false;
        // Noted before the arguments are checked, so a call with the wrong key still shows up in
        // the list.
        calls << message.member();
        const QVariantList expectedArgs{QStringLiteral("org.freedesktop.appearance"),
                                        QStringLiteral("accent-color")};
        // Exactly these two strings in this order are accepted. Any other request gets an error,
        // so a reader asking for the wrong setting cannot pass the rows that expect a colour.
        if (message.arguments() != expectedArgs) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                                     QStringLiteral("unexpected key")));
            return true;
        }
        // A method without an entry yields a default Answer, that is, UnknownMethod.
        const Answer answer = answers.value(message.member());
        switch (answer.kind) {
        case Answer::Value:
            connection.send(message.createReply(answer.value));
            break;
        case Answer::Error:
            connection.send(message.createErrorReply(answer.errorName, QStringLiteral("no answer")));
            break;
        // Handled but never answered: the caller hears nothing and has to run into its own
        // timeout.
        case Answer::Silent:
            break;
        }
        return true;
    }
};

// QDBusVariant makes the value travel as D-Bus type v, with the inner type carried inside it.
// Passing the plain value would put the bare type in the reply instead.
QVariant variantOf(const QVariant& inner) {
    return QVariant::fromValue(QDBusVariant(inner));
}
QVariant rgb(double r, double g, double b) {
    return QVariant::fromValue(Rgb{r, g, b});
}
// ReadOne answers v((ddd)); Read wraps that once more: v(v((ddd))).
Answer readOneValue(const QVariant& inner) {
    return {Answer::Value, variantOf(inner), {}};
}
Answer readValue(const QVariant& inner) {
    return {Answer::Value, variantOf(variantOf(inner)), {}};
}
Answer error(const char* name) {
    return {Answer::Error, {}, QString::fromLatin1(name)};
}
Answer unknownMethod() {
    return {};
}

// What one fake source does when asked.
enum class SourceKind { Gives, Empty, Throws, FailsLater };

// The throw comes after the first suspension, so the caller already holds a task and meets the
// exception only when awaiting it. This is the counterpart of SourceKind::Throws, which fails
// before a task exists.
QCoro::Task<std::optional<quint32>> failLater() {
    co_await QCoro::sleepFor(1ms);
    throw std::runtime_error("dynamic colour plugin gone");
    co_return std::nullopt;
}

// The colour is taken by value so that the coroutine frame owns it across the sleep. The short
// sleep makes the answer arrive asynchronously, not within the call itself.
QCoro::Task<std::optional<quint32>> giveLater(std::optional<quint32> colour) {
    co_await QCoro::sleepFor(1ms);
    co_return colour;
}

// The lambda is a plain function that returns a task, not a coroutine itself, since it has no co_
// keyword. That is why its throw leaves the call directly. The log is held by pointer and must
// outlive the source; the other captures are copies.
SystemAccentColor::Source fakeSource(QStringList* asked, QString name, SourceKind kind, quint32 colour) {
    return [asked, name, kind, colour]() -> QCoro::Task<std::optional<quint32>> {
        *asked << name;
        // The name is logged before this point, so a source that throws still counts as asked.
        switch (kind) {
        case SourceKind::Gives:
            return giveLater(colour);
        case SourceKind::Empty:
            return giveLater(std::nullopt);
        case SourceKind::Throws:
            throw std::runtime_error("no such facility");
        case SourceKind::FailsLater:
            break;
        }
        return failLater();
    };
}

// Used on both sides of a comparison to make a mismatch readable. The upper-casing also takes in
// the prefix: 0xFF004020 becomes "0XFF004020".
QString hex(quint32 argb) {
    return QStringLiteral("0x%1").arg(argb, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace

Q_DECLARE_METATYPE(SourceKind)

class TestSystemAccentColor : public QObject {
    Q_OBJECT

    test::PrivateSessionBus m_bus;
    QString m_address;
    FakePortal m_portal;

    // connectToBus with a name already in use returns the existing connection, so repeated calls
    // share one. Its name differs from the portal's, which keeps the two ends on separate
    // connections.
    [[nodiscard]] QDBusConnection client() const {
        return QDBusConnection::connectToBus(m_address, QStringLiteral("lw-accent-client"));
    }

  private slots:
    // The Rgb type must be registered before a colour is sent. A skip here skips every test in the
    // class, so none of them runs without the private bus.
    void initTestCase() {
        qDBusRegisterMetaType<Rgb>();
        // A private bus: the test never asks the desktop's own portal.
        if (!m_bus.start())
            QSKIP("dbus-daemon is not installed");
        m_address = m_bus.address();
        QDBusConnection service =
            QDBusConnection::connectToBus(m_address, QStringLiteral("lw-accent-portal"));
        QVERIFY2(service.isConnected(), qPrintable(service.lastError().message()));
        QVERIFY(service.registerVirtualObject(kPortalPath, &m_portal));
        QVERIFY(client().isConnected());
    }

    // Both connections are closed by name while the daemon still runs, then the bus is stopped.
    void cleanupTestCase() {
        QDBusConnection::disconnectFromBus(QStringLiteral("lw-accent-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("lw-accent-portal"));
        m_bus.stop();
    }

    // Runs before every test and every data row, so no answer or logged call leaks into the next
    // one. The service name is claimed again because missingPortalGivesNone gives it up; claiming
    // a name this connection already owns also succeeds.
    void init() {
        m_portal.answers.clear();
        m_portal.calls.clear();
        QDBusConnection service =
            QDBusConnection::connectToBus(m_address, QStringLiteral("lw-accent-portal"));
        QVERIFY(service.registerService(kPortalService));
    }

    // The portal's answer: ReadOne first, Read only for portals that lack ReadOne. An
    // answer that is not an (ddd) triple in 0..1 means the desktop has no accent colour.
    void portalAnswer_data() {
        QTest::addColumn<Answer>("readOne");
        QTest::addColumn<Answer>("read");
        QTest::addColumn<std::optional<quint32>>("expected");
        QTest::addColumn<QStringList>("calls");
        const QStringList readOneOnly{QStringLiteral("ReadOne")};
        const QStringList both{QStringLiteral("ReadOne"), QStringLiteral("Read")};
        const std::optional<quint32> none;

        // Each channel is scaled by 255 and rounded, with full alpha: 0.208 gives 53.04 (0x35),
        // 0.518 gives 132.09 (0x84) and 0.894 gives 227.97 (0xE4). Cutting off the fraction would
        // make the last one 0xE3.
        QTest::newRow("ReadOne: GNOME blue") << readOneValue(rgb(0.208, 0.518, 0.894)) << unknownMethod()
                                             << std::optional<quint32>(0xFF3584E4) << readOneOnly;
        QTest::newRow("ReadOne: black at the lower bound")
            << readOneValue(rgb(0, 0, 0)) << unknownMethod() << std::optional<quint32>(0xFF000000)
            << readOneOnly;
        QTest::newRow("ReadOne: white at the upper bound")
            << readOneValue(rgb(1, 1, 1)) << unknownMethod() << std::optional<quint32>(0xFFFFFFFF)
            << readOneOnly;
        // 0.5 * 255 is 127.5, which must become 128 (0x80).
        QTest::newRow("ReadOne: halves round up") << readOneValue(rgb(0.5, 0.5, 0.5)) << unknownMethod()
                                                  << std::optional<quint32>(0xFF808080) << readOneOnly;
        QTest::newRow("old portal: Read's double variant")
            << unknownMethod() << readValue(rgb(0.208, 0.518, 0.894)) << std::optional<quint32>(0xFF3584E4)
            << both;
        // An error other than UnknownMethod leads on to Read as well, hence both calls are
        // expected.
        QTest::newRow("unset key on both methods")
            << error("org.freedesktop.portal.Error.NotFound")
            << error("org.freedesktop.portal.Error.NotFound") << none << both;

        // ReadOne did reply here, so its bad value settles the matter and Read is not tried.
        // Unchecked, 1.2 would scale to 306 and overflow its byte.
        QTest::newRow("red above 1") << readOneValue(rgb(1.2, 0.5, 0.5)) << unknownMethod() << none
                                     << readOneOnly;
        QTest::newRow("blue below 0")
            << readOneValue(rgb(0.5, 0.5, -0.01)) << unknownMethod() << none << readOneOnly;
        QTest::newRow("unset marker -1,-1,-1")
            << readOneValue(rgb(-1, -1, -1)) << unknownMethod() << none << readOneOnly;
        // NaN compares false with everything, so a check phrased as "below 0 or above 1" would let
        // it through.
        QTest::newRow("not a number") << readOneValue(rgb(std::numeric_limits<double>::quiet_NaN(), 0.5, 0.5))
                                      << unknownMethod() << none << readOneOnly;
        QTest::newRow("Read out of range")
            << unknownMethod() << readValue(rgb(0.2, 2.0, 0.2)) << none << both;

        QTest::newRow("a string instead of (ddd)")
            << readOneValue(QStringLiteral("#3584e4")) << unknownMethod() << none << readOneOnly;
        QTest::newRow("an ARGB number instead of (ddd)")
            << readOneValue(QVariant::fromValue(0xFF3584E4u)) << unknownMethod() << none << readOneOnly;
        // The same kind of numbers, but with signature ad in place of (ddd): the type must match,
        // not just the contents.
        QTest::newRow("an array of doubles instead of (ddd)")
            << readOneValue(QVariant::fromValue(QList<double>{0.2, 0.5, 0.9})) << unknownMethod() << none
            << readOneOnly;
    }
    void portalAnswer() {
        QFETCH(Answer, readOne);
        QFETCH(Answer, read);
        QFETCH(std::optional<quint32>, expected);
        QFETCH(QStringList, calls);
        m_portal.answers.insert(QStringLiteral("ReadOne"), readOne);
        m_portal.answers.insert(QStringLiteral("Read"), read);
        const std::optional<quint32> accent = awaitTask(SystemAccentColor::readPortal(client(), 2000ms));
        QCOMPARE(accent, expected);
        // The result alone would not show a needless second request; the call list does.
        QCOMPARE(m_portal.calls, calls);
    }

    // A portal that never answers holds up start-up at most for the two timeouts.
    void silentPortalTimesOut() {
        m_portal.answers.insert(QStringLiteral("ReadOne"), Answer{Answer::Silent, {}, {}});
        m_portal.answers.insert(QStringLiteral("Read"), Answer{Answer::Silent, {}, {}});
        QElapsedTimer timer;
        timer.start();
        const std::optional<quint32> accent = awaitTask(SystemAccentColor::readPortal(client(), 150ms));
        QCOMPARE(accent, std::optional<quint32>());
        // Two waits of 150 ms come to about 300 ms. The bound leaves room for a slow machine, yet
        // stays far below D-Bus's usual 25 second default, so a reader ignoring its timeout
        // argument fails here.
        QVERIFY2(timer.elapsed() < 1500, qPrintable(QString::number(timer.elapsed())));
    }

    void missingPortalGivesNone() {
        QDBusConnection service =
            QDBusConnection::connectToBus(m_address, QStringLiteral("lw-accent-portal"));
        // Only the name goes; the connection and the object stay up. The empty call list then
        // shows that nothing reached the object by another way.
        QVERIFY(service.unregisterService(kPortalService));
        QCOMPARE(awaitTask(SystemAccentColor::readPortal(client(), 2000ms)), std::optional<quint32>());
        QVERIFY(m_portal.calls.isEmpty());
    }

    void noBusGivesNone() {
        const QString name = QStringLiteral("lw-accent-nobus");
        QDBusConnection bus =
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/lw-bus"), name);
        // Checked first so that the next line really runs on a connection that never opened.
        QVERIFY(!bus.isConnected());
        QCOMPARE(awaitTask(SystemAccentColor::readPortal(bus, 2000ms)), std::optional<quint32>());
        QDBusConnection::disconnectFromBus(name);
    }

    // Each source is asked in turn until one gives a colour; an empty answer, an error
    // when asked or a failure later all move on. The colour is the light scheme's
    // primary of that seed; 0xFF007AFF seeds it when no source gives one.
    void resolveOrder_data() {
        QTest::addColumn<QList<SourceKind>>("kinds");
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<QStringList>("asked");
        using K = SourceKind;
        const quint32 fallback = 0xFF007AFF;
        // Builds the expected log, numbered from 1 as in resolveOrder(): names(2) is "source 1",
        // "source 2".
        const auto names = [](int n) {
            QStringList list;
            for (int i = 1; i <= n; ++i)
                list << QStringLiteral("source %1").arg(i);
            return list;
        };
        // Source i gives the colour 0xFF000000 | (0x40 * i) << 8 | 0x20 when it gives one.
        QTest::newRow("first source wins")
            << QList<K>{K::Gives, K::Gives, K::Gives, K::Gives} << 0xFF004020u << names(1);
        QTest::newRow("empty first, second wins")
            << QList<K>{K::Empty, K::Gives, K::Gives, K::Gives} << 0xFF008020u << names(2);
        QTest::newRow("error when asked moves on")
            << QList<K>{K::Throws, K::Gives, K::Gives, K::Gives} << 0xFF008020u << names(2);
        QTest::newRow("later failure moves on")
            << QList<K>{K::FailsLater, K::Empty, K::Gives, K::Gives} << 0xFF00C020u << names(3);
        // For source 4, 0x40 * 4 is 0x100, which spills over from green into red: 0xFF010020.
        QTest::newRow("only the last source answers")
            << QList<K>{K::Empty, K::Throws, K::FailsLater, K::Gives} << 0xFF010020u << names(4);
        QTest::newRow("nobody answers: fallback seed")
            << QList<K>{K::Empty, K::Throws, K::FailsLater, K::Empty} << fallback << names(4);
        QTest::newRow("every source fails: fallback seed")
            << QList<K>{K::Throws, K::FailsLater, K::Throws, K::FailsLater} << fallback << names(4);
        QTest::newRow("no sources: fallback seed") << QList<K>{} << fallback << QStringList{};
    }
    void resolveOrder() {
        QFETCH(QList<SourceKind>, kinds);
        QFETCH(quint32, seed);
        QFETCH(QStringList, asked);
        // Declared before the sources because each of them writes to it through a pointer.
        QStringList log;
        std::vector<SystemAccentColor::Source> sources;
        for (int i = 0; i < kinds.size(); ++i)
            sources.push_back(fakeSource(&log, QStringLiteral("source %1").arg(i + 1), kinds[i],
                                         0xFF000020u | (quint32(0x40 * (i + 1)) << 8)));
        const quint32 accent = awaitTask(SystemAccentColor::resolve(std::move(sources)));
        // The expected colour comes from the same builder, so this checks which seed was chosen,
        // not the colour maths. The tone and hue are checked separately in
        // resolvedColourIsTheLightPrimary().
        QCOMPARE(hex(accent), hex(ColorSchemeBuilder::build(seed, Brightness::Light).primary));
        QCOMPARE(log, asked);
    }

    // The colour handed on is the seed's light primary: its hue, at tone 40, opaque.
    void resolvedColourIsTheLightPrimary() {
        const quint32 accent = awaitTask(SystemAccentColor::resolve({}));
        // Guards against the seed being handed on unchanged.
        QVERIFY(accent != 0xFF007AFFu);
        QCOMPARE(accent >> 24, 0xFFu);
        const color::Hct primary = color::Hct::fromArgb(accent);
        const color::Hct seed = color::Hct::fromArgb(0xFF007AFFu);
        // The tolerances allow for rounding to 8-bit channels. A plain hue difference is enough
        // because this blue lies far from the wrap at 360 degrees.
        QVERIFY2(std::abs(primary.tone() - 40.0) < 1.0, qPrintable(QString::number(primary.tone())));
        QVERIFY2(std::abs(primary.hue() - seed.hue()) < 2.0, qPrintable(QString::number(primary.hue())));
    }
};

// A core application is enough: D-Bus and timers need an event loop but no display.
QTEST_GUILESS_MAIN(TestSystemAccentColor)
#include "tst_systemaccentcolor.moc"
