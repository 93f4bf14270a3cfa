// SPDX-License-Identifier: MIT
// The platform plug-in chosen before the application object exists: X11 through
// XWayland in a Wayland session, the user's QT_QPA_PLATFORM always, Qt's own choice
// otherwise; and the variable is gone again for the programs the application starts.
#include "runner/QtPlatformChoice.h"

#include <QTest>

using lw::QtPlatformChoice;
using Session = QtPlatformChoice::Session;

// Lets a Session travel through QVariant as a test column; it has to stand at global scope, ahead
// of the first addColumn<Session>.
Q_DECLARE_METATYPE(Session)

namespace {

// An empty string stands for a variable without a value. The flags qpaPlatformSet and
// inputMethodSet are not touched here; rows that need them set them afterwards.
Session session(const char* type, const char* wayland, const char* display) {
    Session s;
    s.sessionType = QString::fromLatin1(type);
    s.waylandDisplay = QString::fromLatin1(wayland);
    s.x11Display = QString::fromLatin1(display);
    return s;
}

// Works on its own copy of the session. The flag is set apart from the value, so an empty platform
// can still be told from one the user never set.
Session userChose(const char* platform, Session s) {
    s.qpaPlatformSet = true;
    s.qpaPlatform = QString::fromLatin1(platform);
    return s;
}

} // namespace

// The decisions are tested on made-up sessions and callbacks, so no X server or compositor is
// needed. Only inputMethod and environmentOnlyForTheApplication change the real environment, and
// both unset what they used at the end.
class TestQtPlatformChoice : public QObject {
    Q_OBJECT

  private slots:
    void decide_data() {
        QTest::addColumn<Session>("session");
        // What the X11 callback returns if it is called; "probed" says whether it should be. An
        // empty platform means that the choice leaves QT_QPA_PLATFORM alone.
        QTest::addColumn<bool>("xAnswers");
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<bool>("probed");
        QTest::addColumn<QString>("reason");

        QTest::newRow("GNOME Wayland with XWayland")
            << session("wayland", "wayland-0", ":0") << true << QByteArray("xcb") << true
            << QStringLiteral("XWayland on :0");
        QTest::newRow("session type only") << session("wayland", "", ":1") << true << QByteArray("xcb")
                                           << true << QStringLiteral("XWayland on :1");
        QTest::newRow("WAYLAND_DISPLAY only") << session("", "wayland-1", ":0") << true << QByteArray("xcb")
                                              << true << QStringLiteral("a Wayland session");
        QTest::newRow("session type in capitals") << session("Wayland", "", ":0") << true << QByteArray("xcb")
                                                  << true << QStringLiteral("XWayland");
        // The callback would say yes here, yet the platform stays empty: without a display name
        // there is nothing to ask, so probed is false.
        QTest::newRow("Wayland without DISPLAY")
            << session("wayland", "wayland-0", "") << true << QByteArray() << false
            << QStringLiteral("DISPLAY is not set");
        // Differs from the first row in the answer: the display is asked, says no, and the
        // platform is left to Qt.
        QTest::newRow("XWayland does not answer")
            << session("wayland", "wayland-0", ":7") << false << QByteArray() << true
            << QStringLiteral("on :7 does not answer");
        QTest::newRow("X11 session") << session("x11", "", ":0") << true << QByteArray() << false
                                     << QStringLiteral("not a Wayland session");
        QTest::newRow("tty start") << session("tty", "", "") << false << QByteArray() << false
                                   << QStringLiteral("not a Wayland session");
        QTest::newRow("user's wayland wins")
            << userChose("wayland", session("wayland", "wayland-0", ":0")) << true << QByteArray() << false
            << QStringLiteral("ordinary window");
        // The platform is empty although xcb is what will run, because the user's variable already
        // says so and nothing has to be set.
        QTest::newRow("user's xcb") << userChose("xcb", session("wayland", "wayland-0", ":0")) << true
                                    << QByteArray() << false
                                    << QStringLiteral("\"xcb\", as QT_QPA_PLATFORM asks");
        QTest::newRow("user's offscreen on X11")
            << userChose("offscreen", session("x11", "", ":0")) << true << QByteArray() << false
            << QStringLiteral("\"offscreen\", as QT_QPA_PLATFORM asks");
        // Its qpaPlatform is as empty as in a session without a choice; only qpaPlatformSet keeps
        // this row from ending as xcb like the first one.
        QTest::newRow("set but empty is still the user's")
            << userChose("", session("wayland", "wayland-0", ":0")) << true << QByteArray() << false
            << QStringLiteral("as QT_QPA_PLATFORM asks");
    }
    void decide() {
        QFETCH(Session, session);
        QFETCH(bool, xAnswers);
        QFETCH(QByteArray, platform);
        QFETCH(bool, probed);
        QFETCH(QString, reason);
        QStringList asked;
        // Records each display it is asked about, so the test sees whether the probe ran as well
        // as what came of it.
        const QtPlatformChoice choice = QtPlatformChoice::decide(session, [&](const QString& display) {
            asked << display;
            return xAnswers;
        });
        QCOMPARE(choice.platform(), platform);
        // Comparing the whole list also catches a second probe or one for another display: ":7"
        // must give exactly one entry, ":7".
        QCOMPARE(asked, probed ? QStringList{session.x11Display} : QStringList());
        // The rows hold only a fragment of the reason, so its other wording may change freely.
        QVERIFY2(choice.reason().contains(reason), qPrintable(choice.reason()));
    }

    // Qt's Wayland input method crashes on a compositor without a seat: it is left out
    // there, only where Qt really runs on Wayland and the user did not choose one.
    void inputMethod_data() {
        QTest::addColumn<Session>("session");
        QTest::addColumn<int>("seat"); // -1 unknown, 0 none, 1 a seat
        QTest::addColumn<bool>("without");
        Session imChosen = userChose("wayland", session("wayland", "lw-wl", ":0"));
        imChosen.inputMethodSet = true;
        QTest::newRow("user's wayland, no seat")
            << userChose("wayland", session("wayland", "lw-wl", ":0")) << 0 << true;
        QTest::newRow("user's wayland-egl, no seat")
            << userChose("wayland-egl", session("", "lw-wl", "")) << 0 << true;
        QTest::newRow("user's wayland with a seat")
            << userChose("wayland", session("wayland", "lw-wl", ":0")) << 1 << false;
        QTest::newRow("compositor cannot be asked")
            << userChose("wayland", session("wayland", "lw-wl", ":0")) << -1 << false;
        QTest::newRow("user's input method") << imChosen << 0 << false;
        // The empty DISPLAY rules out XWayland, so Qt runs on Wayland and the missing seat
        // matters. The next row differs only in having ":0", which leads to xcb and keeps the
        // input method.
        QTest::newRow("Qt's own Wayland choice, no seat") << session("wayland", "lw-wl", "") << 0 << true;
        QTest::newRow("on X11 through XWayland") << session("wayland", "lw-wl", ":0") << 0 << false;
        QTest::newRow("user's xcb") << userChose("xcb", session("wayland", "lw-wl", ":0")) << 0 << false;
    }
    void inputMethod() {
        QFETCH(Session, session);
        QFETCH(int, seat);
        QFETCH(bool, without);
        const QtPlatformChoice choice = QtPlatformChoice::decide(
            session, [](const QString&) { return true; },
            [seat](const QString& display) -> std::optional<bool> {
                // Any other display is said to have a seat, so asking about the wrong one makes
                // the "no seat" rows fail.
                if (display != QStringLiteral("lw-wl"))
                    return true;
                // Maps -1 to no answer, 0 to false and 1 to true. No answer must not count as a
                // missing seat, as the row "compositor cannot be asked" checks.
                return seat < 0 ? std::nullopt : std::optional<bool>(seat == 1);
            });
        QCOMPARE(choice.withoutInputMethod(), without);
        QCOMPARE(choice.reason().contains(QStringLiteral("no seat")), without);
        // Starts without the variable, so that finding it after applyBeforeApplication() can only
        // be the choice's doing.
        qunsetenv("QT_IM_MODULE");
        choice.applyBeforeApplication();
        QCOMPARE(qEnvironmentVariableIsSet("QT_IM_MODULE"), without);
        choice.restoreAfterApplication();
        QVERIFY(!qEnvironmentVariableIsSet("QT_IM_MODULE"));
        // The XWayland row chooses a platform as well, so this keeps its variable from reaching
        // the next row.
        qunsetenv("QT_QPA_PLATFORM");
    }

    // The variable is set only for the application object and taken away afterwards;
    // a choice that leaves the platform to Qt touches nothing.
    void environmentOnlyForTheApplication() {
        qunsetenv("QT_QPA_PLATFORM");
        const QtPlatformChoice xcb = QtPlatformChoice::decide(session("wayland", "wayland-0", ":0"),
                                                              [](const QString&) { return true; });
        xcb.applyBeforeApplication();
        QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("xcb"));
        xcb.restoreAfterApplication();
        QVERIFY(!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));

        // decide() gets the user's choice through the Session; the real variable is set alongside
        // it to show that apply and restore leave its value alone.
        qputenv("QT_QPA_PLATFORM", "wayland");
        const QtPlatformChoice users = QtPlatformChoice::decide(
            userChose("wayland", session("wayland", "wayland-0", ":0")), [](const QString&) { return true; });
        users.applyBeforeApplication();
        users.restoreAfterApplication();
        // Restoring must not simply unset the variable: here that would lose the user's value for
        // programs started later.
        QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("wayland"));
        qunsetenv("QT_QPA_PLATFORM");
    }
};

// A core application loads no platform plug-in, so the tests can change QT_QPA_PLATFORM without
// affecting their own process and run without a display.
QTEST_GUILESS_MAIN(TestQtPlatformChoice)
#include "tst_qtplatformchoice.moc"
