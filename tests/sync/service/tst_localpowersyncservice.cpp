// SPDX-License-Identifier: MIT
#include "data/AppDatabase.h"
#include "sync/service/LocalPowerSyncService.h"
#include "tests/support/AwaitTask.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace lw;
using lw::test::awaitTask;

// Opens a LocalPowerSyncService on a file in a temporary directory and checks that it acts as a
// library without sync: disabled, nothing merged and no sign-in or sync signal, even after a
// disconnect. The second case checks that a failed open reaches the caller as an exception from
// the awaited task.
class TestLocalPowerSyncService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensTheLibraryFileSignedOut() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"lantern_wise.db"_s);
        auto service = awaitTask(LocalPowerSyncService::open(path));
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
        // An exact comparison, so a further table matching the pattern fails the test as well.
        QCOMPARE(names, (QStringList{u"prompt_categories"_s, u"prompt_categories_local"_s, u"prompt_entries"_s, u"prompt_entries_local"_s}));

        AppDatabase db(service->syncDatabase());
        QVERIFY(awaitTask(db.select<PromptEntriesLocalTable>()).isEmpty());
        awaitTask(service->disconnectSyncDatabase());
        // Signals sent through the event loop would arrive only now, so the counts are checked
        // after it has run.
        QTest::qWait(20);
        QCOMPARE(signedIn.count(), 0);
        QCOMPARE(enabled.count(), 0);
    }

    void unopenableFileFailsTheFactory() {
        QTemporaryDir dir;
        // The path is the directory itself, which SQLite cannot open as a database file.
        QVERIFY_THROWS_EXCEPTION(std::exception, (void)awaitTask(LocalPowerSyncService::open(dir.path())));
    }
};

QTEST_GUILESS_MAIN(TestLocalPowerSyncService)
#include "tst_localpowersyncservice.moc"
