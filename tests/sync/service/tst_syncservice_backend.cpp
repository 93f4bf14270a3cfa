// SPDX-License-Identifier: MIT
// The sync service against the dev backend in this process: uploads through the guarded
// procedures, downloads into the synced tables, the stream's faults (wrong checksum, a
// stream cut in the middle of a checkpoint, the backend gone for a while, a line that
// never ends), a row that cannot be stored, refused uploads (bounded, never half
// applied, the device following the backend), the import of another account's export,
// a sync endpoint that would carry the token in the clear, a session refused at
// start-up, and authentication events handled one at a time.
#include "data/AppSchema.h"
#include "data/DatabaseSession.h"
#include "data/state/ImportWrite.h"
#include "data/state/SampleCatalog.h"
#include "db/SyncTransaction.h"
#include "engine/log/Logger.h"
#include "engine/time/DateTimeTextConverter.h"
#include "sync/backend/BackendAccess.h"
#include "sync/service/AccountPowerSyncService.h"
#include "sync/service/AccountSwitch.h"
#include "sync/service/PowerSyncSupabase.h"
#include "sync/service/SyncProvider.h"
#include "sync/staging/ServiceStagingHost.h"
#include "sync/staging/StagingAccountSwitch.h"
#include "tests/backend/DevBackendFixture.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/EventLoopIdle.h"
#include "tests/sync/service/MemorySyncPreferences.h"
#include "tests/sync/service/SyncServiceFixture.h"

#include <QCoro/QCoroSignal>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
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
        LogRoot::setSink([this](const LogRecord& r) {
            records.append(r);
            if (qEnvironmentVariableIsSet("LW_TEST_LOG"))
                printLogRecord(r);
        });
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

// Resident memory of this process in bytes.
qint64 residentBytes() {
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

// A sync service on loopback that answers every stream with one line that never ends:
// `total` bytes without a newline, sent as the socket takes them.
class EndlessLineService final : public QObject {
  public:
    explicit EndlessLineService(qint64 total) : m_total(total) {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    [[nodiscard]] QString url() const { return u"http://127.0.0.1:%1"_s.arg(m_server.serverPort()); }
    int connections = 0;
    bool closedByClient = false;

  private:
    void serve(QTcpSocket* socket) {
        ++connections;
        auto sent = std::make_shared<qint64>(-1);
        const QByteArray chunk(1 << 20, 'x');
        const auto more = [this, socket, sent, chunk] {
            if (*sent < 0 || socket->bytesToWrite() > (2 << 20) || *sent >= m_total)
                return;
            const qint64 n = std::min<qint64>(chunk.size(), m_total - *sent);
            socket->write(QByteArray::number(n, 16) + "\r\n" + chunk.left(n) + "\r\n");
            *sent += n;
        };
        connect(socket, &QTcpSocket::readyRead, socket, [socket, sent, more] {
            socket->readAll();
            if (*sent >= 0)
                return;
            *sent = 0;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/x-ndjson\r\nTransfer-Encoding: "
                          "chunked\r\n\r\n");
            more();
        });
        connect(socket, &QTcpSocket::bytesWritten, socket, more);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            closedByClient = true;
            socket->deleteLater();
        });
    }

    QTcpServer m_server;
    qint64 m_total;
};

} // namespace

class TestSyncServiceBackend : public QObject {
    Q_OBJECT

    test::DevBackendFixture fx;
    std::unique_ptr<BackendAccess> backend = std::make_unique<BackendAccess>();
    test::DevBackendFixture::Account account;
    std::unique_ptr<QTemporaryDir> dir;
    test::MemorySyncPreferences preferences;
    std::unique_ptr<AccountPowerSyncService> service;
    std::unique_ptr<SyncProvider> provider;
    std::unique_ptr<ServiceStagingHost> stagingHost;
    std::unique_ptr<StagingAccountSwitch> stagingSwitch;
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
        fx.db->connection().exec(
            u"INSERT INTO public.prompt_entries (id, user_id, origin_id, category_id, title, prompt, "
            u"created_at, "
            u"updated_at, sort_order) VALUES ($1, $2::uuid, $1, 'c1', $3, 'p', now(), now(), 1) "
            u"ON CONFLICT (id) DO UPDATE SET title = excluded.title, updated_at = now()"_s,
            {id, account.id, title});
        fx.backend->sync().rowsChanged(account.id);
    }
    QString remoteTitle(const QString& id) {
        return fx.db->connection()
            .exec(u"SELECT title FROM public.prompt_entries WHERE id = $1"_s, {id})
            .text();
    }
    qint64 localCount() { return awaitTask(test::count(db(), u"SELECT count(*) FROM prompt_entries"_s)); }
    qint64 queued() { return awaitTask(test::count(db(), u"SELECT count(*) FROM ps_crud"_s)); }
    // "id=title" of the account's prompts, on the backend and on the device.
    QStringList remoteRows(const QString& userId) { return test::remoteRows(fx.db->connection(), userId); }
    QStringList localRows() { return awaitTask(test::localRows(db(), account.id)); }
    bool settled() { return idleWithoutError() && queued() == 0; }
    // A prompt row of another account, straight into the backend's table.
    void foreignEntry(const QString& userId, const QString& id, const QString& categoryId) {
        fx.db->connection().exec(
            u"INSERT INTO public.prompt_entries (id, user_id, origin_id, category_id, title, prompt, "
            u"created_at, "
            u"updated_at, sort_order) VALUES ($1, $2::uuid, $1, $3, 'Theirs ' || $1, 'p', now(), now(), 1)"_s,
            {id, userId, categoryId});
    }
    // The service made again on the same files, as at the application's next start
    // (with the application's account switch when `staging`).
    void startAgain(BackendSettings s, bool staging = false) {
        provider.reset();
        service.reset();
        stagingSwitch.reset();
        stagingHost.reset();
        backend = std::make_unique<BackendAccess>();
        awaitTask(backend->initialiseBackend(
            s, std::make_unique<FileSessionStore>(dir->filePath(u"session.json"_s))));
        std::function<void(AccountPowerSyncService&)> install;
        if (staging) {
            install = [this](AccountPowerSyncService& created) {
                stagingHost = std::make_unique<ServiceStagingHost>(created);
                stagingSwitch = std::make_unique<StagingAccountSwitch>(created.syncDatabase(), preferences,
                                                                       *stagingHost, *backend);
                created.setAccountSwitch(stagingSwitch.get());
            };
        }
        createService(install);
    }
    // The service on the test's files, retrying quickly, with its status holder.
    void createService(std::function<void(AccountPowerSyncService&)> install = {}) {
        service = awaitTask(AccountPowerSyncService::create(dir->filePath(u"lantern_wise.db"_s), syncSchema(),
                                                            syncDatabaseOptions(), preferences, *backend,
                                                            std::move(install)));
        service->setConnectOptions(test::quickRetries());
        provider = std::make_unique<SyncProvider>(*service);
        awaitTask(provider->refreshesDone());
    }
    bool idleWithoutError() {
        const SyncStatus& s = db().status();
        return s.connected && !s.downloading && !s.uploading && !s.downloadError && !s.uploadError;
    }

  private Q_SLOTS:
    void initTestCase() { LW_START_FIXTURE(fx, 1000); }
    void cleanupTestCase() { fx.stop(); }

    void init() {
        dir = std::make_unique<QTemporaryDir>();
        const QString email = u"sync%1@example.test"_s.arg(++accounts);
        account = fx.signUp(email);
        backend = std::make_unique<BackendAccess>();
        awaitTask(backend->initialiseBackend(
            settings(), std::make_unique<FileSessionStore>(dir->filePath(u"session.json"_s))));
        QString password = u"secret-pass"_s;
        awaitTask(backend->client()->signInWithPassword(email, password));
        createService();
        QVERIFY(service->isSyncEnabled());
        // While an account syncs, the network's return reconnects it: its state is watched
        // (where this machine has a back-end for it).
        QVERIFY(QNetworkInformation::instance() || QNetworkInformation::availableBackends().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(idleWithoutError(), 10000);
    }

    void cleanup() {
        provider.reset();
        service.reset();
        stagingSwitch.reset();
        stagingHost.reset();
        backend = std::make_unique<BackendAccess>();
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
        const QString serverLast = fx.db->connection()
                                       .exec(u"SELECT max(op_id)::text FROM devsync.ops WHERE bucket = $1"_s,
                                             {u"user_prompts[\"%1\"]"_s.arg(account.id)})
                                       .text();
        QCOMPARE(awaitTask(test::count(db(), u"SELECT last_op FROM ps_buckets WHERE name <> '$local'"_s)),
                 serverLast.toLongLong());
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
        const QString data =
            u"{\"user_id\":\"%1\",\"origin_id\":\"broken\",\"category_id\":\"c1\",\"title\":null,\"prompt\":"
            u"\"p\","
            u"\"created_at\":\"2024-05-01 10:00:00.000Z\",\"updated_at\":\"2024-05-01 10:00:00.000Z\",\"sort_order\":1}"_s
                .arg(account.id);
        fx.db->connection().exec(
            u"INSERT INTO devsync.ops (bucket, op, object_type, object_id, data, checksum) "
            u"VALUES ($1, 'PUT', 'prompt_entries', 'broken', $2, 12345)"_s,
            {u"user_prompts[\"%1\"]"_s.arg(account.id), data});
        remoteEntry(u"fine"_s, u"Fine row"_s);
        QTRY_COMPARE_WITH_TIMEOUT(awaitTask(test::localTitle(db(), u"fine"_s)), u"Fine row"_s, 5000);
        QCOMPARE(awaitTask(test::count(db(), u"SELECT count(*) FROM prompt_entries WHERE id = 'broken'"_s)),
                 0);
        QCOMPARE(log.count(u"Skipped a downloaded row"_s, LogLevel::Warning), 1);
        QVERIFY(log.mentions(u"id: broken"_s));
        QVERIFY(idleWithoutError());
    }

    void permanentlyRefusedUploadIsDroppedAfterBoundedAttempts() {
        LogCapture log;
        // Another user's row: row-level security refuses it every time (42501).
        const QString secret = u"a prompt body that never reaches the log"_s;
        awaitTask(test::insertEntry(db(), u"foreign"_s, QUuid::createUuid().toString(QUuid::WithoutBraces),
                                    u"Foreign"_s, secret));
        QTRY_COMPARE_WITH_TIMEOUT(awaitTask(test::count(db(), u"SELECT count(*) FROM ps_crud"_s)), 0, 10000);
        QCOMPARE(log.count(u"row-level security"_s, LogLevel::Warning), 5);
        QCOMPARE(
            log.count(u"PowerSync upload error - discarding PUT prompt_entries foreign"_s, LogLevel::Severe),
            1);
        QVERIFY(db().status().uploadError.value_or(QString()).contains(u"dropped"_s));
        QVERIFY(!log.mentions(secret));
        // The queue moves on: a later change uploads.
        awaitTask(test::insertEntry(db(), u"after"_s, account.id, u"After"_s));
        QTRY_COMPARE_WITH_TIMEOUT(remoteTitle(u"after"_s), u"After"_s, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!db().status().uploadError, 5000);
    }

    // An export of another account keeps that account's row ids. Imported here, the rows
    // get fresh ids, the upload goes through, and the backend holds what the device shows.
    void importOfAnotherAccountsExportKeepsBackendAndDeviceEqual() {
        const auto other = fx.signUp(u"exporter%1@example.test"_s.arg(accounts));
        fx.db->connection().exec(
            u"INSERT INTO public.prompt_categories (id, user_id, origin_id, name, color, icon, created_at, "
            u"updated_at, "
            u"sort_order) VALUES ('exp-c', $1::uuid, 'exp-c', 'Theirs', 1, 2, now(), now(), 0)"_s,
            {other.id});
        foreignEntry(other.id, u"exp-1"_s, u"exp-c"_s);
        foreignEntry(other.id, u"exp-2"_s, u"exp-c"_s);
        for (int i = 0; i < 3; ++i)
            awaitTask(test::insertEntry(db(), u"own-%1"_s.arg(i), account.id, u"Own %1"_s.arg(i)));
        QTRY_COMPARE_WITH_TIMEOUT(remoteRows(account.id).size(), 3, 10000);

        // The file: the other account's category and prompts, ids and all.
        const DateTime created = DateTimeTextConverter::fromText(u"2024-02-01T10:00:00Z"_s);
        QList<PromptCategory> categories{
            PromptCategory{u"exp-c"_s, u"exp-c"_s, u"Theirs"_s, 1, 2, std::nullopt}};
        QList<PromptEntry> prompts{
            PromptEntry{u"exp-1"_s, u"exp-1"_s, u"Imported 1"_s, u"p"_s, u"exp-c"_s, created, std::nullopt},
            PromptEntry{u"exp-2"_s, u"exp-2"_s, u"Imported 2"_s, u"p"_s, u"exp-c"_s, created, std::nullopt}};
        test::importIntoSynced(db(), account.id, categories, prompts);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(remoteRows(account.id), localRows(), 10000);
        const QStringList rows = localRows();
        QCOMPARE(rows.size(), 2);
        for (const QString& row : rows)
            QVERIFY2(!row.startsWith(u"exp-"_s) && row.contains(u"=Imported "_s), qPrintable(row));
        // The imported prompts follow their category's new id; origins stay.
        const QueryResult links = awaitTask(db().getAll(
            u"SELECT count(*) FROM prompt_entries e JOIN prompt_categories c ON c.id = e.category_id "
            u"WHERE e.origin_id IN ('exp-1', 'exp-2') AND c.origin_id = 'exp-c'"_s));
        QCOMPARE(links.rows.first().first().toInt(), 2);
        // The other account keeps its rows.
        QCOMPARE(remoteRows(other.id), (QStringList{u"exp-1=Theirs exp-1"_s, u"exp-2=Theirs exp-2"_s}));
    }

    // A transaction the backend refuses is applied not at all, however often it is tried;
    // once it is dropped, the device shows the backend's rows again.
    void refusedTransactionIsNeverHalfApplied() {
        awaitTask(test::insertEntry(db(), u"keep"_s, account.id, u"Kept"_s));
        QTRY_COMPARE_WITH_TIMEOUT(remoteTitle(u"keep"_s), u"Kept"_s, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
        const auto other = fx.signUp(u"holder%1@example.test"_s.arg(accounts));
        foreignEntry(other.id, u"held"_s, u"c1"_s);
        // One local transaction: a delete the backend would take, a row it refuses.
        awaitTask(db().writeTransaction([](SyncTransaction& tx) -> QCoro::Task<> {
            co_await tx.execute(u"DELETE FROM prompt_entries WHERE id = 'keep'"_s);
            co_await tx.execute(
                u"INSERT INTO prompt_entries (id, user_id, origin_id, category_id, title, prompt, "
                u"created_at, updated_at, "
                u"sort_order) VALUES ('held', 'x', 'held', 'c1', 'Mine', 'p', '2024-05-01T10:00:00.000Z', "
                u"'2024-05-01T10:00:00.000Z', 1)"_s);
        }));
        QTRY_COMPARE_WITH_TIMEOUT(queued(), 0, 15000);
        QCOMPARE(remoteTitle(u"keep"_s), u"Kept"_s);
        QCOMPARE(remoteTitle(u"held"_s), u"Theirs held"_s);
        QTRY_COMPARE_WITH_TIMEOUT(awaitTask(test::localTitle(db(), u"keep"_s)), u"Kept"_s, 10000);
        QCOMPARE(awaitTask(test::count(db(), u"SELECT count(*) FROM prompt_entries WHERE id = 'held'"_s)), 0);
    }

    // A row the backend cannot store (a value it requires is empty: 23502) is refused
    // for good: dropped after the bounded attempts, and a later change still arrives. The
    // refusal names the prompt, and the sync status shows it, across a reconnection,
    // until a later upload goes through.
    void notNullRefusalIsDroppedAfterBoundedAttempts() {
        // This backend also requires an author on every prompt.
        fx.db->connection().execScript(
            u"CREATE FUNCTION public.require_author() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            u"IF NEW.last_modified_by IS NULL THEN RAISE EXCEPTION 'null value in column "
            u"\"last_modified_by\"' USING ERRCODE = '23502'; "
            u"END IF; RETURN NEW; END $$; "
            u"CREATE TRIGGER require_author BEFORE INSERT OR UPDATE ON public.prompt_entries FOR EACH ROW EXECUTE FUNCTION public.require_author();"_s);
        const auto dropTrigger = qScopeGuard([this] {
            fx.db->connection().execScript(
                u"DROP TRIGGER require_author ON public.prompt_entries; DROP FUNCTION public.require_author();"_s);
        });
        LogCapture log;
        QSignalSpy refused(service.get(), &AccountPowerSyncService::changeRefused);
        awaitTask(test::insertEntry(db(), u"no-author"_s, account.id, u"Anonymous"_s));
        QTRY_COMPARE_WITH_TIMEOUT(queued(), 0, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(refused.size(), 1, 5000);
        QCOMPARE(refused.first().first().toString(), u"Anonymous"_s);
        QCOMPARE(
            log.count(u"PowerSync upload refused; leaving CRUD pending (code: 23502"_s, LogLevel::Warning),
            PowerSyncSupabase::maxPermanentAttempts);
        QCOMPARE(log.count(u"PowerSync upload error - discarding PUT prompt_entries no-author"_s,
                           LogLevel::Severe),
                 1);
        QTRY_VERIFY_WITH_TIMEOUT(db().status().uploadError.value_or(QString()).contains(u"dropped"_s), 5000);
        awaitTask(service->connectSync(u"reconnect after the refusal"_s, true));
        QTRY_VERIFY_WITH_TIMEOUT(db().status().connected, 10000);
        QVERIFY(db().status().uploadError.value_or(QString()).contains(u"dropped"_s));
        awaitTask(db().execute(
            u"INSERT INTO prompt_entries (id, user_id, origin_id, category_id, title, prompt, created_at, "
            u"updated_at, "
            u"sort_order, last_modified_by) VALUES ('authored', ?, 'authored', 'c1', 'Signed', 'p', "
            u"'2024-05-01T10:00:00.000Z', strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), 1, 'device-1')"_s,
            {account.id}));
        QTRY_COMPARE_WITH_TIMEOUT(remoteTitle(u"authored"_s), u"Signed"_s, 10000);
        QCOMPARE(remoteTitle(u"no-author"_s), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!db().status().uploadError, 5000);
    }

    // Another device's clock runs ahead: its row carries a later updated_at, and an edit
    // here is not taken by the guarded write. The device then shows the backend's row.
    void guardRefusedEditConvergesOnTheBackendsRow() {
        fx.db->connection().exec(u"INSERT INTO public.prompt_entries (id, user_id, origin_id, category_id, "
                                 u"title, prompt, created_at, "
                                 u"updated_at, sort_order) VALUES ('ahead', $1::uuid, 'ahead', 'c1', 'From "
                                 u"the future', 'p', now(), "
                                 u"now() + interval '1 day', 1)"_s,
                                 {account.id});
        fx.backend->sync().rowsChanged(account.id);
        QTRY_COMPARE_WITH_TIMEOUT(awaitTask(test::localTitle(db(), u"ahead"_s)), u"From the future"_s, 10000);
        awaitTask(db().execute(u"UPDATE prompt_entries SET title = 'Edited here', updated_at = "
                               u"strftime('%Y-%m-%dT%H:%M:%fZ', 'now') "
                               u"WHERE id = 'ahead'"_s));
        QTRY_COMPARE_WITH_TIMEOUT(queued(), 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(awaitTask(test::localTitle(db(), u"ahead"_s)), u"From the future"_s, 10000);
        QCOMPARE(remoteTitle(u"ahead"_s), u"From the future"_s);
        // Also after a restart.
        startAgain(settings());
        QTRY_VERIFY_WITH_TIMEOUT(idleWithoutError(), 10000);
        QCOMPARE(awaitTask(test::localTitle(db(), u"ahead"_s)), u"From the future"_s);
    }

    // Plain http to another host would carry the token in the clear: refused at start,
    // shown as the sync error, and never contacted.
    void syncEndpointInTheClearIsRefused() {
        QHostAddress address;
        for (const QHostAddress& candidate : QNetworkInterface::allAddresses()) {
            if (candidate.protocol() == QAbstractSocket::IPv4Protocol && !candidate.isLoopback())
                address = candidate;
        }
        if (address.isNull())
            QSKIP("this machine has no address other than loopback");
        QTcpServer listener;
        QVERIFY(listener.listen(address));
        LogCapture log;
        BackendSettings s = settings();
        s.syncEndpoint = u"http://%1:%2"_s.arg(address.toString()).arg(listener.serverPort());
        startAgain(s);
        QCOMPARE(log.count(u"Sync endpoint refused"_s, LogLevel::Severe), 1);
        QTRY_VERIFY_WITH_TIMEOUT(
            db().status().downloadError.value_or(QString()).contains(u"must be an https address"_s), 10000);
        test::processEventsUntilIdle();
        QVERIFY(!listener.hasPendingConnections());
    }

    // The stored session is refused while the backend starts (signed out before the sync
    // service listens); then another account signs in. The first account's unsent change
    // is not lost: it is in the local staging.
    void sessionRefusedAtStartUpKeepsUnsentChanges() {
        LogCapture log;
        awaitTask(service->stopSync());
        awaitTask(test::insertEntry(db(), u"unsent"_s, account.id, u"Not uploaded"_s));
        QCOMPARE(queued(), 1);
        // The session ends elsewhere, and the stored one has expired.
        const QString sessionPath = dir->filePath(u"session.json"_s);
        QFile file(sessionPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        const auto logout =
            fx.http.send("POST", u"/auth/v1/logout?scope=global"_s, {},
                         {test::HttpProbe::bearer(stored.value(u"access_token"_s).toString())});
        QCOMPARE(logout.status, 204);
        stored.insert(u"expires_at"_s, 1);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(stored).toJson());
        file.close();

        startAgain(settings(), true);
        QVERIFY(!backend->hasSession());
        const auto next = fx.signUp(u"next%1@example.test"_s.arg(accounts));
        QString password = u"secret-pass"_s;
        awaitTask(backend->client()->signInWithPassword(next.email, password));
        QTRY_COMPARE_WITH_TIMEOUT(preferences.values.value(u"active_user_id"_s), next.id, 10000);
        const QString device = preferences.getOrCreateDeviceId();
        QTRY_COMPARE_WITH_TIMEOUT(
            awaitTask(test::count(db(), u"SELECT count(*) FROM prompt_entries_local WHERE id = 'unsent'"_s)),
            1, 10000);
        const QueryResult staged =
            awaitTask(db().getAll(u"SELECT user_id, title FROM prompt_entries_local WHERE id = 'unsent'"_s));
        QCOMPARE(staged.rows.first().at(0).toString(), device);
        QCOMPARE(staged.rows.first().at(1).toString(), u"Not uploaded"_s);
        QCOMPARE(preferences.values.value(u"local_staging_snapshot_user_id"_s), account.id);
    }

    // A stream line that never ends is cut off at the cap: the connection goes, the
    // usual retry follows, and the memory it took is given back.
    void endlessStreamLineEndsTheConnection() {
        EndlessLineService endless(64 * 1024 * 1024);
        BackendSettings s = settings();
        s.syncEndpoint = endless.url();
        awaitTask(service->stopSync());
        const qint64 before = residentBytes();
        LogCapture log;
        startAgain(s);
        QTRY_VERIFY_WITH_TIMEOUT(log.count(u"Sync stream line longer than"_s, LogLevel::Severe) >= 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(endless.closedByClient, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            db().status().downloadError.value_or(QString()).contains(u"Sync stream line longer than"_s),
            10000);
        awaitTask(service->stopSync());
        test::processEventsUntilIdle();
        const qint64 after = residentBytes();
        qInfo("resident memory: %lld MB before, %lld MB after", before >> 20, after >> 20);
        QVERIFY2(after - before < 50 * 1024 * 1024,
                 qPrintable(u"resident before %1 MB, after %2 MB"_s.arg(before >> 20).arg(after >> 20)));
    }

    void refreshedTokenReconnectsOnce() {
        LogCapture log;
        awaitTask(backend->forceRefreshSession());
        QTRY_COMPARE_WITH_TIMEOUT(log.count(u"Restarting PowerSync connection: {reason: token refreshed}"_s),
                                  1, 5000);
        // The reconnect takes the refreshed token as it is; it does not refresh again.
        QTRY_VERIFY_WITH_TIMEOUT(idleWithoutError(), 5000);
        test::processEventsUntilIdle();
        QCOMPARE(log.count(u"Refreshing session on demand"_s), 1);
        QCOMPARE(log.count(u"Restarting PowerSync connection: {reason: token refreshed}"_s), 1);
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
        QVERIFY(indexOf(u"Auth signed in: "_s) <
                indexOf(u"Clearing PowerSync synced cache: {reason: signed out"_s));
        QCOMPARE(slow.maxRunning, 1);
        QVERIFY(slow.sawBusy);
        QVERIFY(!service->isBusy());
        service->setAccountSwitch(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestSyncServiceBackend)
#include "tst_syncservice_backend.moc"
