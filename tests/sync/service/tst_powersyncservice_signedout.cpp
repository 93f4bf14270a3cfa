// SPDX-License-Identifier: MIT
#include "data/AppDatabase.h"
#include "data/AppSchema.h"
#include "db/SyncDatabase.h"
#include "sync/backend/BackendAccess.h"
#include "sync/service/AccountPowerSyncService.h"
#include "sync/service/SyncProvider.h"
#include "tests/support/AwaitTask.h"
#include "tests/sync/service/MemorySyncPreferences.h"

#include <QNetworkInformation>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace lw;
using lw::test::awaitTask;

// Creates an AccountPowerSyncService with in-memory preferences and a backend that was never
// initialised, and checks that it still serves the local tables while sync stays off. A
// SyncProvider is then put on top, and its refresh and an explicit syncNow() must both leave the
// service unconnected. The last case checks that a failed open comes out of the factory as an
// exception.
class TestSignedOutPowerSyncService : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // A build without backend settings: nobody can sign in, sync never starts.
    void opensTheLibraryFileSignedOut() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"lantern_wise.db"_s);
        // Preferences and backend are declared before the service, so both outlive it.
        test::MemorySyncPreferences preferences;
        BackendAccess backend;
        auto service = awaitTask(
            AccountPowerSyncService::create(path, syncSchema(), syncDatabaseOptions(), preferences, backend));
        // The spies can be attached only once the factory has returned, so they count what is
        // emitted from here on.
        QSignalSpy signedIn(service.get(), &PowerSyncService::signedIn);
        QSignalSpy enabled(service.get(), &PowerSyncService::syncEnabled);
        QVERIFY(!service->isSyncEnabled());
        QVERIFY(service->mergedCategoryIds().isEmpty());
        QVERIFY(service->mergedPromptIds().isEmpty());

        // The four tables exist once open() has completed.
        const auto tables = awaitTask(service->syncDatabase().getAll(
            u"SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'prompt_%' ORDER BY name"_s));
        QStringList names;
        for (const auto& row : tables.rows)
            names.append(row.first().toString());
        QCOMPARE(names, (QStringList{u"prompt_categories"_s, u"prompt_categories_local"_s,
                                     u"prompt_entries"_s, u"prompt_entries_local"_s}));

        AppDatabase db(service->syncDatabase());
        // Reads through the typed layer as well: the table must match its declared columns, not
        // just exist by name.
        QVERIFY(awaitTask(db.select<PromptEntriesLocalTable>()).isEmpty());
        // The status holder's refresh finds no session and changes nothing.
        SyncProvider holder(*service);
        // Checked before the refresh is awaited, so the holder's initial state has to be all off
        // too.
        QVERIFY(!holder.state().enabled);
        QVERIFY(!holder.state().signedIn);
        QVERIFY(!holder.state().configured);
        // Waits for the holder's own refresh, so that the result of syncNow() below is not mixed
        // up with it.
        awaitTask(holder.refreshesDone());
        QVERIFY(!awaitTask(holder.syncNow()));
        // Follows syncNow() deliberately: besides returning false, the request must not have
        // opened a connection.
        QVERIFY(!service->syncDatabase().isConnectionActive());
        awaitTask(service->disconnectSyncDatabase());
        // Gives late signals time to arrive before they are counted.
        QTest::qWait(20);
        QCOMPARE(signedIn.count(), 0);
        QCOMPARE(enabled.count(), 0);
        // Nothing syncs, so the network's state is not watched: no back-end was loaded.
        QVERIFY(!QNetworkInformation::instance());
    }

    void unopenableFileFailsTheFactory() {
        QTemporaryDir dir;
        test::MemorySyncPreferences preferences;
        BackendAccess backend;
        // The directory's own path is passed as the database file, so opening fails, and
        // awaitTask() must pass the exception on.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 (void)awaitTask(AccountPowerSyncService::create(
                                     dir.path(), syncSchema(), syncDatabaseOptions(), preferences, backend)));
    }
};

QTEST_GUILESS_MAIN(TestSignedOutPowerSyncService)
#include "tst_powersyncservice_signedout.moc"
