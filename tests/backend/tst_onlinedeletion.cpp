// SPDX-License-Identifier: MIT
// The sync service's part of "Delete all data" against the dev backend: with no session
// it fails with "Session not found. Please sign in again." and changes nothing; with one
// it deletes the user's rows on the backend (or the whole account) and in the two synced
// tables, clears the prompt preferences, and signs out after an account deletion. The
// screen's message for each kind of failure.
#include "data/AppSchema.h"
#include "data/state/PromptUiPreferences.h"
#include "db/SyncDatabase.h"
#include "sync/backend/BackendAccess.h"
#include "sync/backend/BackendErrors.h"
#include "sync/service/OnlineDataDeletion.h"
#include "tests/backend/DevBackendFixture.h"
#include "tests/data/state/MemoryStatePreferences.h"
#include "tests/support/AwaitTask.h"
#include "tests/sync/service/FakePowerSyncService.h"

#include <QTest>

using namespace lw;

// Runs OnlineDataDeletion against a dev backend, a local SyncDatabase and a fake sync service,
// then counts the rows left on both sides. signUpWithRows() signs a user up and seeds both sides
// with the same rows, deletion() builds the object under test with counting steps, and
// backendRows() and localRows() read the outcome. init() gives each test a new backend without a
// session and zeroed counters, but the local tables and the preferences carry over, so tests that
// seed rows also empty them at their end.
class TestOnlineDeletion : public QObject {
    Q_OBJECT

    test::DevBackendFixture fx;
    // Holds the database file and the session file. Members are destroyed in reverse order, so the
    // directory outlasts the database opened in it.
    QTemporaryDir dir;
    std::unique_ptr<BackendAccess> backend = std::make_unique<BackendAccess>();
    std::unique_ptr<SyncDatabase> database;
    // Built on *database, so it is declared after it and released before it.
    std::unique_ptr<test::FakePowerSyncService> service;
    // init() does not clear these, so a test that checks the key for collapsed prompts first
    // inserts it itself.
    test::MemoryStatePreferences preferences;
    int stops = 0;
    int reconnects = 0;

    // The service's steps, counted; the preferences are the prompt list's own.
    OnlineDataDeletion deletion() {
        // Call this inside a test, after init(), which replaces the object behind backend. The
        // steps capture this and work on the members.
        OnlineDataDeletion::Steps steps;
        // The coroutine reaches this through the lambda object, which must live until the
        // coroutine ends. It has no suspension point of its own, so the count has changed by the
        // time the call returns.
        steps.stopSync = [this]() -> QCoro::Task<> {
            ++stops;
            co_return;
        };
        steps.connectIfPossible = [this]() -> QCoro::Task<> {
            ++reconnects;
            co_return;
        };
        // Works on the same preferences object the tests inspect, so a cleared key shows up there
        // directly.
        steps.clearPromptUiPreferences = [this] { return promptui::clearPromptUiPreferences(preferences); };
        return OnlineDataDeletion(*service, *backend, std::move(steps));
    }

    // Asks PostgreSQL directly instead of going through the client, so it also works once the user
    // is signed out or deleted. A table name cannot be a bound parameter and is joined into the
    // text; the id is bound, and the cast to text lets it be compared as a string.
    int backendRows(const QString& table, const QString& userId) {
        return fx.db->connection()
            .exec("SELECT count(*) FROM public." + table + " WHERE user_id::text = $1", {userId})
            .text()
            .toInt();
    }
    int localRows(const QString& table, const QString& userId) {
        const auto result = test::awaitTask(
            service->syncDatabase().getAll("SELECT count(*) FROM " + table + " WHERE user_id = ?", {userId}));
        // count(*) yields one row even when nothing matches, so there is a first value to read, 0
        // in that case.
        return result.rows.first().first().toInt();
    }
    // Returns the new user's id, from which the row ids are made: for a user u1 the category is
    // c-u1 and the entry p-u1, so tests with different users do not collide on the backend.
    QString signUpWithRows(const QString& email) {
        BackendClient* client = backend->client();
        test::awaitTask(client->signUp(email, QStringLiteral("secret-pass")));
        const QString me = *backend->currentUserId();
        const QString t = QStringLiteral("2024-05-01T10:00:00.000Z");
        test::awaitTask(
            client->upsert(QStringLiteral("prompt_categories"), QJsonArray{QJsonObject{{"id", "c-" + me},
                                                                                       {"user_id", me},
                                                                                       {"origin_id", "c"},
                                                                                       {"name", "Work"},
                                                                                       {"color", 1},
                                                                                       {"icon", 2},
                                                                                       {"created_at", t},
                                                                                       {"updated_at", t},
                                                                                       {"sort_order", 1}}}));
        // category_id takes the category's full id, "c-" plus the user id, not its origin_id "c".
        test::awaitTask(client->upsert(QStringLiteral("prompt_entries"),
                                       QJsonArray{QJsonObject{{"id", "p-" + me},
                                                              {"user_id", me},
                                                              {"origin_id", "p"},
                                                              {"category_id", "c-" + me},
                                                              {"title", "t"},
                                                              {"prompt", "p"},
                                                              {"created_at", t},
                                                              {"updated_at", t},
                                                              {"sort_order", 1}}}));
        // The second user exists only in the local tables. Its rows show whether a local deletion
        // keeps to the signed-in user.
        for (const QString& user : {me, QStringLiteral("someone-else")}) {
            // Written straight into the local tables, without waiting for a sync. The other user's
            // ids are the same on every call, which is why each caller removes those rows before
            // it ends.
            test::awaitTask(
                service->syncDatabase().execute("INSERT INTO prompt_categories (id, user_id, origin_id, "
                                                "name, color, icon, created_at, updated_at, sort_order) "
                                                "VALUES (?, ?, 'c', 'Work', 1, 2, ?, ?, 1)",
                                                {"c-" + user, user, t, t}));
            test::awaitTask(
                service->syncDatabase().execute("INSERT INTO prompt_entries (id, user_id, origin_id, title, "
                                                "prompt, category_id, created_at, updated_at, sort_order) "
                                                "VALUES (?, ?, 'p', 't', 'p', ?, ?, ?, 1)",
                                                {"p-" + user, user, "c-" + user, t, t}));
        }
        // Names the entry seeded above; the tests look only at whether the key is still there.
        preferences.values.insert(QStringLiteral("collapsed_prompt_ids"), QStringList{"p-" + me});
        return me;
    }

  private Q_SLOTS:
    void initTestCase() {
        LW_START_FIXTURE(fx);
        database = std::make_unique<SyncDatabase>(dir.filePath("lantern_wise.db"), syncSchema(),
                                                  syncDatabaseOptions());
        // The database is opened before the service is built on it.
        test::awaitTask(database->open());
        service = std::make_unique<test::FakePowerSyncService>(*database);
    }
    void cleanupTestCase() {
        // Users go before what they use: the client before the backend it talks to, the service
        // before its database.
        backend.reset();
        service.reset();
        database.reset();
        fx.stop();
    }
    void init() {
        stops = 0;
        reconnects = 0;
        // Off by default; the tests that expect a reconnect switch it on themselves.
        service->enabled = false;
        backend = std::make_unique<BackendAccess>();
        BackendSettings s;
        s.projectUrl = fx.backend->baseUrl();
        s.publishableKey = fx.backend->settings().publishableKey;
        // Must come before initialiseBackend(), which restores a stored session: a test that ended
        // signed in would otherwise hand its user to the next one.
        QFile::remove(dir.filePath("session.json"));
        test::awaitTask(
            backend->initialiseBackend(s, std::make_unique<FileSessionStore>(dir.filePath("session.json"))));
    }

    // Once reported as a success although nothing was deleted.
    void withoutSessionFailsAndChangesNothing() {
        OnlineDataDeletion online = deletion();
        preferences.values.insert(QStringLiteral("collapsed_prompt_ids"), QStringList{"p-x"});
        // Both modes have to stop at the same check, deleting only the data and deleting the
        // account.
        for (bool account : {false, true}) {
            try {
                test::awaitTask(online.deleteOnlineData(account));
                QFAIL("deleting without a session reported success");
            } catch (const AuthError& error) {
                QCOMPARE(error.message(), QStringLiteral("Session not found. Please sign in again."));
                // The user sees the error's own text. A missing message would become an empty
                // string here and fail the comparison.
                QCOMPARE(OnlineDataDeletion::failureMessage(error).value_or(QString()), error.message());
            }
        }
        QVERIFY(preferences.values.contains(QStringLiteral("collapsed_prompt_ids")));
        // Sync was never stopped, so the session is checked before the first step runs.
        QCOMPARE(stops, 0);
    }

    void dataOnlyDeletesTheUsersRowsEverywhere() {
        const QString me = signUpWithRows(QStringLiteral("data-only@example.test"));
        service->enabled = true;
        OnlineDataDeletion online = deletion();
        test::awaitTask(online.deleteOnlineData(false));
        QCOMPARE(backendRows("prompt_entries", me), 0);
        QCOMPARE(backendRows("prompt_categories", me), 0);
        QCOMPARE(localRows("prompt_entries", me), 0);
        QCOMPARE(localRows("prompt_categories", me), 0);
        // Still one row each: the local deletion filters by user and does not empty the tables.
        QCOMPARE(localRows("prompt_entries", "someone-else"), 1);
        QCOMPARE(localRows("prompt_categories", "someone-else"), 1);
        QVERIFY(!preferences.values.contains(QStringLiteral("collapsed_prompt_ids")));
        // Still signed in and syncing: stopped meanwhile, connected again afterwards.
        QVERIFY(backend->hasSession());
        QCOMPARE(stops, 1);
        QCOMPARE(reconnects, 1);
        // The user's own rows are gone by now, so only the other user's are left to remove.
        test::awaitTask(
            service->syncDatabase().execute("DELETE FROM prompt_entries WHERE user_id = 'someone-else'"));
        test::awaitTask(
            service->syncDatabase().execute("DELETE FROM prompt_categories WHERE user_id = 'someone-else'"));
    }

    void accountDeletionRemovesTheUserAndSignsOut() {
        const QString me = signUpWithRows(QStringLiteral("whole-account@example.test"));
        OnlineDataDeletion online = deletion();
        test::awaitTask(online.deleteOnlineData(true));
        // Looks at the account itself, since rows that are gone would not tell this mode from the
        // data-only one.
        QCOMPARE(fx.db->connection()
                     .exec("SELECT count(*) FROM auth.users WHERE id::text = $1", {me})
                     .text()
                     .toInt(),
                 0);
        QCOMPARE(backendRows("prompt_entries", me), 0);
        QCOMPARE(localRows("prompt_entries", me), 0);
        QVERIFY(!backend->hasSession());
        // No filter, as the other user's rows are still there after an account deletion too.
        test::awaitTask(service->syncDatabase().execute("DELETE FROM prompt_entries"));
        test::awaitTask(service->syncDatabase().execute("DELETE FROM prompt_categories"));
    }

    // A backend failure leaves the synced rows and the preferences as they were.
    void backendFailureKeepsLocalRows() {
        const QString me = signUpWithRows(QStringLiteral("refused@example.test"));
        // Added after the sign-up and matched by path, so only the call that deletes the account
        // is refused. A fault answers one request and is then used up.
        fx.backend->faults().add({QStringLiteral("/functions/v1/delete_account"), 500,
                                  QStringLiteral("hard_delete_failed"),
                                  QStringLiteral("Could not delete the user")});
        service->enabled = true;
        OnlineDataDeletion online = deletion();
        try {
            test::awaitTask(online.deleteOnlineData(true));
            QFAIL("a refused deletion reported success");
        } catch (const FunctionError& error) {
            QCOMPARE(error.status(), 500);
            // The text shown is the message the backend sent, not its code hard_delete_failed.
            QCOMPARE(OnlineDataDeletion::failureMessage(error).value_or(QString()),
                     QStringLiteral("Could not delete the user"));
        }
        // One row on each side: the local deletion waits for the backend's success, so a refusal
        // leaves both copies in step.
        QCOMPARE(localRows("prompt_entries", me), 1);
        QCOMPARE(backendRows("prompt_entries", me), 1);
        QVERIFY(preferences.values.contains(QStringLiteral("collapsed_prompt_ids")));
        QVERIFY(backend->hasSession());
        // The connection comes back after a failure too.
        QCOMPARE(reconnects, 1);
        test::awaitTask(service->syncDatabase().execute("DELETE FROM prompt_entries"));
        test::awaitTask(service->syncDatabase().execute("DELETE FROM prompt_categories"));
    }

    void failureMessages_data() {
        QTest::addColumn<QJsonValue>("details");
        QTest::addColumn<QString>("message");
        // Plain text is passed on as it came, with its outer spaces.
        QTest::newRow("text") << QJsonValue(" Gone ") << " Gone ";
        // Text of spaces only counts as no message. QString() in this column stands for an empty
        // result.
        QTest::newRow("blank text") << QJsonValue("   ") << QString();
        QTest::newRow("message") << QJsonValue(QJsonObject{{"message", "M"}, {"error", "E"}}) << "M";
        // An empty message is skipped and error is taken instead; in the row before, message wins
        // because it has text.
        QTest::newRow("error") << QJsonValue(QJsonObject{{"message", ""}, {"error", "E"}}) << "E";
        // Here the text sits one level deeper, in the message of the hard_delete object.
        QTest::newRow("hard_delete") << QJsonValue(
                                            QJsonObject{{"hard_delete", QJsonObject{{"message", "H"}}}})
                                     << "H";
        // A code alone gives no message, and the status text "Internal Server Error" is not used
        // in its place.
        QTest::newRow("nothing usable") << QJsonValue(QJsonObject{{"code", 500}}) << QString();
    }
    void failureMessages() {
        QFETCH(QJsonValue, details);
        QFETCH(QString, message);
        QCOMPARE(OnlineDataDeletion::failureMessage(FunctionError(500, details, "Internal Server Error"))
                     .value_or(QString()),
                 message);
        // An exception that does not come from the backend gives no message at all, not even its
        // own text.
        QVERIFY(!OnlineDataDeletion::failureMessage(std::runtime_error("disk full")));
    }
};

// Supplies a main() with a QCoreApplication, enough for the event loop that network replies and
// awaited tasks need, without a display.
QTEST_GUILESS_MAIN(TestOnlineDeletion)
#include "tst_onlinedeletion.moc"
