// SPDX-License-Identifier: MIT
// The sync service of this build against a dev backend that is older, updated in place
// step by step, as a hosted backend is when its deploy lags behind the app: before the
// upload transaction nothing queued is dropped and the status says that the server needs
// its update; at 0005 a permanent delete and an import go through with that backend's
// plain deletes; from 0006 deletes are guarded again.
#include "data/AppSchema.h"
#include "data/DatabaseSession.h"
#include "data/state/ImportWrite.h"
#include "data/state/SampleCatalog.h"
#include "db/SyncTransaction.h"
#include "engine/log/Logger.h"
#include "engine/time/DateTimeTextConverter.h"
#include "sync/backend/BackendAccess.h"
#include "sync/service/AccountPowerSyncService.h"
#include "sync/service/BackendCapabilities.h"
#include "sync/service/SyncProvider.h"
#include "tests/backend/DevBackendFixture.h"
#include "tests/support/AwaitTask.h"
#include "tests/sync/service/MemorySyncPreferences.h"
#include "tests/sync/service/SyncServiceFixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace lw;
using test::awaitTask;

namespace {

// Counts the log lines that contain a text.
struct LogCount {
    QStringList messages;
    LogCount() {
        LogRoot::setThreshold(LogLevel::All);
        LogRoot::setSink([this](const LogRecord& r) {
            messages.append(r.message);
            if (qEnvironmentVariableIsSet("LW_TEST_LOG"))
                printLogRecord(r);
        });
    }
    ~LogCount() { LogRoot::setSink({}); }
    [[nodiscard]] qsizetype operator()(const QString& text) const {
        return std::count_if(messages.cbegin(), messages.cend(),
                             [&](const QString& m) { return m.contains(text); });
    }
};

} // namespace

class TestSyncOlderBackend : public QObject {
    Q_OBJECT

    test::DevBackendFixture fx;
    std::unique_ptr<BackendAccess> backend = std::make_unique<BackendAccess>();
    test::DevBackendFixture::Account account;
    QTemporaryDir dir;
    test::MemorySyncPreferences preferences;
    std::unique_ptr<AccountPowerSyncService> service;
    std::unique_ptr<SyncProvider> provider;
    std::unique_ptr<LogCount> log;

    SyncDatabase& db() { return service->syncDatabase(); }
    qint64 queued() { return awaitTask(test::count(db(), u"SELECT count(*) FROM ps_crud"_s)); }
    bool idleWithoutError() {
        const SyncStatus& s = db().status();
        return s.connected && !s.downloading && !s.uploading && !s.downloadError && !s.uploadError;
    }
    bool settled() { return idleWithoutError() && queued() == 0; }
    QStringList remoteRows() { return test::remoteRows(fx.db->connection(), account.id); }
    QStringList localRows() { return awaitTask(test::localRows(db(), account.id)); }
    // The backend's update to `lastMigration` (all without one), then "Sync now", which
    // reconnects and asks the backend's version again.
    void updateBackend(std::optional<int> lastMigration = std::nullopt) {
        fx.migrate(lastMigration);
        awaitTask(provider->syncNow());
    }
    // A permanent delete on the device of a prompt the account holds.
    void deletePermanently(const QString& id) {
        awaitTask(test::insertEntry(db(), id, account.id, u"To delete"_s));
        QTRY_VERIFY_WITH_TIMEOUT(remoteRows().contains(id + u"=To delete"_s), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
        awaitTask(db().execute(u"DELETE FROM prompt_entries WHERE id = ?"_s, {id}));
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
        QVERIFY(!remoteRows().contains(id + u"=To delete"_s));
    }
    QString deletionRecord(const QString& id) {
        return fx.db->connection()
            .exec(u"SELECT deleted_at IS NOT NULL FROM public.row_versions WHERE row_id = $1"_s, {id})
            .text();
    }

  private Q_SLOTS:
    void initTestCase() {
        // A backend from before the upload transaction.
        LW_START_FIXTURE(fx, 1000, BackendCapabilities::beforeUploadTransaction);
        account = fx.signUp(u"older@example.test"_s);
        BackendSettings s;
        s.projectUrl = fx.backend->baseUrl();
        s.publishableKey = fx.backend->settings().publishableKey;
        s.syncEndpoint = fx.backend->baseUrl();
        backend = std::make_unique<BackendAccess>();
        awaitTask(backend->initialiseBackend(
            s, std::make_unique<FileSessionStore>(dir.filePath(u"session.json"_s))));
        QString password = u"secret-pass"_s;
        awaitTask(backend->client()->signInWithPassword(account.email, password));
        service = awaitTask(AccountPowerSyncService::create(dir.filePath(u"lantern_wise.db"_s), syncSchema(),
                                                            syncDatabaseOptions(), preferences, *backend));
        service->setConnectOptions(test::quickRetries());
        provider = std::make_unique<SyncProvider>(*service);
        awaitTask(provider->refreshesDone());
        QTRY_VERIFY_WITH_TIMEOUT(idleWithoutError(), 10000);
    }
    void cleanupTestCase() {
        provider.reset();
        service.reset();
        backend.reset();
        fx.stop();
    }
    void init() { log = std::make_unique<LogCount>(); }
    void cleanup() { log.reset(); }

    // Nothing this build sends fits: the changes stay queued, however often they are
    // tried, the status names the reason and the user is told once; after the backend's
    // update they go up.
    void beforeTheUploadTransactionChangesWait() {
        QSignalSpy needsUpdate(service.get(), &AccountPowerSyncService::serverNeedsUpdate);
        QSignalSpy refused(service.get(), &AccountPowerSyncService::changeRefused);
        awaitTask(test::insertEntry(db(), u"waiting"_s, account.id, u"Waiting"_s));
        awaitTask(db().execute(u"DELETE FROM prompt_entries WHERE id = 'waiting'"_s));
        awaitTask(test::insertEntry(db(), u"waiting"_s, account.id, u"Waiting again"_s));
        QTRY_VERIFY_WITH_TIMEOUT((*log)(u"waits for the backend's update"_s) >= 5, 10000);
        QVERIFY2(db().status().uploadError.value_or(QString()).contains(u"server needs its update"_s),
                 qPrintable(db().status().uploadError.value_or(u"no upload error"_s)));
        QCOMPARE(queued(), 3);
        // Said once per connection, not at every attempt.
        QVERIFY(needsUpdate.size() >= 1 && needsUpdate.size() < (*log)(u"waits for the backend's update"_s));
        QCOMPARE(refused.size(), 0);
        QCOMPARE(localRows(), QStringList{u"waiting=Waiting again"_s});
        QVERIFY(remoteRows().isEmpty());

        updateBackend(BackendCapabilities::uploadTransactionVersion);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
        QCOMPARE(remoteRows(), QStringList{u"waiting=Waiting again"_s});
        QVERIFY((*log)(u"Backend schema version: {version: 5}"_s) >= 1);
        QCOMPARE(refused.size(), 0);
    }

    // 0005 knows no guarded deletes: a permanent delete and an import (the user's rows
    // deleted and written again in one transaction) go as its plain deletes.
    void at0005DeletesAndImportsGoThrough() {
        QSignalSpy refused(service.get(), &AccountPowerSyncService::changeRefused);
        deletePermanently(u"gone-at-5"_s);

        for (int i = 0; i < 3; ++i)
            awaitTask(test::insertEntry(db(), u"own-%1"_s.arg(i), account.id, u"Own %1"_s.arg(i)));
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
        const DateTime created = DateTimeTextConverter::fromText(u"2024-02-01T10:00:00Z"_s);
        QList<PromptCategory> categories{PromptCategory{u"c1"_s, u"c1"_s, u"Imported"_s, 1, 2, std::nullopt}};
        QList<PromptEntry> prompts;
        for (int i = 0; i < 3; ++i)
            prompts.append(PromptEntry{u"own-%1"_s.arg(i), u"own-%1"_s.arg(i), u"Imported %1"_s.arg(i),
                                       u"p"_s, u"c1"_s, created, std::nullopt});
        test::importIntoSynced(db(), account.id, categories, prompts);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(remoteRows(), localRows(), 10000);
        // The import replaced every prompt of the account.
        QCOMPARE(localRows(),
                 (QStringList{u"own-0=Imported 0"_s, u"own-1=Imported 1"_s, u"own-2=Imported 2"_s}));
        QCOMPARE(refused.size(), 0);
    }

    // Updated to 0006 (no version function yet) and then to today's: deletes are
    // guarded again, and leave their time on the backend.
    void laterBackendsGetGuardedDeletes_data() {
        QTest::addColumn<int>("lastMigration");
        QTest::newRow("0006") << BackendCapabilities::guardedDeleteVersion;
        QTest::newRow("today's") << BackendCapabilities::currentVersion;
    }
    void laterBackendsGetGuardedDeletes() {
        QFETCH(int, lastMigration);
        updateBackend(lastMigration);
        const QString id = u"gone-at-%1"_s.arg(lastMigration);
        deletePermanently(id);
        QVERIFY((*log)(u"Backend schema version: {version: %1}"_s.arg(lastMigration)) >= 1);
        QCOMPARE(deletionRecord(id), u"t"_s);
    }
};

QTEST_GUILESS_MAIN(TestSyncOlderBackend)
#include "tst_sync_older_backend.moc"
