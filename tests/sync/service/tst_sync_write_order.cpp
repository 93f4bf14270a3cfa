// SPDX-License-Identifier: MIT
// The order of one device's writes at the account, through the sync service against the
// dev backend in this process: an import of the account's own export (its deletions and
// insertions of the same ids in one transaction) keeps every row, and the device learns
// the server's time when it connects.
#include "data/AppSchema.h"
#include "data/DatabaseSession.h"
#include "data/NowUtc.h"
#include "data/state/ImportWrite.h"
#include "data/state/SampleCatalog.h"
#include "db/SyncTransaction.h"
#include "db/WriteClock.h"
#include "engine/time/DateTimeTextConverter.h"
#include "sync/backend/BackendAccess.h"
#include "sync/service/AccountPowerSyncService.h"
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

// Imported rows keep their own texts.
class NoSampleTexts final : public SampleCatalog {
  public:
    [[nodiscard]] std::optional<SampleCategory> sampleCategoryById(const QString&) const override {
        return std::nullopt;
    }
    [[nodiscard]] std::optional<SamplePrompt> samplePromptById(const QString&) const override {
        return std::nullopt;
    }
};

} // namespace

class TestSyncWriteOrder : public QObject {
    Q_OBJECT

    test::DevBackendFixture fx;
    std::unique_ptr<BackendAccess> backend = std::make_unique<BackendAccess>();
    test::DevBackendFixture::Account account;
    std::unique_ptr<QTemporaryDir> dir;
    test::MemorySyncPreferences preferences;
    std::unique_ptr<AccountPowerSyncService> service;
    std::unique_ptr<SyncProvider> provider;
    int accounts = 0;

    // The service on the test's files, retrying quickly, with its status holder (which
    // starts it).
    void createService() {
        service = awaitTask(AccountPowerSyncService::create(dir->filePath(u"lantern_wise.db"_s), syncSchema(),
                                                            syncDatabaseOptions(), preferences, *backend));
        service->setConnectOptions(test::quickRetries());
        provider = std::make_unique<SyncProvider>(*service);
        awaitTask(provider->refreshesDone());
        QTRY_VERIFY_WITH_TIMEOUT(service->isSyncEnabled() && settled(), 10000);
    }

    SyncDatabase& db() { return service->syncDatabase(); }

    bool settled() {
        const SyncStatus& s = db().status();
        return s.connected && !s.downloading && !s.uploading && !s.downloadError && !s.uploadError &&
               awaitTask(test::count(db(), u"SELECT count(*) FROM ps_crud"_s)) == 0;
    }
    // "id=name" of the account's rows of `table`, on the backend and on the device.
    QStringList remoteRows(const QString& table, const QString& column) {
        const auto rows = fx.db->connection().exec(
            u"SELECT id || '=' || %1 FROM public.%2 WHERE user_id = $1::uuid ORDER BY id"_s.arg(column,
                                                                                                table),
            {account.id});
        QStringList list;
        for (size_t i = 0; i < rows.rows.size(); ++i)
            list.append(rows.text(static_cast<int>(i), 0));
        return list;
    }
    QStringList localRows(const QString& table, const QString& column) {
        const QueryResult rows =
            awaitTask(db().getAll(u"SELECT id || '=' || %1 FROM %2 ORDER BY id"_s.arg(column, table)));
        QStringList list;
        for (const QVariantList& row : rows.rows)
            list.append(row.first().toString());
        return list;
    }
    void importRows(const QList<PromptCategory>& categories, const QList<PromptEntry>& prompts) {
        NoSampleTexts catalog;
        const QString userId = account.id;
        awaitTask(db().writeTransaction([&](SyncTransaction& tx) -> QCoro::Task<> {
            DatabaseSession session(tx);
            co_await writeImportedRows(session, catalog, categories, prompts, true, u"device-1"_s, userId,
                                       nowUtc());
        }));
    }

    // A prompt that another device wrote `daysAgo` days ago, once the device holds it.
    void addAccountPrompt(const QString& id, const QString& title, int daysAgo) {
        fx.db->connection().exec(
            u"INSERT INTO public.prompt_entries (id, user_id, origin_id, category_id, title, prompt, "
            u"created_at, updated_at, sort_order) "
            u"VALUES ($2, $1::uuid, $2, 'c1', $3, 'p', now() - make_interval(days => $4::int), "
            u"now() - make_interval(days => $4::int), 1)"_s,
            {account.id, id, title, QString::number(daysAgo)});
        fx.backend->sync().rowsChanged(account.id);
        QTRY_COMPARE_WITH_TIMEOUT(awaitTask(test::localTitle(db(), id)), title, 10000);
    }

  private Q_SLOTS:
    void initTestCase() { LW_START_FIXTURE(fx, 1000); }
    void cleanupTestCase() { fx.stop(); }

    void init() {
        dir = std::make_unique<QTemporaryDir>();
        const QString email = u"order%1@example.test"_s.arg(++accounts);
        account = fx.signUp(email);
        backend = std::make_unique<BackendAccess>();
        BackendSettings s;
        s.projectUrl = fx.backend->baseUrl();
        s.publishableKey = fx.backend->settings().publishableKey;
        s.syncEndpoint = fx.backend->baseUrl();
        awaitTask(backend->initialiseBackend(
            s, std::make_unique<FileSessionStore>(dir->filePath(u"session.json"_s))));
        QString password = u"secret-pass"_s;
        awaitTask(backend->client()->signInWithPassword(email, password));
        createService();
    }

    void cleanup() {
        provider.reset();
        service.reset();
        backend = std::make_unique<BackendAccess>();
        WriteClock::instance().reset();
    }

    // Export, then import the same file while signed in: the import deletes the rows
    // and inserts them again with the same ids in one transaction. Every row stays, on
    // the device and on the account.
    void importOfTheAccountsOwnExportKeepsEveryRow() {
        const DateTime created = DateTimeTextConverter::fromText(u"2024-02-01T10:00:00Z"_s);
        QList<PromptCategory> categories;
        QList<PromptEntry> prompts;
        for (int c = 0; c < 3; ++c)
            categories.append(PromptCategory{u"cat-%1"_s.arg(c), u"cat-%1"_s.arg(c), u"Category %1"_s.arg(c),
                                             1, 2, std::nullopt});
        for (int p = 0; p < 6; ++p)
            prompts.append(PromptEntry{u"p-%1"_s.arg(p), u"p-%1"_s.arg(p), u"Prompt %1"_s.arg(p), u"text"_s,
                                       u"cat-%1"_s.arg(p % 3), created, std::nullopt});
        importRows(categories, prompts);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
        QCOMPARE(remoteRows(u"prompt_entries"_s, u"title"_s).size(), 6);

        // The export: the rows as the account holds them, ids and all.
        QList<PromptCategory> exportedCategories;
        QList<PromptEntry> exportedPrompts;
        const QueryResult storedCategories = awaitTask(
            db().getAll(u"SELECT id, origin_id, name FROM prompt_categories ORDER BY sort_order"_s));
        for (const QVariantList& row : storedCategories.rows)
            exportedCategories.append(
                PromptCategory{row[0].toString(), row[1].toString(), row[2].toString(), 1, 2, std::nullopt});
        const QueryResult storedPrompts = awaitTask(db().getAll(
            u"SELECT id, origin_id, title, category_id FROM prompt_entries ORDER BY sort_order"_s));
        for (const QVariantList& row : storedPrompts.rows)
            exportedPrompts.append(PromptEntry{row[0].toString(), row[1].toString(), row[2].toString(),
                                               u"text"_s, row[3].toString(), created, std::nullopt});
        const QStringList promptsBefore = localRows(u"prompt_entries"_s, u"title"_s);
        const QStringList categoriesBefore = localRows(u"prompt_categories"_s, u"name"_s);

        importRows(exportedCategories, exportedPrompts);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(remoteRows(u"prompt_entries"_s, u"title"_s), promptsBefore, 10000);
        QCOMPARE(remoteRows(u"prompt_categories"_s, u"name"_s), categoriesBefore);
        QTRY_COMPARE_WITH_TIMEOUT(localRows(u"prompt_entries"_s, u"title"_s), promptsBefore, 10000);
        QCOMPARE(localRows(u"prompt_categories"_s, u"name"_s), categoriesBefore);
    }

    // An edit made before another device's edit of the same field reaches the account
    // after it: the account keeps the other device's version, and the user is told which
    // prompt that was.
    void aChangeThatYieldsNamesThePrompt() {
        addAccountPrompt(u"later"_s, u"Theirs"_s, 0);
        QSignalSpy yielded(service.get(), &AccountPowerSyncService::changeYielded);
        // Made offline a while ago, uploaded now.
        awaitTask(db().execute(
            u"UPDATE prompt_entries SET title = 'Mine', updated_at = '2024-05-01T10:00:00.000Z' WHERE id = 'later'"_s));
        QTRY_COMPARE_WITH_TIMEOUT(yielded.size(), 1, 10000);
        QCOMPARE(yielded.first().first().toString(), u"Theirs"_s);
        QTRY_COMPARE_WITH_TIMEOUT(awaitTask(test::localTitle(db(), u"later"_s)), u"Theirs"_s, 10000);
    }

    // A trash stamped by a clock 31 days behind that had not heard the server's time yet
    // (a restart offline after the clock was set back) reaches the account with its 30
    // days still to run: another device's purge of expired trash must not delete it. An
    // import that keeps an exported trash time, stamped as it is written, keeps that
    // trash's age.
    void aTrashCountsItsDaysFromItsReceipt() {
        const QDateTime exportedTrash = QDateTime::currentDateTimeUtc().addDays(-20);
        importRows({PromptCategory{u"c1"_s, u"c1"_s, u"Category"_s, 1, 2, std::nullopt}},
                   {PromptEntry{u"imported"_s, u"imported"_s, u"Imported"_s, u"text"_s, u"c1"_s,
                                DateTimeTextConverter::fromText(u"2024-02-01T10:00:00Z"_s),
                                DateTime::fromQDateTime(exportedTrash)}});
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
        // After the import, which replaces what the device holds: a prompt written long ago.
        addAccountPrompt(u"behind"_s, u"Trashed behind"_s, 40);

        WriteClock::instance().setSources(
            [] { return QDateTime::currentDateTimeUtc().addDays(-31).toMSecsSinceEpoch() * 1000; },
            [] { return QDateTime::currentMSecsSinceEpoch() * 1000; });
        const QString stamp = WriteClock::instance().stampText();
        awaitTask(
            db().execute(u"UPDATE prompt_entries SET deleted_at = ?, updated_at = ? WHERE id = 'behind'"_s,
                         {stamp, stamp}));
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);

        // Seconds between now and each trash time, on the account (an import gives rows
        // the account does not hold ids of their own).
        const auto trashAge = [&](const QString& origin) {
            return fx.db->connection()
                .exec(u"SELECT coalesce(extract(epoch FROM now() - deleted_at)::bigint, -1) "
                      u"FROM public.prompt_entries WHERE origin_id = $1 AND user_id = $2::uuid"_s,
                      {origin, account.id})
                .text()
                .toLongLong();
        };
        const qint64 behind = trashAge(u"behind"_s);
        QVERIFY2(behind >= 0 && behind < 60, qPrintable(QString::number(behind)));
        const qint64 imported = trashAge(u"imported"_s);
        QVERIFY2(std::abs(imported - 20 * 86'400) < 60, qPrintable(QString::number(imported)));
        // The device takes the account's time of its trash.
        const QString remote = fx.db->connection()
                                   .exec(u"SELECT to_char(deleted_at AT TIME ZONE 'UTC', "
                                         u"'YYYY-MM-DD\"T\"HH24:MI:SS') FROM public.prompt_entries "
                                         u"WHERE id = 'behind'"_s)
                                   .text();
        QTRY_VERIFY_WITH_TIMEOUT(
            awaitTask(db().getAll(u"SELECT deleted_at FROM prompt_entries WHERE id = 'behind'"_s))
                .rows.value(0)
                .value(0)
                .toString()
                .replace(u' ', u'T')
                .startsWith(remote),
            10000);
    }

    // A device whose clock is 31 days behind stamps its writes with the server's time
    // once connected.
    void connectingTeachesTheServersTime() {
        provider.reset();
        service.reset();
        WriteClock::instance().setSources(
            [] { return QDateTime::currentDateTimeUtc().addDays(-31).toMSecsSinceEpoch() * 1000; },
            [] { return QDateTime::currentMSecsSinceEpoch() * 1000; });
        QVERIFY(nowUtc().instant() < DateTime::currentUtc().instant() - std::chrono::days(30));
        createService();
        const auto offset = WriteClock::instance().serverOffset();
        QVERIFY(offset.has_value());
        QVERIFY2(std::abs(*offset - qint64(31) * 86'400'000'000) < 5'000'000,
                 qPrintable(QString::number(*offset)));
        const qint64 lag =
            DateTime::currentUtc().microsecondsSinceEpoch() - nowUtc().microsecondsSinceEpoch();
        QVERIFY2(std::abs(lag) < 5'000'000, qPrintable(QString::number(lag)));
    }
};

QTEST_GUILESS_MAIN(TestSyncWriteOrder)
#include "tst_sync_write_order.moc"
