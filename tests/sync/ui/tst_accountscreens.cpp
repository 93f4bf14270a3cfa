// SPDX-License-Identifier: MIT
// The sign-in sheet and the e-mail page over the dev backend: the choices per platform,
// the hidden e-mail choice, the OAuth start in the browser and the close once the
// callback signed the user in, the welcome texts, and the e-mail page's checks, modes
// and answers (with and without confirmation of new addresses).
#include "sync/backend/BackendAccess.h"
#include "sync/backend/LoginCallbackHandler.h"
#include "sync/ui/AccountScreens.h"
#include "sync/ui/AuthSheetController.h"
#include "sync/ui/EmailAuthController.h"
#include "tests/backend/DevBackendFixture.h"
#include "tests/support/AwaitTask.h"

#include <QSignalSpy>
#include <QTest>

using namespace lw;

namespace {

// Records what the screens asked of the application.
class FakeScreens final : public AccountScreens {
  public:
    // Keeps a reference, not a copy: build it after the test's last replacement of `backend`,
    // because assigning a new BackendAccess destroys the one referred to here.
    explicit FakeScreens(BackendAccess& backend) : m_backend(backend) {}

    QStringList toasts;
    QStringList errors;
    // Filled by toasts and error toasts alike, one entry per call in call order, so it lines up
    // with one of the two lists only while the other is empty.
    QList<double> margins;
    QStringList opened;
    int windowShows = 0;
    QString platformName = QStringLiteral("linux");

    void showToast(const QString& text, double margin) override {
        toasts << text;
        margins << margin;
    }
    void showErrorToast(const QString& text, double margin) override {
        errors << text;
        margins << margin;
    }
    // Reports success without starting anything, so the caller goes on as if a browser had opened;
    // the test then plays the browser with the recorded address.
    QCoro::Task<bool> openInBrowser(QString address) override {
        opened << address;
        co_return true;
    }
    void showWindowSoon() override { ++windowShows; }
    [[nodiscard]] QString platform() const override { return platformName; }
    [[nodiscard]] BackendAccess& backend() const override { return m_backend; }

  private:
    BackendAccess& m_backend;
};

// Keeps the order of the options, so comparing its result checks the order of the choices as well
// as their presence. An option without a key would show up as an empty string.
QStringList keys(const QVariantList& options) {
    QStringList out;
    for (const QVariant& o : options)
        out << o.toMap().value("key").toString();
    return out;
}

// Wraps hand-written JSON as a user, which lets the welcome texts be checked for accounts that
// never signed in.
BackendUser userOf(const QJsonObject& raw) {
    return BackendUser{raw};
}

} // namespace

// The dev backend is started once and serves all test functions, while init() gives each of them,
// and each data row, a new client without a stored session. Accounts are not removed in between,
// so a test that creates one uses an address of its own. Controllers and FakeScreens live inside a
// single test function and reach the client through the reference FakeScreens holds.
class TestAccountScreens : public QObject {
    Q_OBJECT

    test::DevBackendFixture fx;
    QTemporaryDir dir;
    std::unique_ptr<BackendAccess> backend = std::make_unique<BackendAccess>();

    // Puts a signed-out, configured client in place. The assignment destroys the previous client
    // first, so that one is gone before its session file is removed, and the wait at the end lets
    // a test use the client at once.
    void initialise() {
        backend = std::make_unique<BackendAccess>();
        BackendSettings s;
        s.projectUrl = fx.backend->baseUrl();
        s.publishableKey = fx.backend->settings().publishableKey;
        // Must come before the store is opened on the same path; otherwise a session an earlier
        // test left there could be taken up and the test would start signed in.
        QFile::remove(dir.filePath("session.json"));
        test::awaitTask(
            backend->initialiseBackend(s, std::make_unique<FileSessionStore>(dir.filePath("session.json"))));
    }

  private Q_SLOTS:
    void initTestCase() { LW_START_FIXTURE(fx); }
    // The client goes first, while the server it talks to is still running.
    void cleanupTestCase() {
        backend.reset();
        fx.stop();
    }
    // Qt Test calls this before every test function and every data row. Confirmation is set back
    // each time because emailSignUpAndSignIn switches it off for one of its rows.
    void init() {
        fx.backend->setAutoConfirm(true);
        initialise();
    }

    void providersPerPlatform_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QStringList>("providers");
        QTest::newRow("linux") << "linux" << QStringList{"google"};
        QTest::newRow("windows") << "windows" << QStringList{"google", "apple"};
        QTest::newRow("android") << "android" << QStringList{"google", "apple"};
        QTest::newRow("macos") << "macos" << QStringList{"apple", "google"};
        QTest::newRow("ios") << "ios" << QStringList{"apple", "google"};
    }
    // The lists are compared in order: the same two providers appear on four platforms, with Apple
    // first on macOS and iOS only.
    void providersPerPlatform() {
        QFETCH(QString, platform);
        QFETCH(QStringList, providers);
        QCOMPARE(AuthSheetController::oauthProvidersFor(platform), providers);
    }

    // Taps carry explicit times in milliseconds, so the limit between them is tested without
    // waiting. The e-mail choice is a toggle: five taps in a row show it, five more hide it.
    void guestChoiceAndHiddenEmailChoice() {
        FakeScreens screens(*backend);
        AuthSheetController sheet(&screens);
        QCOMPARE(keys(sheet.options()), QStringList{"google"});
        sheet.setAllowGuest(true);
        QCOMPARE(keys(sheet.options()), (QStringList{"google", "guest"}));
        // Four quick taps change nothing; a pause of more than 2 s starts the count again.
        qint64 t = 1000;
        for (int i = 0; i < 4; ++i)
            sheet.headerTappedAt(t += 300);
        QVERIFY(!sheet.emailOptionVisible());
        // The four taps above fall at 1300, 1600, 1900 and 2200. This one, at 4201, is 2001 ms
        // after the last, so it counts as the first of a new series rather than the fifth of the
        // old.
        sheet.headerTappedAt(t += 2001);
        QVERIFY(!sheet.emailOptionVisible());
        // Taps two to five of the new series, at 6200, 8199, 10198 and 12197. Only the gap between
        // neighbours matters: the whole series takes about 8 s and still counts.
        for (int i = 0; i < 4; ++i)
            sheet.headerTappedAt(t += 1999);
        QVERIFY(sheet.emailOptionVisible());
        QCOMPARE(keys(sheet.options()), (QStringList{"google", "email", "guest"}));
        // The first of these comes only 100 ms after the tap that showed the choice, so the count
        // must have started over there for the fifth to hide it again.
        for (int i = 0; i < 5; ++i)
            sheet.headerTappedAt(t += 100);
        QVERIFY(!sheet.emailOptionVisible());

        QSignalSpy closed(&sheet, &AuthSheetController::closeRequested);
        // The guest choice needs no backend call: the sheet only asks to be closed, with the
        // chosen key as the result, and leaves toasts and the window alone.
        sheet.choose("guest");
        QCOMPARE(closed.count(), 1);
        QCOMPARE(closed.first().first().toString(), QStringLiteral("guest"));
        QVERIFY(screens.toasts.isEmpty());
        QCOMPARE(screens.windowShows, 0);
    }

    void withoutBackendTheSheetSaysSo() {
        // Replaces the configured client from init() by one that was never initialised.
        backend = std::make_unique<BackendAccess>();
        FakeScreens screens(*backend);
        AuthSheetController sheet(&screens);
        // The distance is handed on with each message; the single 120.0 expected below also proves
        // that only one message was shown.
        sheet.setProperty("toastBottomMargin", 120.0);
        test::awaitTask(sheet.continueWithProvider("google"));
        QCOMPARE(screens.errors, QStringList{"Supabase is not configured."});
        QCOMPARE(screens.margins, QList<double>{120.0});
        QVERIFY(!sheet.busy());
        QVERIFY(screens.opened.isEmpty());

        EmailAuthController page(&screens);
        // Both fields are filled so that the page's own checks pass and the answer about the
        // missing backend is the one that appears.
        page.setFields("a@b.example", "pw");
        test::awaitTask(page.submitEmailAuth());
        test::awaitTask(page.sendPasswordResetTask());
        QCOMPARE(screens.errors.mid(1),
                 (QStringList{"Supabase is not configured.", "Supabase is not configured."}));
    }

    // The sign-in has two halves. The task ends as soon as the browser has the address, with the
    // sheet open and no longer busy; the sheet closes later, when the client reports the sign-in
    // that the callback link completed.
    void googleSignInClosesTheSheetOnce() {
        FakeScreens screens(*backend);
        AuthSheetController sheet(&screens);
        QSignalSpy closed(&sheet, &AuthSheetController::closeRequested);
        test::awaitTask(sheet.continueWithProvider("google"));
        QCOMPARE(screens.opened.size(), 1);
        // Its query holds the parameters this sign-in was started with. They are posted back still
        // encoded, with the user's address added, as the consent form would do.
        const QUrl authorize(screens.opened.first());
        QCOMPARE(authorize.path(), QStringLiteral("/auth/v1/authorize"));
        QCOMPARE(QUrlQuery(authorize).queryItemValue("provider"), QStringLiteral("google"));
        QVERIFY(!sheet.busy());
        QCOMPARE(closed.count(), 0);

        // The browser's part, then the link as the running instance receives it.
        const auto consent = fx.http.send(
            "POST", "/auth/v1/authorize",
            (authorize.query(QUrl::FullyEncoded) + "&email=g.user%40example.test").toUtf8(), {}, false);
        QCOMPARE(consent.status, 302);
        // The link goes to the client only. Nothing here calls the sheet, so its close, toast and
        // window request must come from the client's event.
        QVERIFY(test::awaitTask(
            LoginCallbackHandler::handle(backend->client(), QString::fromUtf8(consent.header("Location")))));
        QCOMPARE(closed.count(), 1);
        QCOMPARE(closed.first().first().toString(), QStringLiteral("signedIn"));
        QCOMPARE(screens.toasts,
                 QStringList{"Signed in as g.user@example.test. You can close the web auth page now."});
        QCOMPARE(screens.windowShows, 1);
        // A second sign-in event does not close anything again.
        Q_EMIT backend->client()->authEvent(BackendClient::AuthEvent::SignedIn);
        // Both ways to a finish are tried, the event above and this direct call; a second
        // closeRequested could close whatever lies beneath the sheet.
        sheet.finishSheetSignIn(true);
        QCOMPARE(closed.count(), 1);
    }

    // Once the e-mail page is requested, a sign-in event no longer closes the sheet; the result
    // passed to emailPageClosed decides. Otherwise the sheet would close under a page that is
    // still open.
    void eventBelowTheEmailPageIsLeftToIt() {
        FakeScreens screens(*backend);
        AuthSheetController sheet(&screens);
        QSignalSpy closed(&sheet, &AuthSheetController::closeRequested);
        QSignalSpy pushed(&sheet, &AuthSheetController::emailPageRequested);
        for (int i = 0; i < 5; ++i)
            sheet.headerTapped();
        sheet.choose("email");
        QCOMPARE(pushed.count(), 1);
        // init() has switched confirmation by e-mail off, so this sign-up signs the user in at
        // once and raises the event the sheet has to ignore.
        test::awaitTask(backend->client()->signUp("below@example.test", "secret-pass"));
        QCOMPARE(closed.count(), 0);
        sheet.emailPageClosed(true);
        QCOMPARE(closed.count(), 1);
        QVERIFY(screens.toasts.isEmpty());
        // Closed without a result (or after a sign-up that waits): the sheet stays.
        AuthSheetController other(&screens);
        QSignalSpy otherClosed(&other, &AuthSheetController::closeRequested);
        // False is what the page reports after a sign-up that waits for confirmation; the empty
        // QVariant below stands for a page closed without any result.
        other.emailPageClosed(false);
        other.emailPageClosed(QVariant());
        QCOMPARE(otherClosed.count(), 0);
    }

    void welcomeTexts_data() {
        QTest::addColumn<QJsonObject>("user");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("text");
        const QJsonObject google{{"email", "L@example.test"},
                                 {"app_metadata", QJsonObject{{"provider", "google"}}}};
        const QJsonObject apple{{"email", "L@example.test"},
                                {"app_metadata", QJsonObject{{"provider", "apple"}}}};
        const QJsonObject relay{{"email", "x1@privaterelay.appleid.com"},
                                {"app_metadata", QJsonObject{{"provider", "apple"}}}};
        const QJsonObject nobody{{"app_metadata", QJsonObject{{"provider", "email"}}}};
        // The sentence about the web page needs both a Google account and a desktop platform: the
        // same user on iOS, and an Apple user on macOS, get the short text.
        QTest::newRow("google on the desktop")
            << google << "macos"
            << "Signed in as L@example.test. You can close the web auth page now.";
        QTest::newRow("google on a phone") << google << "ios"
                                           << "Signed in as L@example.test";
        QTest::newRow("apple") << apple << "macos"
                               << "Signed in as L@example.test";
        // A relay address means nothing to its owner, so the text names the kind of account
        // instead.
        QTest::newRow("apple relay without name") << relay << "macos"
                                                  << "Signed in as Apple account";
        QTest::newRow("no e-mail, no name") << nobody << "linux"
                                            << "Signed in";
    }
    void welcomeTexts() {
        QFETCH(QJsonObject, user);
        QFETCH(QString, platform);
        QFETCH(QString, text);
        FakeScreens screens(*backend);
        screens.platformName = platform;
        AuthSheetController sheet(&screens);
        QCOMPARE(sheet.welcomeText(userOf(user)), text);
    }

    // The address is checked before the password, and a password reset needs the address alone.
    // Three calls therefore give three errors: blank address on submit, blank address on reset,
    // then the empty password.
    void emailPageChecksItsFields() {
        FakeScreens screens(*backend);
        EmailAuthController page(&screens);
        QSignalSpy closed(&page, &EmailAuthController::closeRequested);
        page.setFields("   ", "pw");
        test::awaitTask(page.submitEmailAuth());
        test::awaitTask(page.sendPasswordResetTask());
        page.setFields(" a@b.example ", "");
        test::awaitTask(page.submitEmailAuth());
        QCOMPARE(screens.errors,
                 (QStringList{"Enter your email", "Enter your email", "Enter your password"}));
        QCOMPARE(closed.count(), 0);

        // The mode switch keeps the fields and changes the texts together.
        QCOMPARE(page.texts().title, QStringLiteral("Sign in"));
        page.toggleCreateMode();
        QCOMPARE(page.texts().title, QStringLiteral("Create account"));
        QCOMPARE(page.texts().submit, QStringLiteral("Create account"));
        QCOMPARE(page.texts().switchMode, QStringLiteral("Already have an account? Sign in"));
        // The blanks are still there: trimming applies to what is sent, not to what the field
        // holds.
        QCOMPARE(page.property("email").toString(), QStringLiteral(" a@b.example "));
    }

    void emailSignUpAndSignIn_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("address confirmed at once") << false;
        QTest::newRow("confirmation by e-mail") << true;
    }
    void emailSignUpAndSignIn() {
        QFETCH(bool, confirm);
        fx.backend->setAutoConfirm(!confirm);
        // Each row signs up its own address, since the account from the row before still exists on
        // the backend.
        const QString email =
            confirm ? QStringLiteral("confirm.me@example.test") : QStringLiteral("at.once@example.test");
        FakeScreens screens(*backend);
        EmailAuthController page(&screens);
        QSignalSpy closed(&page, &EmailAuthController::closeRequested);
        page.toggleCreateMode();
        // Blanks around the address go; a password of blanks is sent as typed.
        page.setFields("  " + email + " ", "   ");
        test::awaitTask(page.submitEmailAuth());
        // Three blanks pass the page's check for an empty password and are refused by the backend.
        // The next try has ten characters including its blanks, and the later sign-in must repeat
        // them exactly.
        QCOMPARE(screens.errors.size(), 1); // the dev backend wants six characters
        page.setFields("  " + email + " ", "  secret  ");
        test::awaitTask(page.submitEmailAuth());
        QCOMPARE(closed.count(), 1);
        QVERIFY(!page.busy());
        if (confirm) {
            // The page closes although nobody is signed in; the false tells the sheet to stay
            // open.
            QCOMPARE(closed.first().first(), QVariant(false));
            QCOMPARE(screens.toasts.last(), QStringLiteral("Check your email to confirm your account"));
            QVERIFY(!backend->hasSession());
            // Not confirmed yet: the backend's own message, the page stays.
            EmailAuthController signIn(&screens);
            QSignalSpy signInClosed(&signIn, &EmailAuthController::closeRequested);
            signIn.setFields(email, "  secret  ");
            test::awaitTask(signIn.submitEmailAuth());
            QCOMPARE(screens.errors.last(), QStringLiteral("Email not confirmed"));
            QCOMPARE(signInClosed.count(), 0);
            QVERIFY(fx.backend->auth().confirmEmail(email));
            // The same page is submitted again with its fields untouched, so the refusal before
            // must have left it ready for another try.
            test::awaitTask(signIn.submitEmailAuth());
            QCOMPARE(signInClosed.count(), 1);
            QCOMPARE(signInClosed.first().first(), QVariant(true));
        } else {
            QCOMPARE(closed.first().first(), QVariant(true));
        }
        // Both rows arrive here signed in, one through the sign-up itself and one through the
        // later sign-in. The text shows the address without the blanks typed around it.
        QCOMPARE(screens.toasts.last(), "Signed in as " + email);
        QCOMPARE(backend->currentUser()->email().value_or(QString()), email);

        // A wrong password: the backend's message, nothing closes.
        test::awaitTask(backend->signOut());
        EmailAuthController wrong(&screens);
        QSignalSpy wrongClosed(&wrong, &EmailAuthController::closeRequested);
        wrong.setFields(email, "not-it");
        test::awaitTask(wrong.submitEmailAuth());
        QCOMPARE(screens.errors.last(), QStringLiteral("Invalid login credentials"));
        QCOMPARE(wrongClosed.count(), 0);
        QVERIFY(!wrong.busy());
        // Works while signed out and right after a failed sign-in. The page stays open, as the
        // user still has to sign in.
        test::awaitTask(wrong.sendPasswordResetTask());
        QCOMPARE(screens.toasts.last(), QStringLiteral("Password reset email sent"));
        QCOMPARE(wrongClosed.count(), 0);
    }
};

// No window system is needed: the controllers are driven directly, without any QML.
QTEST_GUILESS_MAIN(TestAccountScreens)
#include "tst_accountscreens.moc"
