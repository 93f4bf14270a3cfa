// SPDX-License-Identifier: MIT
// Sign-in callback links against the dev backend: only
// lanternwise://login-callback?state=…&code=… is taken, only while this process waits for
// the OAuth sign-in it started and with that sign-in's state value, once, and for at most
// ten minutes; everything else is refused with a log line that carries
// nothing of the link's query, fragment or host.
#include "engine/log/Logger.h"
#include "sync/backend/BackendAccess.h"
#include "sync/backend/BackendErrors.h"
#include "sync/backend/LoginCallbackHandler.h"
#include "sync/backend/PkceFlow.h"
#include "tests/backend/DevBackendFixture.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/CapturedLog.h"

#include <QTest>

using namespace lw;
using lw::test::CapturedLog;

// The dev backend runs for the whole class, while init() gives each test, and each row of a data
// table, a new BackendAccess without a stored session. No test therefore depends on a sign-in made
// by another.
class TestLoginCallback : public QObject {
    Q_OBJECT

    test::DevBackendFixture fx;
    // Keeps session.json away from any real session; the directory is deleted together with the
    // test object.
    QTemporaryDir storeDir;
    std::unique_ptr<BackendAccess> backend = std::make_unique<BackendAccess>();

    // Fetched anew for each use, because init() replaces backend and a pointer kept from before
    // would dangle.
    BackendClient* client() const { return backend->client(); }

    // What the browser does on the dev backend's authorize page: the callback link.
    QString consent(const QUrl& authorize, const QString& email) {
        // Posts the authorize URL's own query back with the email added, so the challenge and
        // redirect_to arrive unchanged. The email is percent-encoded because a plus or an
        // ampersand would otherwise change the form: a+b@x becomes a%2Bb%40x.
        const auto answer = fx.http.send(
            "POST", "/auth/v1/authorize",
            (authorize.query(QUrl::FullyEncoded) + "&email=" + QUrl::toPercentEncoding(email)).toUtf8(), {},
            false);
        // Another status is only logged here; the test notices it from the link it gets back.
        if (answer.status != 302)
            qWarning() << "authorize answered" << answer.status << answer.body;
        // The redirect is not followed, since its target is the callback link that the tests hand
        // to the handler themselves.
        return QString::fromUtf8(answer.header("Location"));
    }

  private Q_SLOTS:
    void initTestCase() {
        // Installed before the fixture starts, so that Qt messages from the start-up already pass
        // through it.
        LogRoot::installQtMessageHandler();
        LW_START_FIXTURE(fx);
    }
    void cleanupTestCase() {
        // Destroyed first, so that the client goes away while its server is still running.
        backend.reset();
        fx.stop();
    }
    void init() {
        // The assignment also destroys the previous BackendAccess, so the session file is removed
        // only after its former user is gone.
        backend = std::make_unique<BackendAccess>();
        BackendSettings s;
        s.projectUrl = fx.backend->baseUrl();
        s.publishableKey = fx.backend->settings().publishableKey;
        QFile::remove(storeDir.path() + "/session.json");
        // Waits for the initialisation to complete, as the tests use client() straight away. The
        // session store is handed over for good.
        test::awaitTask(backend->initialiseBackend(
            s, std::make_unique<FileSessionStore>(storeDir.path() + "/session.json")));
    }

    // An empty reason means that the link is accepted. The refused rows mostly change one thing
    // about the accepted link, so each shows which rule catches it.
    void refusalReasons_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QString>("reason");
        const QString code = QStringLiteral("0b6a1e9c-4f0e-4c2e-9a47-3b1d2f8c5e11");
        const QString query = "?state=s-1&code=" + code;
        QTest::newRow("the awaited callback") << "lanternwise://login-callback" + query << true << QString();
        // The order of the two query items does not matter.
        QTest::newRow("state after the code")
            << "lanternwise://login-callback?code=" + code + "&state=s-1" << true << QString();
        // QUrl turns the scheme into lower case while parsing, so capitals make no difference.
        QTest::newRow("scheme in capitals") << "LanternWise://login-callback" + query << true << QString();
        // Link form alone is not enough: without a waiting sign-in even a well-formed link is
        // refused.
        QTest::newRow("no sign-in waiting")
            << "lanternwise://login-callback?state=s&code=x" << false << "no sign-in is waiting";
        // This link has no query either, yet the fragment is the reason given, so the fragment is
        // checked before the query.
        QTest::newRow("token in the fragment")
            << "lanternwise://login-callback#access_token=eyJ.a.b&refresh_token=r" << true
            << "fragment present";
        // A correct state and code do not make up for a fragment.
        QTest::newRow("code and a fragment")
            << "lanternwise://login-callback" + query + "#access_token=t" << true << "fragment present";
        QTest::newRow("other host") << "lanternwise://evil" + query << true << "not the sign-in callback";
        QTest::newRow("other path") << "lanternwise://login-callback/more" + query << true
                                    << "not the sign-in callback";
        QTest::newRow("other scheme")
            << "https://login-callback" + query << true << "not the sign-in callback";
        // Scheme, host and path all match here; the user name alone is enough for a refusal.
        QTest::newRow("user info") << "lanternwise://me@login-callback" + query << true
                                   << "not the sign-in callback";
        QTest::newRow("no query") << "lanternwise://login-callback" << true
                                  << "query other than one code and one state";
        QTest::newRow("no state") << "lanternwise://login-callback?code=" + code << true
                                  << "query other than one code and one state";
        // With two codes the link is refused rather than one of them being picked.
        QTest::newRow("two codes") << "lanternwise://login-callback?state=s&code=a&code=b" << true
                                   << "query other than one code and one state";
        // There are two items, as in a good link, but one is not a state; counting the items would
        // not be enough.
        QTest::newRow("extra item") << "lanternwise://login-callback?code=a&redirect=x" << true
                                    << "query other than one code and one state";
        // Both names are present, so the query rule is met and the value itself is what fails.
        QTest::newRow("empty code") << "lanternwise://login-callback?state=s&code=" << true
                                    << "malformed code";
        QTest::newRow("code with spaces")
            << "lanternwise://login-callback?state=s&code=a%20b" << true << "malformed code";
    }
    void refusalReasons() {
        QFETCH(QString, link);
        QFETCH(bool, pending);
        QFETCH(QString, reason);
        // The check gets only the URL and a flag, so it judges the form of a link and cannot
        // compare its state with that of the waiting sign-in. Strict parsing leaves a malformed
        // link invalid instead of repairing it, and value_or turns "no reason" into the empty
        // string of the table.
        QCOMPARE(
            LoginCallbackHandler::refusalReason(QUrl(link, QUrl::StrictMode), pending).value_or(QString()),
            reason);
    }

    void linksAmongArguments() {
        const QStringList arguments{"-v",
                                    "lanternwise://login-callback?code=a",
                                    "/startup",
                                    "LANTERNWISE:opaque",
                                    "https://x.example/",
                                    "file.json"};
        // The filter is wide on purpose of being followed by the stricter check: links of other
        // schemes and those without slashes are kept in their order, while options, /startup and
        // plain file names are dropped.
        QCOMPARE(
            LoginCallbackHandler::linksAmong(arguments),
            QStringList({"lanternwise://login-callback?code=a", "LANTERNWISE:opaque", "https://x.example/"}));
    }

    void verifierExpiresAfterTenMinutes() {
        qint64 now = 1000;
        // The clock is passed in and reads now by reference, so the test moves time by changing
        // the variable.
        PkceFlow flow([&now] { return now; });
        QVERIFY(!flow.isPending());
        const QString challenge = flow.begin();
        // A SHA-256 digest has 32 bytes, or 256 bits; at 6 bits per character, base64url without
        // padding needs 43 characters.
        QCOMPARE(challenge.size(), 43);
        now += PkceFlow::kLifetimeMs - 1;
        QVERIFY(flow.isPending());
        // The limit itself counts as expired. With ten minutes, or 600000 ms, a flow begun at 1000
        // is pending at 600999 and over at 601000.
        now += 1;
        QVERIFY(!flow.isPending());
        QVERIFY(!flow.waiting());
        // A new sign-in starts a new verifier; it waits until its exchange succeeded.
        const QString second = flow.begin();
        QVERIFY(second != challenge);
        const std::optional<QString> verifier = flow.waiting();
        QVERIFY(verifier);
        // begin() hands out the challenge, waiting() the verifier it was derived from.
        QCOMPARE(PkceFlow::challengeOf(*verifier), second);
        // Asking does not use the verifier up.
        QCOMPARE(flow.waiting(), verifier);
        // The end of an older sign-in leaves a newer one waiting.
        const QString third = flow.begin();
        // finish() takes the verifier of the sign-in that ended, so a late end of the second one
        // cannot clear the third.
        flow.finish(*verifier);
        QVERIFY(flow.isPending());
        flow.finish(*flow.waiting());
        QVERIFY(!flow.waiting());
        QVERIFY(third != second);
    }

    // A forged callback without a sign-in of this process changes nothing and is logged
    // without its code.
    void forgedCallbackIsRefused() {
        // Has to exist before the handler runs in order to catch its log lines.
        CapturedLog log;
        const QString forged = QStringLiteral("lanternwise://login-callback?state=s&code=forged-code-1234");
        QVERIFY(!test::awaitTask(LoginCallbackHandler::handle(client(), forged)));
        QVERIFY(!backend->hasSession());
        QVERIFY2(log.all().contains("Deep link refused: {reason: no sign-in is waiting, scheme: lanternwise, "
                                    "host: login-callback"),
                 qPrintable(log.all()));
        QVERIFY(!log.all().contains("forged-code-1234"));
        // Without a backend client every link is refused too.
        QVERIFY(!test::awaitTask(LoginCallbackHandler::handle(nullptr, forged)));
    }

    void awaitedCallbackSignsInOnce() {
        CapturedLog log;
        // Asking for the URL is what starts the wait; the link returned carries this sign-in's
        // state and a fresh code.
        const QString link = consent(client()->oauthSignInUrl(QStringLiteral("google")),
                                     QStringLiteral("browser-user@example.test"));
        QVERIFY(link.startsWith("lanternwise://login-callback?state="));
        QVERIFY(client()->hasPendingOAuthSignIn());
        // Forged links meanwhile are refused and leave the waiting sign-in alone.
        const QString fragment = QStringLiteral("lanternwise://login-callback#access_token=secret-token-xyz");
        QVERIFY(!test::awaitTask(LoginCallbackHandler::handle(client(), fragment)));
        QVERIFY(!test::awaitTask(LoginCallbackHandler::handle(
            client(), QStringLiteral("lanternwise://secret-host-abc?state=s&code=x"))));
        // A refusal must not use up the verifier, or the genuine link below could no longer be
        // exchanged.
        QVERIFY(client()->hasPendingOAuthSignIn());

        QVERIFY(test::awaitTask(LoginCallbackHandler::handle(client(), link)));
        QCOMPARE(backend->currentUser()->email().value_or(QString()),
                 QStringLiteral("browser-user@example.test"));
        QVERIFY(!client()->hasPendingOAuthSignIn());
        // The same link a second time: nothing waits for it any more.
        test::awaitTask(backend->signOut());
        QVERIFY(!test::awaitTask(LoginCallbackHandler::handle(client(), link)));
        QVERIFY(!backend->hasSession());
        const QString code = QUrlQuery(QUrl(link)).queryItemValue("code");
        // Runs over the log of the whole test, so the successful sign-in must keep the code out of
        // it just like the refusals.
        for (const QString& line : log.lines()) {
            QVERIFY2(!line.contains(code), qPrintable(line));
            QVERIFY2(!line.contains("secret-token-xyz") && !line.contains("secret-host-abc"),
                     qPrintable(line));
        }
    }

    // Forged links while a sign-in waits (a code the backend does not know, an error
    // link) fail without ending it: the genuine link that follows signs in.
    void forgedLinksLeaveTheSignInWaiting() {
        CapturedLog log;
        const QString link = consent(client()->oauthSignInUrl(QStringLiteral("google")),
                                     QStringLiteral("waiting-user@example.test"));
        QVERIFY(link.startsWith("lanternwise://login-callback?state="));
        // This link is well formed and a sign-in waits, so it passes the check of its form and
        // fails in a later step, which writes a different log line.
        QVERIFY(!test::awaitTask(LoginCallbackHandler::handle(
            client(), QStringLiteral("lanternwise://login-callback?state=s&code=guess"))));
        QVERIFY2(log.all().contains("Sign-in from the callback link failed"), qPrintable(log.all()));
        QVERIFY(!backend->hasSession());
        QVERIFY(client()->hasPendingOAuthSignIn());
        bool refused = false;
        try {
            // Called directly, since the handler would refuse a link without code and state before
            // any exchange.
            test::awaitTask(client()->exchangeCodeForSession(
                QUrl(QStringLiteral("lanternwise://login-callback?error=access_denied"))));
        } catch (const AuthError&) {
            refused = true;
        }
        QVERIFY(refused);
        // A failed exchange keeps the verifier; only a successful one ends the wait.
        QVERIFY(client()->hasPendingOAuthSignIn());

        QVERIFY(test::awaitTask(LoginCallbackHandler::handle(client(), link)));
        QCOMPARE(backend->currentUser()->email().value_or(QString()),
                 QStringLiteral("waiting-user@example.test"));
        QVERIFY(!client()->hasPendingOAuthSignIn());
        test::awaitTask(backend->signOut());
    }

    // Someone who learned the waiting sign-in's challenge completes a sign-in of their own
    // account with it and hands this device the link: it carries their state value, not
    // this sign-in's, and is refused; the sign-in goes on waiting for its own link.
    void linkOfAnotherSignInIsRefused() {
        CapturedLog log;
        const QUrl authorize = client()->oauthSignInUrl(QStringLiteral("google"));
        QUrl theirs = authorize;
        QUrlQuery query(theirs);
        // Removed first because addQueryItem appends, which would leave two redirect_to items. The
        // challenge stays in the copied query.
        query.removeAllQueryItems("redirect_to");
        // Encoded so that the inner address stays one value: its ?state= becomes %3Fstate%3D and
        // is not read as part of the outer query.
        query.addQueryItem("redirect_to", QString::fromLatin1(QUrl::toPercentEncoding(
                                              "lanternwise://login-callback?state=their-own")));
        theirs.setQuery(query);
        const QString planted = consent(theirs, QStringLiteral("attacker@example.test"));
        // The code is joined with an ampersand because redirect_to already has a query.
        QVERIFY(planted.startsWith("lanternwise://login-callback?state=their-own&code="));
        // The code is genuine and was issued for this sign-in's challenge, so the state value is
        // what tells the two apart.
        QVERIFY(!test::awaitTask(LoginCallbackHandler::handle(client(), planted)));
        QVERIFY(!backend->hasSession());
        QVERIFY(client()->hasPendingOAuthSignIn());
        QVERIFY2(log.all().contains("does not belong to the sign-in in progress"), qPrintable(log.all()));

        // Uses the unchanged URL from the start, which shows that the refused link left the
        // verifier and state intact.
        const QString link = consent(authorize, QStringLiteral("victim@example.test"));
        QVERIFY(test::awaitTask(LoginCallbackHandler::handle(client(), link)));
        QCOMPARE(backend->currentUser()->email().value_or(QString()), QStringLiteral("victim@example.test"));
        test::awaitTask(backend->signOut());
    }
};

QTEST_GUILESS_MAIN(TestLoginCallback)
#include "tst_logincallback.moc"
