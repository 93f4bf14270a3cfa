// SPDX-License-Identifier: MIT
// The sync service against the dev backend in this process: uploads through the guarded
// procedures, downloads into the synced tables, the stream's faults (wrong checksum, a
// stream cut in the middle of a checkpoint, the backend gone for a while), a row that
// cannot be stored, a permanently refused upload, and authentication events handled one
// at a time.
#include "data/AppSchema.h"
#include "engine/log/Logger.h"
#include "sync/backend/SupabaseService.h"
#include "sync/service/AccountPowerSyncService.h"
#include "sync/service/AccountSwitch.h"
#include "sync/service/SyncProvider.h"
#include "tests/backend/DevBackendFixture.h"
#include "tests/support/AwaitTask.h"
#include "tests/sync/service/MemorySyncPreferences.h"
#include "tests/sync/service/SyncServiceFixture.h"

#include <QCoro/QCoroSignal>
#include <QNetworkInformation>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;
using namespace lw;
using test::awaitTask;

namespace {

// Records the service's log so tests can look for lines and check what they never say.
struct LogCapture {
    QList<LogRecord> records;
    LogCapture() {
        LogRoot::setThreshold(LogLevel::All);
        LogRoot::setSink([this](const LogRecord& r) { records.append(r); if (qEnvironmentVariableIsSet("LW_TEST_LOG")) printLogRecord(r); });
    }
    ~LogCapture() { LogRoot::setSink({}); }
    [[nodiscard]] qsizetype count(const QString& text, std::optional<LogLevel> level = std::nullopt) const {
        return std::count_if(records.cbegin(), records.cend(), [&](const LogRecord& r) {
            return r.message.contains(text) && (!level || r.level == *level);
        });
    }
    [[nodiscard]] bool mentions(const QString& text) const {
        return std::any_of(records.cbegin(), records.cend(), [&](const LogRecord& r) {
            return r.message.contains(text) || r.error.value_or(QString()).contains(text);
        });
    }
};

// A staging step that takes a while, to see whether two handlers overlap.
class SlowAccountSwitch final : public AccountSwitch {
public:
    explicit SlowAccountSwitch(AccountPowerSyncService& service) : m_service(service) {}
    QCoro::Task<> snapshotToLocalStaging(QString) override {
        ++running;
        maxRunning = std::max(maxRunning, running);
        sawBusy = sawBusy || m_service.isBusy();
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(150);
        co_await qCoro(&timer, &QTimer::timeout);
        --running;
        ++snapshots;
    }
    QCoro::Task<> clearPendingUploads(QString, QString) override { co_return; }
    QCoro::Task<bool> enableSyncForUser() override { co_return true; }

    int running = 0;
    int maxRunning = 0;
    int snapshots = 0;
    bool sawBusy = false;

private:
    AccountPowerSyncService& m_service;
};

} // namespace

class TestSyncServiceBackend : public QObject {
    Q_OBJECT

    test::DevBackendFixture fx;
    test::DevBackendFixture::Account account;
    std::unique_ptr<QTemporaryDir> dir;
    test::MemorySyncPreferences preferences;
    std::unique_ptr<AccountPowerSyncService> service;
    std::unique_ptr<SyncProvider> provider;
    int accounts = 0;

    [[nodiscard]] BackendSettings settings() const {
        BackendSettings s;
        s.projectUrl = fx.backend->baseUrl();
        s.publishableKey = fx.backend->settings().publishableKey;
        s.syncEndpoint = fx.backend->baseUrl();
        return s;
    }

    SyncDatabase& db() { return service->syncDatabase(); }

    // A row another device wrote: straight into the backend's table, then replicated.
    void remoteEntry(const QString& id, const QString& title) {
        fx.db->connection().exec(u"INSERT INTO public.prompt_entries (id, user_id, origin_id, category_id, title, prompt, created_at, "
                                 u"updated_at, sort_order) VALUES ($1, $2::uuid, $1, 'c1', $3, 'p', now(), now(), 1) "
                                 u"ON CONFLICT (id) DO UPDATE SET title = excluded.title, updated_at = now()"_s,
                                 {id, account.id, title});
        fx.backend->sync().rowsChanged(account.id);
    }
    QString remoteTitle(const QString& id) {
        return fx.db->connection().exec(u"SELECT title FROM public.prompt_entries WHERE id = $1"_s, {id}).text();
    }
    qint64 localCount() { return awaitTask(test::count(db(), u"SELECT count(*) FROM prompt_entries"_s)); }
    bool idleWithoutError() {
        const SyncStatus& s = db().status();
        return s.connected && !s.downloading && !s.uploading && !s.downloadError && !s.uploadError;
    }

private Q_SLOTS:
    void initTestCase() {
        LW_START_FIXTURE(fx, 1000);
    }
    void cleanupTestCase() { fx.stop(); }

    void init() {
        dir = std::make_unique<QTemporaryDir>();
        const QString email = u"sync%1@example.test"_s.arg(++accounts);
        account = fx.signUp(email);
        SupabaseService::resetForTests();
        awaitTask(SupabaseService::initialiseBackend(settings(), std::make_unique<FileSessionStore>(dir->filePath(u"session.json"_s))));
        QString password = u"secret-pass"_s;
        awaitTask(SupabaseService::client()->signInWithPassword(email, password));
        service = awaitTask(AccountPowerSyncService::create(dir->filePath(u"lantern_wise.db"_s), syncSchema(), syncDatabaseOptions(), preferences));
        SyncConnectOptions fast;
        fast.retryDelay = std::chrono::milliseconds(100);
        fast.maxRetryDelay = std::chrono::milliseconds(400);
        fast.uploadRetryDelay = std::chrono::milliseconds(100);
        service->setConnectOptions(fast);
        provider = std::make_unique<SyncProvider>(*service);
        awaitTask(provider->refreshesDone());
        QVERIFY(service->isSyncEnabled());
        // While an account syncs, the network's return reconnects it: its state is watched
        // (where this machine has a back-end for it).
        QVERIFY(QNetworkInformation::instance() || QNetworkInformation::availableBackends().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(idleWithoutError(), 10000);
    }

    void cleanup() {
        provider.reset();
        service.reset();
        SupabaseService::resetForTests();
        fx.backend->faults().clear();
    }

    void localWritesUploadAndRemoteWritesArrive() {
        QVERIFY(provider->state().enabled);
        awaitTask(test::insertEntry(db(), u"e-local"_s, account.id, u"Local title"_s));
        QTRY_COMPARE_WITH_TIMEOUT(remoteTitle(u"e-local"_s), u"Local title"_s, 5000);
        // The upload's write checkpoint lets the download apply again: a row from
        // elsewhere arrives, and the uploaded one stays.
        remoteEntry(u"e-remote"_s, u"Remote title"_s);
        QTRY_COMPARE_WITH_TIMEOUT(awaitTask(test::localTitle(db(), u"e-remote"_s)), u"Remote title"_s, 5000);
        QCOMPARE(awaitTask(test::localTitle(db(), u"e-local"_s)), u"Local title"_s);
        QCOMPARE(awaitTask(test::count(db(), u"SELECT count(*) FROM ps_crud"_s)), 0);
        QVERIFY(awaitTask(provider->syncNow()));
    }

    void checksumMismatchDownloadsTheBucketAgain() {
        LogCapture log;
        for (int i = 0; i < 30; ++i)
            remoteEntry(u"m%1"_s.arg(i), u"row %1"_s.arg(i));
        QTRY_COMPARE_WITH_TIMEOUT(localCount(), 30, 5000);
        fx.backend->faults().add({.pathPrefix = u"/sync/stream"_s, .wrongChecksum = true});
        QVERIFY(awaitTask(provider->syncNow()));
        QCOMPARE(log.count(u"Checksum mismatch"_s), 1);
        // The bucket came again from its first operation and matches the server.
        QTRY_VERIFY_WITH_TIMEOUT(idleWithoutError(), 5000);
        QCOMPARE(localCount(), 30);
        const QString serverLast = fx.db->connection().exec(u"SELECT max(op_id)::text FROM devsync.ops WHERE bucket = $1"_s,
                                                            {u"user_prompts[\"%1\"]"_s.arg(account.id)}).text();
        QCOMPARE(awaitTask(test::count(db(), u"SELECT last_op FROM ps_buckets WHERE name <> '$local'"_s)), serverLast.toLongLong());
    }

    void streamCutInTheMiddleOfACheckpointLosesNothing() {
        awaitTask(service->stopSync());
        for (int i = 0; i < 250; ++i)
            remoteEntry(u"cut%1"_s.arg(i, 3, 10, QLatin1Char('0')), u"row %1"_s.arg(i));
        // The checkpoint and one data line arrive, then the stream breaks mid-line.
        fx.backend->faults().add({.pathPrefix = u"/sync/stream"_s, .cutStreamAfterLines = 2});
        awaitTask(service->connectIfPossible());
        QTRY_COMPARE_WITH_TIMEOUT(localCount(), 250, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(idleWithoutError(), 5000);
        QCOMPARE(awaitTask(test::localTitle(db(), u"cut249"_s)), u"row 249"_s);
    }

    void editsWhileTheBackendIsGoneUploadWhenItReturns() {
        const quint16 port = static_cast<quint16>(QUrl(fx.backend->baseUrl()).port());
        const devbackend::DevBackendSettings backendSettings = fx.backend->settings();
        fx.backend.reset();
        awaitTask(test::insertEntry(db(), u"offline-1"_s, account.id, u"Written offline"_s));
        QTRY_VERIFY_WITH_TIMEOUT(db().status().downloadError.has_value(), 5000);
        awaitTask(test::insertEntry(db(), u"offline-2"_s, account.id, u"Also offline"_s));
        fx.backend = std::make_unique<devbackend::DevBackend>(backendSettings, *fx.db);
        QVERIFY(fx.backend->listen(port));
        QTRY_COMPARE_WITH_TIMEOUT(remoteTitle(u"offline-1"_s), u"Written offline"_s, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(remoteTitle(u"offline-2"_s), u"Also offline"_s, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(idleWithoutError(), 5000);
    }

    void rowWithoutARequiredValueIsSkippedAndReported() {
        LogCapture log;
        // A row whose title the local table cannot take, among ones it can.
        const QString data = u"{\"user_id\":\"%1\",\"origin_id\":\"broken\",\"category_id\":\"c1\",\"title\":null,\"prompt\":\"p\","
                             u"\"created_at\":\"2024-05-01 10:00:00.000Z\",\"updated_at\":\"2024-05-01 10:00:00.000Z\",\"sort_order\":1}"_s
                                 .arg(account.id);
        fx.db->connection().exec(u"INSERT INTO devsync.ops (bucket, op, object_type, object_id, data, checksum) "
                                 u"VALUES ($1, 'PUT', 'prompt_entries', 'broken', $2, 12345)"_s,
                                 {u"user_prompts[\"%1\"]"_s.arg(account.id), data});
        remoteEntry(u"fine"_s, u"Fine row"_s);
        QTRY_COMPARE_WITH_TIMEOUT(awaitTask(test::localTitle(db(), u"fine"_s)), u"Fine row"_s, 5000);
        QCOMPARE(awaitTask(test::count(db(), u"SELECT count(*) FROM prompt_entries WHERE id = 'broken'"_s)), 0);
        QCOMPARE(log.count(u"Skipped a downloaded row"_s, LogLevel::Warning), 1);
        QVERIFY(log.mentions(u"id: broken"_s));
        QVERIFY(idleWithoutError());
    }

    void permanentlyRefusedUploadIsDroppedAfterBoundedAttempts() {
        LogCapture log;
        // Another user's row: row-level security refuses it every time (42501).
        const QString secret = u"a prompt body that never reaches the log"_s;
        awaitTask(test::insertEntry(db(), u"foreign"_s, QUuid::createUuid().toString(QUuid::WithoutBraces), u"Foreign"_s, secret));
        QTRY_COMPARE_WITH_TIMEOUT(awaitTask(test::count(db(), u"SELECT count(*) FROM ps_crud"_s)), 0, 10000);
        QCOMPARE(log.count(u"row-level security"_s, LogLevel::Warning), 5);
        QCOMPARE(log.count(u"PowerSync upload error - discarding PUT prompt_entries foreign"_s, LogLevel::Severe), 1);
        QVERIFY(db().status().uploadError.value_or(QString()).contains(u"dropped"_s));
        QVERIFY(!log.mentions(secret));
        // The queue moves on: a later change uploads.
        awaitTask(test::insertEntry(db(), u"after"_s, account.id, u"After"_s));
        QTRY_COMPARE_WITH_TIMEOUT(remoteTitle(u"after"_s), u"After"_s, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!db().status().uploadError, 5000);
    }

    void refreshedTokenReconnectsOnce() {
        LogCapture log;
        awaitTask(SupabaseService::forceRefreshSession());
        QTRY_COMPARE_WITH_TIMEOUT(log.count(u"Restarting PowerSync connection: {reason: token refreshed}"_s), 1, 5000);
        QTest::qWait(1500);
        // The reconnect takes the refreshed token as it is; it does not refresh again.
        QCOMPARE(log.count(u"Refreshing session on demand"_s), 1);
        QCOMPARE(log.count(u"Restarting PowerSync connection: {reason: token refreshed}"_s), 1);
        QTRY_VERIFY_WITH_TIMEOUT(idleWithoutError(), 5000);
    }

    void authenticationEventsAreHandledOneAtATime() {
        LogCapture log;
        SlowAccountSwitch slow(*service);
        service->setAccountSwitch(&slow);
        // A different account synced here before: the sign-in stages the active user and
        // waits in that step while the sign-out arrives.
        preferences.values.insert(u"last_signed_in_user_id"_s, u"previous-user"_s);
        preferences.values.insert(u"active_user_id"_s, u"previous-user"_s);
        service->onAuthStateChange(BackendClient::AuthEvent::SignedIn);
        service->onAuthStateChange(BackendClient::AuthEvent::SignedOut);
        QTRY_COMPARE_WITH_TIMEOUT(log.count(u"Auth signed out: "_s), 1, 5000);
        const auto indexOf = [&](const QString& text) {
            for (qsizetype i = 0; i < log.records.size(); ++i) {
                if (log.records[i].message.contains(text))
                    return i;
            }
            return qsizetype(-1);
        };
        // The sign-out's clearing starts only once the sign-in's staging and clearing are done.
        QVERIFY(indexOf(u"Auth signed in: "_s) >= 0);
        QVERIFY(indexOf(u"Auth signed in: "_s) < indexOf(u"Clearing PowerSync synced cache: {reason: signed out"_s));
        QCOMPARE(slow.maxRunning, 1);
        QVERIFY(slow.sawBusy);
        QVERIFY(!service->isBusy());
        service->setAccountSwitch(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestSyncServiceBackend)
#include "tst_syncservice_backend.moc"
