// SPDX-License-Identifier: MIT
// The backend client and the session service against the dev backend on a real
// PostgreSQL: the refresh rules, start-up with a stored session, delete_account's
// retry, and that no token, key or e-mail address ever reaches a log line.
#include "engine/log/Logger.h"
#include "sync/backend/BackendAccess.h"
#include "sync/backend/BackendErrors.h"
#include "tests/backend/DevBackendFixture.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/CapturedLog.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace lw;
using lw::test::CapturedLog;

class TestSessionService : public QObject {
    Q_OBJECT

    test::DevBackendFixture fx;
    QTemporaryDir storeDir;
    std::unique_ptr<BackendAccess> backend = std::make_unique<BackendAccess>();

    BackendSettings settings() const {
        BackendSettings s;
        s.projectUrl = fx.backend->baseUrl();
        s.publishableKey = fx.backend->settings().publishableKey;
        s.syncEndpoint = fx.backend->baseUrl();
        return s;
    }
    QString storePath() const { return storeDir.path() + "/session.json"; }
    QString pendingRevokePath() const {
        return FileSessionStore(storePath()).pathOf(SessionStore::Entry::PendingRevokes);
    }
    // Whether the backend still takes the refresh token (without using it up: a refresh
    // that is refused changes nothing, one that is taken is not asked for here).
    int refreshStatus(const QString& refreshToken) {
        return fx.http
            .send("POST", "/auth/v1/token?grant_type=refresh_token",
                  QJsonDocument(QJsonObject{{"refresh_token", refreshToken}}).toJson())
            .status;
    }
    int userStatus(const QString& accessToken) {
        return fx.http.send("GET", "/auth/v1/user", {}, {test::HttpProbe::bearer(accessToken)}).status;
    }
    // A sign-out while the logout cannot reach the backend: signed out here at once, the
    // session kept for its revocation.
    Session signOutUnreachable() {
        const Session session = *backend->client()->currentSession();
        const qsizetype before = backend->client()->pendingRevokeCount();
        // Unreachable for the whole sign-out, not for one request: a second logout the
        // client or its network stack makes on its own must not find the backend again.
        for (int i = 0; i < 5; ++i)
            fx.backend->faults().add({.pathPrefix = "/auth/v1/logout", .resetConnection = true});
        test::awaitTask(backend->signOut());
        fx.backend->faults().clear();
        [&] {
            QVERIFY(!backend->hasSession());
            QVERIFY(!QFile::exists(storePath()));
            QCOMPARE(backend->client()->pendingRevokeCount(), before + 1);
            QFile pending(pendingRevokePath());
            QVERIFY(pending.open(QIODevice::ReadOnly));
            QCOMPARE(pending.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                     QFileDevice::Permissions());
        }();
        return session;
    }
    void initialise(SessionClock clock = {}) {
        backend = std::make_unique<BackendAccess>();
        test::awaitTask(backend->initialiseBackend(
            settings(), std::make_unique<FileSessionStore>(storePath()), std::move(clock)));
        test::awaitTask(backend->restoredSessionJudged());
    }
    // A device whose own clock is `offsetSeconds` off the right time.
    static SessionClock deviceClock(qint64 offsetSeconds) {
        return SessionClock(
            [offsetSeconds] { return QDateTime::currentMSecsSinceEpoch() + offsetSeconds * 1000; });
    }
    // What another device's account deletion leaves: the user gone on the server.
    void deleteSignedInUser() {
        fx.db->connection().exec(QStringLiteral("DELETE FROM auth.users WHERE id::text = $1"),
                                 {backend->client()->currentSession()->user.id()});
    }
    void signIn(const QString& email) {
        test::awaitTask(backend->client()->signUp(email, QStringLiteral("secret-pass")));
        QVERIFY(backend->hasSession());
    }

  private Q_SLOTS:
    void initTestCase() {
        LogRoot::installQtMessageHandler();
        LW_START_FIXTURE(fx);
    }
    void cleanupTestCase() {
        backend.reset();
        fx.stop();
    }
    void init() {
        QFile::remove(storePath());
        QFile::remove(pendingRevokePath());
        initialise();
    }

    void buildWithoutBackendSettingsStaysSignedOut() {
        backend = std::make_unique<BackendAccess>();
        CapturedLog log;
        // This test build has no backend settings: initialising does nothing.
        test::awaitTask(backend->initialiseBackend());
        QVERIFY(!backend->isBackendInitialised());
        QVERIFY(!backend->currentUser());
        QVERIFY(!test::awaitTask(backend->ensureFreshSession(true, true)));
        backend->startupSanityLog(QStringLiteral("supabase.initialize"));
        QVERIFY(log.contains("Startup sanity [supabase.initialize]: Supabase not initialized"));
        initialise();
        QVERIFY(backend->isBackendInitialised());
    }

    // Two devices in one process, as a test of several devices has them: each session has
    // its own user and store, and one device's sign-out leaves the other signed in.
    void twoSessionsInOneProcessStayApart() {
        signIn(QStringLiteral("first.device@example.test"));
        BackendAccess other;
        const QString otherStore = storeDir.path() + "/other-device.json";
        test::awaitTask(other.initialiseBackend(settings(), std::make_unique<FileSessionStore>(otherStore)));
        test::awaitTask(other.restoredSessionJudged());
        QVERIFY(!other.hasSession());
        test::awaitTask(other.client()->signUp(QStringLiteral("second.device@example.test"),
                                               QStringLiteral("secret-pass")));
        QVERIFY(other.hasSession());
        QVERIFY(QFile::exists(otherStore));
        QCOMPARE_NE(*other.currentUserId(), *backend->currentUserId());

        test::awaitTask(other.signOut());
        QVERIFY(!other.hasSession());
        QVERIFY(!QFile::exists(otherStore));
        QVERIFY(backend->hasSession());
        QVERIFY(QFile::exists(storePath()));
        QCOMPARE(userStatus(backend->client()->currentSession()->accessToken), 200);
    }

    void fullSessionLogsNoSecrets() {
        CapturedLog log;
        BackendClient* client = backend->client();
        QStringList secrets{fx.backend->settings().publishableKey};
        const QString email = QStringLiteral("secret.person@example.test");
        secrets << email;

        const auto signedUp = test::awaitTask(client->signUp(email, QStringLiteral("secret-pass")));
        QVERIFY(signedUp);
        secrets << signedUp->accessToken << signedUp->refreshToken;
        backend->startupSanityLog(QStringLiteral("powersync.listenToAuth"));
        test::awaitTask(client->signOut());
        QVERIFY(!backend->hasSession());

        const Session signedIn =
            test::awaitTask(client->signInWithPassword(email, QStringLiteral("secret-pass")));
        secrets << signedIn.accessToken << signedIn.refreshToken;
        const auto refreshed = test::awaitTask(backend->ensureFreshSession(true, true));
        QVERIFY(refreshed);
        QVERIFY(refreshed->refreshToken != signedIn.refreshToken);
        secrets << refreshed->accessToken << refreshed->refreshToken;
        QCOMPARE(test::awaitTask(client->getUser()).email().value_or(QString()), email);
        test::awaitTask(backend->deleteUserDataRpc());
        // A failure path writes its error into the log too.
        try {
            test::awaitTask(client->signInWithPassword(email, QStringLiteral("wrong-pass")));
            QFAIL("a wrong password signed in");
        } catch (const AuthError& error) {
            QCOMPARE(error.message(), QStringLiteral("Invalid login credentials"));
            QCOMPARE(error.code(), QStringLiteral("invalid_credentials"));
        }
        backend->startupSanityLog(QStringLiteral("powersync.listenToAuth"));
        test::awaitTask(backend->signOut());
        QVERIFY(!backend->hasSession());

        QVERIFY(log.contains("Refreshing session on demand"));
        QVERIFY(log.contains("Session refresh succeeded"));
        QVERIFY(log.contains("Startup sanity [powersync.listenToAuth]: host=1***.0.0.1 sessionPresent=true"));
        QVERIFY(log.contains("sub=" + refreshed->user.id().left(3) + "***" + refreshed->user.id().right(2)));
        QVERIFY(log.contains("delete_user_data RPC succeeded"));
        QVERIFY(log.lines().size() >= 6);
        for (const QString& line : log.lines()) {
            for (const QString& secret : secrets)
                QVERIFY2(!line.contains(secret), qPrintable("secret in log line: " + line.left(80)));
            QVERIFY2(!line.contains(refreshed->user.id()), "unmasked subject in the log");
        }
    }

    void networkErrorKeepsTheUserSignedIn_data() {
        QTest::addColumn<bool>("reset");
        QTest::addColumn<int>("status");
        QTest::newRow("connection broken") << true << 0;
        QTest::newRow("server error") << false << 503;
    }
    void networkErrorKeepsTheUserSignedIn() {
        QFETCH(bool, reset);
        QFETCH(int, status);
        signIn(QStringLiteral("net-%1@example.test").arg(QTest::currentDataTag()[0] == 'c' ? 1 : 2));
        QSignalSpy events(backend->client(), &BackendClient::authEvent);
        CapturedLog log;
        fx.backend->faults().add(
            {.pathPrefix = "/auth/v1/token", .status = status, .resetConnection = reset});
        bool failed = false;
        try {
            test::awaitTask(backend->ensureFreshSession(true, true));
        } catch (const AuthRetryableFetchError&) {
            failed = true;
        }
        QVERIFY(failed);
        QVERIFY(backend->hasSession());
        QCOMPARE(events.count(), 0);
        QVERIFY(log.contains("Session refresh failed"));
        QVERIFY(!log.contains("Signed out"));
        // The next refresh works with the same refresh token.
        QVERIFY(test::awaitTask(backend->ensureFreshSession(true, true)));
        QFile stored(storePath());
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
    }

    // A sign-out while the backend cannot be reached ends the session on the server as
    // soon as it can be reached again: at the next start, at the next answer of the
    // backend (a sign-in here), with an access token expired meanwhile (refreshed first),
    // or with the session ended elsewhere meanwhile (nothing left to end).
    void signOutWhileUnreachableIsRevokedLater_data() {
        QTest::addColumn<QString>("then");
        QTest::newRow("next start") << QStringLiteral("start");
        QTest::newRow("next sign-in") << QStringLiteral("sign-in");
        QTest::newRow("access token expired") << QStringLiteral("expired");
        QTest::newRow("session ended elsewhere") << QStringLiteral("ended");
    }
    void signOutWhileUnreachableIsRevokedLater() {
        QFETCH(QString, then);
        CapturedLog log;
        if (then == QLatin1String("expired"))
            fx.backend->setAccessTokenSeconds(1);
        signIn(QStringLiteral("revoke-%1@example.test").arg(then));
        fx.backend->setAccessTokenSeconds(3600);
        const Session old = signOutUnreachable();
        if (then != QLatin1String("expired"))
            QCOMPARE(userStatus(old.accessToken), 200); // still alive on the server
        if (then == QLatin1String("sign-in")) {
            signIn(QStringLiteral("revoke-next@example.test"));
        } else {
            if (then == QLatin1String("expired"))
                QTest::qWait(2100);
            if (then == QLatin1String("ended"))
                QCOMPARE(fx.http
                             .send("POST", "/auth/v1/logout?scope=global", {},
                                   {test::HttpProbe::bearer(old.accessToken)})
                             .status,
                         204);
            initialise();
        }
        QTRY_COMPARE_WITH_TIMEOUT(backend->client()->pendingRevokeCount(), 0, 60000);
        QVERIFY(!QFile::exists(pendingRevokePath()));
        QCOMPARE(refreshStatus(old.refreshToken), 400);
        QCOMPARE(userStatus(old.accessToken), 403);
        QCOMPARE(backend->hasSession(), then == QLatin1String("sign-in"));
        QVERIFY(log.contains("A session signed out earlier is ended on the server"));
        for (const QString& secret : {old.accessToken, old.refreshToken})
            QVERIFY(!log.contains(secret));
    }

    // A try that fails keeps the revocation for the next one, and a later account's
    // sign-in and sign-out add to it without losing the earlier one.
    void pendingRevokesSurviveFailuresAndOtherAccounts() {
        CapturedLog log;
        signIn(QStringLiteral("first-of-two@example.test"));
        const Session first = signOutUnreachable();
        // The sign-in's answer sets off a try, which fails too.
        fx.backend->faults().add({.pathPrefix = "/auth/v1/logout", .status = 503});
        const auto triesFailed = [&] {
            const QStringList lines = log.lines();
            return std::count_if(lines.begin(), lines.end(), [](const QString& line) {
                return line.contains(QLatin1String("could not be ended on the server yet"));
            });
        };
        const auto failedBefore = triesFailed();
        signIn(QStringLiteral("second-of-two@example.test"));
        QTRY_COMPARE_WITH_TIMEOUT(triesFailed(), failedBefore + 1, 20000);
        QCOMPARE(backend->client()->pendingRevokeCount(), 1);
        const Session second = signOutUnreachable();
        QCOMPARE(backend->client()->pendingRevokeCount(), 2);
        QCOMPARE(userStatus(first.accessToken), 200);
        QCOMPARE(userStatus(second.accessToken), 200);
        initialise();
        QTRY_COMPARE_WITH_TIMEOUT(backend->client()->pendingRevokeCount(), 0, 60000);
        QVERIFY(!QFile::exists(pendingRevokePath()));
        for (const Session& session : {first, second}) {
            QCOMPARE(refreshStatus(session.refreshToken), 400);
            QCOMPARE(userStatus(session.accessToken), 403);
        }
    }

    // The session ends on the server, by a sign-out elsewhere or because another device
    // deleted the account: its refresh token is refused and this device signs out; only
    // the deleted account is reported as such, for the user to be told.
    void rejectedRefreshSignsOut_data() {
        QTest::addColumn<bool>("accountDeleted");
        QTest::newRow("signed out elsewhere") << false;
        QTest::newRow("account deleted elsewhere") << true;
    }
    void rejectedRefreshSignsOut() {
        QFETCH(bool, accountDeleted);
        signIn(accountDeleted ? QStringLiteral("deleted@example.test")
                              : QStringLiteral("rejected@example.test"));
        QSignalSpy events(backend->client(), &BackendClient::authEvent);
        QSignalSpy deletedSpy(backend->client(), &BackendClient::accountDeleted);
        CapturedLog log;
        if (accountDeleted) {
            deleteSignedInUser();
        } else {
            QCOMPARE(fx.http
                         .send("POST", "/auth/v1/logout?scope=global", {},
                               {test::HttpProbe::bearer(backend->client()->currentSession()->accessToken)})
                         .status,
                     204);
        }
        const auto session = test::awaitTask(backend->ensureFreshSession(true, true));
        QCOMPARE(deletedSpy.count(), accountDeleted ? 1 : 0);
        QVERIFY(!session);
        QVERIFY(!backend->hasSession());
        QCOMPARE(events.count(), 1);
        QCOMPARE(events.at(0).at(0).value<BackendClient::AuthEvent>(), BackendClient::AuthEvent::SignedOut);
        QVERIFY(log.contains("Session refresh failed"));
        QVERIFY(log.contains("Signed out after auth refresh failure"));
        QVERIFY(!QFile::exists(storePath()));
    }

    // A write refused in a way a deleted account explains is checked with the auth
    // service: only a gone account ends the session (and is reported as deleted).
    void refusedWriteEndsTheSessionOnlyWhenTheAccountIsGone_data() {
        QTest::addColumn<bool>("accountDeleted");
        QTest::newRow("account still there") << false;
        QTest::newRow("account deleted elsewhere") << true;
    }
    void refusedWriteEndsTheSessionOnlyWhenTheAccountIsGone() {
        QFETCH(bool, accountDeleted);
        signIn(accountDeleted ? QStringLiteral("gone-write@example.test")
                              : QStringLiteral("kept-write@example.test"));
        QSignalSpy deletedSpy(backend->client(), &BackendClient::accountDeleted);
        if (accountDeleted)
            deleteSignedInUser();
        QCOMPARE(test::awaitTask(backend->client()->endSessionIfAccountGone()), accountDeleted);
        QCOMPARE(backend->hasSession(), !accountDeleted);
        QCOMPARE(deletedSpy.count(), accountDeleted ? 1 : 0);
        QCOMPARE(QFile::exists(storePath()), !accountDeleted);
    }

    void requireAndForceWithoutSession() {
        for (auto call : {&BackendAccess::requireSession, &BackendAccess::forceRefreshSession}) {
            try {
                test::awaitTask(((*backend).*call)());
                QFAIL("succeeded without a session");
            } catch (const AuthError& error) {
                QCOMPARE(error.message(), QStringLiteral("Session not found. Please sign in again."));
            }
        }
        QVERIFY_THROWS_EXCEPTION(AuthError, backend->authHeaders());
    }

    void forcedRefreshRejectedWithoutSignOutFlag() {
        signIn(QStringLiteral("force@example.test"));
        fx.backend->faults().add({.pathPrefix = "/auth/v1/token",
                                  .status = 400,
                                  .code = "refresh_token_not_found",
                                  .message = "Invalid Refresh Token: Refresh Token Not Found"});
        try {
            test::awaitTask(backend->forceRefreshSession());
            QFAIL("refresh accepted");
        } catch (const AuthError& error) {
            QCOMPARE(error.code(), QStringLiteral("refresh_token_not_found"));
        }
        QVERIFY(!backend->hasSession());
    }

    void storedSessionAtStartUp() {
        // A stored session that expired while the application was closed is refreshed.
        fx.backend->setAccessTokenSeconds(10);
        signIn(QStringLiteral("restart@example.test"));
        fx.backend->setAccessTokenSeconds(3600);
        {
            CapturedLog log;
            initialise();
            QVERIFY(log.contains("Session is expired. Attempting refresh before authenticated server call"));
            QVERIFY(log.contains("Session refresh succeeded"));
            QVERIFY(
                log.contains("Startup sanity [supabase.initialize]: host=1***.0.0.1 sessionPresent=true"));
            QVERIFY(backend->hasSession());
            QVERIFY(backend->currentUserId());
        }
        // One whose refresh token is no longer valid ends signed out.
        fx.backend->setAccessTokenSeconds(10);
        test::awaitTask(backend->client()->refreshSession());
        fx.backend->setAccessTokenSeconds(3600);
        QCOMPARE(fx.http
                     .send("POST", "/auth/v1/logout?scope=global", {},
                           {test::HttpProbe::bearer(backend->client()->currentSession()->accessToken)})
                     .status,
                 204);
        CapturedLog log;
        initialise();
        QVERIFY(!backend->hasSession());
        QVERIFY(log.contains("Startup sanity [supabase.initialize]: host=1***.0.0.1 sessionPresent=false"));
    }

    // A device whose clock is far off stays signed in: a session's expiry is judged by
    // the server's time, at the sign-in, at a refresh and at the next start, and the
    // user is told once to check the clock.
    void farOffClockKeepsTheSession_data() {
        QTest::addColumn<qint64>("offsetSeconds");
        QTest::addColumn<bool>("farOff");
        QTest::newRow("an hour and a half ahead") << qint64(5400) << true;
        QTest::newRow("31 days ahead") << qint64(31 * 86400) << true;
        QTest::newRow("31 days behind") << qint64(-31 * 86400) << true;
        QTest::newRow("a minute ahead") << qint64(60) << false;
    }
    void farOffClockKeepsTheSession() {
        QFETCH(qint64, offsetSeconds);
        QFETCH(bool, farOff);
        initialise(deviceClock(offsetSeconds));
        QSignalSpy told(backend->client(), &BackendClient::clockFarOff);
        CapturedLog log;
        signIn(QStringLiteral("clock%1@example.test").arg(offsetSeconds));
        QVERIFY(test::awaitTask(backend->ensureFreshSession(false, true)));
        QVERIFY(test::awaitTask(backend->ensureFreshSession(true, true)));
        test::awaitTask(backend->requireSession());
        QVERIFY(backend->hasSession());
        QCOMPARE(told.count(), farOff ? 1 : 0);
        QCOMPARE(backend->client()->clock().isFarOff(), farOff);
        // The next start keeps the stored session, and knows the clock is off again.
        initialise(deviceClock(offsetSeconds));
        QVERIFY(backend->hasSession());
        QCOMPARE(backend->client()->clock().isFarOff(), farOff);
        test::awaitTask(backend->deleteUserDataRpc());
        QVERIFY(!log.contains("Signed out"));
        QVERIFY(!log.contains("refreshSession returned"));
    }

    // A restored session whose token the server's time has run out is refreshed at start
    // although the device's clock, far behind, would call it fresh.
    void restoredSessionIsJudgedByTheServersTime() {
        initialise(deviceClock(-31 * 86400));
        fx.backend->setAccessTokenSeconds(33);
        signIn(QStringLiteral("restored-behind@example.test"));
        fx.backend->setAccessTokenSeconds(3600);
        const QString first = backend->client()->currentSession()->accessToken;
        // Less than the client's 30 s margin left by the server's clock.
        QTest::qWait(3500);
        CapturedLog log;
        initialise(deviceClock(-31 * 86400));
        QVERIFY(log.contains("Session is expired. Attempting refresh before authenticated server call"));
        QVERIFY(backend->hasSession());
        QVERIFY(backend->client()->currentSession()->accessToken != first);
    }

    // The start does not wait for the server: against a backend that takes the
    // connection and does not answer, the restored session is there as soon as the
    // client is, and it is judged only once the answer comes (here a 503, which keeps
    // it).
    void silentBackendDoesNotHoldTheStart() {
        initialise();
        signIn(QStringLiteral("silent@example.test"));
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> held;
        QByteArray request;
        connect(&silent, &QTcpServer::newConnection, &silent, [&] {
            QTcpSocket* socket = silent.nextPendingConnection();
            held.append(socket);
            connect(socket, &QTcpSocket::readyRead, socket,
                    [&request, socket] { request += socket->readAll(); });
        });
        BackendSettings s = settings();
        s.projectUrl = QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort());
        backend = std::make_unique<BackendAccess>();
        test::awaitTask(backend->initialiseBackend(s, std::make_unique<FileSessionStore>(storePath())));
        bool judged = false;
        const auto judge = [&judged, this]() -> QCoro::Task<> {
            co_await backend->restoredSessionJudged();
            judged = true;
        };
        judge();
        QVERIFY(!judged);
        QVERIFY(backend->hasSession());
        QTRY_VERIFY(request.contains("\r\n\r\n"));
        QVERIFY(request.startsWith("GET /auth/v1/user "));
        QVERIFY(!judged);
        held.first()->write(QByteArrayLiteral("HTTP/1.1 503 Service Unavailable\r\nDate: ") +
                            QDateTime::currentDateTimeUtc().toString(Qt::RFC2822Date).toLatin1() +
                            QByteArrayLiteral("\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
        QTRY_VERIFY(judged);
        QVERIFY(backend->hasSession());
    }

    void deleteAccountRetriesOnceAfter401() {
        signIn(QStringLiteral("delete-me@example.test"));
        CapturedLog log;
        fx.backend->faults().add(
            {.pathPrefix = "/functions/v1/delete_account", .status = 401, .message = "Invalid JWT"});
        test::awaitTask(backend->deleteAccountFunction());
        QVERIFY(log.contains("delete_account function failed. status=401"));
        QVERIFY(log.contains("Refreshing session and retrying delete_account after 401"));
        QVERIFY(log.contains("delete_account function retry succeeded. status=200"));
        QVERIFY(!log.contains("deleted\":true"));

        signIn(QStringLiteral("delete-me-2@example.test"));
        fx.backend->faults().add({.pathPrefix = "/functions/v1/delete_account", .status = 401});
        fx.backend->faults().add(
            {.pathPrefix = "/functions/v1/delete_account", .status = 500, .code = "boom"});
        try {
            test::awaitTask(backend->deleteAccountFunction());
            QFAIL("second failure swallowed");
        } catch (const FunctionError& error) {
            QCOMPARE(error.status(), 500);
            QCOMPARE(error.details().toObject().value("error").toString(), QStringLiteral("boom"));
        }
    }

    void restThroughTheClient() {
        signIn(QStringLiteral("rest@example.test"));
        BackendClient* client = backend->client();
        const QString me = *backend->currentUserId();
        const QJsonObject row{{"id", "rest-1"},
                              {"user_id", me},
                              {"origin_id", "o\"1"},
                              {"category_id", "c"},
                              {"title", "t"},
                              {"prompt", "p"},
                              {"created_at", "2024-05-01T10:00:00.000Z"},
                              {"updated_at", "2024-05-01T10:00:00.000Z"},
                              {"sort_order", 1}};
        test::awaitTask(
            client->upsert(QStringLiteral("prompt_entries"), QJsonArray{row}, QStringLiteral("id")));
        const QJsonArray found = test::awaitTask(client->select(
            QStringLiteral("prompt_entries"), QStringLiteral("id, origin_id, title"),
            {{"user_id", "eq." + me}, {"origin_id", BackendClient::inList({"o\"1", "x"})}}, 0, 1000));
        QCOMPARE(found.size(), 1);
        test::awaitTask(client->update(QStringLiteral("prompt_entries"), QJsonObject{{"title", "t2"}},
                                       {{"id", "eq.rest-1"}}));
        const QJsonValue written = test::awaitTask(client->rpc(
            QStringLiteral("patch_prompt_entries_guarded"),
            QJsonObject{
                {"rows", QJsonArray{QJsonObject{
                             {"id", "rest-1"}, {"title", "t3"}, {"updated_at", "2024-05-02T10:00:00Z"}}}}}));
        QCOMPARE(written.toInt(), 1);
        QJsonObject forged = row;
        forged["id"] = "rest-2";
        forged["user_id"] = QUuid::createUuid().toString(QUuid::WithoutBraces);
        try {
            test::awaitTask(
                client->upsert(QStringLiteral("prompt_entries"), QJsonArray{forged}, QStringLiteral("id")));
            QFAIL("forged owner accepted");
        } catch (const RestError& error) {
            QCOMPARE(error.status(), 403);
            QCOMPARE(error.code().value_or(QString()), QStringLiteral("42501"));
        }
        test::awaitTask(
            client->remove(QStringLiteral("prompt_entries"), {{"id", BackendClient::inList({"rest-1"})}}));
        QCOMPARE(test::awaitTask(client->select(QStringLiteral("prompt_entries"), QStringLiteral("id"),
                                                {{"id", "eq.rest-1"}}, std::nullopt, std::nullopt))
                     .size(),
                 0);
    }

    void plainHttpIsRefusedExceptLoopback() {
        BackendSettings s = settings();
        s.projectUrl = QStringLiteral("http://backend.example");
        QVERIFY_THROWS_EXCEPTION(StateError,
                                 BackendClient(s, std::make_unique<FileSessionStore>(storePath())));
        s.projectUrl = QStringLiteral("https://backend.example/");
        BackendClient remote(s, std::make_unique<FileSessionStore>(storePath()));
        QCOMPARE(remote.settings().projectUrl, QStringLiteral("https://backend.example"));
    }

    void oauthWithPkce() {
        BackendClient* client = backend->client();
        const QUrl authorize = client->oauthSignInUrl(QStringLiteral("google"));
        const QUrlQuery query(authorize);
        QCOMPARE(query.queryItemValue("code_challenge_method"), QStringLiteral("s256"));
        QCOMPARE(query.queryItemValue("code_challenge").size(), 43);
        // What the browser does on the test authorize page.
        const auto consent = fx.http.send(
            "POST", "/auth/v1/authorize",
            (authorize.query(QUrl::FullyEncoded) + "&email=oauth-user%40example.test").toUtf8(), {}, false);
        QCOMPARE(consent.status, 302);
        const Session session = test::awaitTask(
            client->exchangeCodeForSession(QUrl(QString::fromUtf8(consent.header("Location")))));
        QCOMPARE(session.user.appMetadata().value("provider").toString(), QStringLiteral("google"));
        try {
            test::awaitTask(client->exchangeCodeForSession(
                QUrl("lanternwise://login-callback#error=access_denied&error_description=Denied")));
            QFAIL("error callback accepted");
        } catch (const AuthError& error) {
            QCOMPARE(error.message(), QStringLiteral("Denied"));
        }
    }
};

QTEST_GUILESS_MAIN(TestSessionService)
#include "tst_sessionservice.moc"
