// SPDX-License-Identifier: MIT
// End to end: application instances (separate XDG directories, one account) against the
// dev backend, which runs in this process so that the test can stop it and inject stream
// faults. Each instance is lw_sync_instance: the App library's start-up driven by line
// commands.
#include "tests/backend/DevBackendFixture.h"
#include "tests/sync/e2e/SyncInstanceProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace lw;
using test::settled;

// Drives two long-lived instances, signed in to one account, through saving, outage, broken
// streams and clock trouble, and checks that both end up with the same prompts. Commands go to an
// instance as text lines; their effect is then polled with `waitFor`, because changes reach the
// other instance some time later. The tests share the instances, the backend and the rows, and Qt
// Test runs them in the order they are declared. That order matters: the later counts include
// prompts saved by the earlier tests. A third instance exists only inside the test that kills it.
class TestSyncTwoInstances : public QObject {
    Q_OBJECT

    test::DevBackendFixture fx;
    // Its id is the owner of the row that the clock test inserts by SQL.
    test::DevBackendFixture::Account account;
    QTemporaryDir homes;
    std::unique_ptr<test::SyncInstanceProcess> a;
    std::unique_ptr<test::SyncInstanceProcess> b;
    const QString email = u"two@example.test"_s;

    // The name selects the home directory, and `mkpath` accepts one that exists, so a second call
    // with the same name starts on the data the first process left. The backend must be running,
    // since its URL is read here.
    std::unique_ptr<test::SyncInstanceProcess> startInstance(const QString& name) {
        QDir(homes.path()).mkpath(name);
        return std::make_unique<test::SyncInstanceProcess>(homes.filePath(name), fx.backend->baseUrl(),
                                                           fx.backend->settings().publishableKey);
    }

    // Instances receive the backend's URL, port included, once at their start. A restarted backend
    // must therefore listen on the same port, or they would not find it again.
    quint16 port = 0;
    devbackend::DevBackendSettings backendSettings;

    // Port and settings are read before `reset()`, which destroys the object that holds them.
    void stopBackend() {
        port = static_cast<quint16>(QUrl(fx.backend->baseUrl()).port());
        backendSettings = fx.backend->settings();
        fx.backend.reset();
    }
    void restartBackend() {
        // The new backend works on the same `fx.db`, so the account and the rows stored before the
        // stop are still there.
        fx.backend = std::make_unique<devbackend::DevBackend>(backendSettings, *fx.db);
        QVERIFY(fx.backend->listen(port));
    }

  private Q_SLOTS:
    void initTestCase() {
        LW_START_FIXTURE(fx, 1000);
        account = fx.signUp(email);
        a = startInstance(u"a"_s);
        b = startInstance(u"b"_s);
        QVERIFY(a->ready());
        QVERIFY(b->ready());
        QCOMPARE(a->command(u"signin %1 secret-pass"_s.arg(email)), QString());
        QCOMPARE(b->command(u"signin %1 secret-pass"_s.arg(email)), QString());
        QVERIFY(a->waitFor(u"status"_s, settled, 15000));
        QVERIFY(b->waitFor(u"status"_s, settled, 15000));
    }
    void cleanupTestCase() {
        // The instances end before the fixture whose backend they talk to.
        a.reset();
        b.reset();
        fx.stop();
    }

    void promptSavedOnOneAppearsOnTheOther() {
        QCOMPARE(a->command(u"save p1 Hello from A"_s), QString());
        QVERIFY(b->waitFor(
            u"titles"_s, [](const QString& t) { return t.contains(u"p1=Hello from A"_s); }, 5000));
        QCOMPARE(b->command(u"save p2 Answer from B"_s), QString());
        QVERIFY(a->waitFor(
            u"titles"_s, [](const QString& t) { return t.contains(u"p2=Answer from B"_s); }, 5000));
    }

    void editsWhileTheBackendIsStoppedUploadAfterItRestarts() {
        stopBackend();
        QCOMPARE(a->command(u"save off1 Saved offline on A"_s), QString());
        QCOMPARE(b->command(u"save off2 Saved offline on B"_s), QString());
        QCOMPARE(a->command(u"save p1 Hello edited offline"_s), QString());
        // Keeps the backend away for a while after the edits, so that an upload tried in this time
        // finds nothing listening.
        QTest::qWait(1500);
        restartBackend();
        // `p2` was not edited during the outage; it is listed to show that the reconnection leaves
        // untouched rows alone.
        const auto everything = [](const QString& t) {
            return t.contains(u"off1=Saved offline on A"_s) && t.contains(u"off2=Saved offline on B"_s) &&
                   t.contains(u"p1=Hello edited offline"_s) && t.contains(u"p2=Answer from B"_s);
        };
        QVERIFY(a->waitFor(u"titles"_s, everything, 30000));
        QVERIFY(b->waitFor(u"titles"_s, everything, 30000));
        QCOMPARE(a->command(u"titles"_s), b->command(u"titles"_s));
    }

    void streamDroppedMidCheckpointReconnectsAndLosesNothing() {
        QCOMPARE(b->command(u"offline"_s), QString());
        QCOMPARE(a->command(u"savemany bulk 250"_s), QString());
        // A has to finish with its 250 prompts first, so that B has them all to download when its
        // stream is cut.
        QVERIFY(a->waitFor(u"status"_s, settled, 15000));
        // The checkpoint and one data line reach B, then its stream breaks mid-line.
        fx.backend->faults().add({.pathPrefix = u"/sync/stream"_s, .cutStreamAfterLines = 2});
        // The reply is not checked because this sync runs into the cut stream; the waits below
        // decide the result.
        b->command(u"syncnow"_s);
        // 254 = `p1`, `p2`, `off1` and `off2` from the tests above, plus the 250 bulk prompts.
        QVERIFY(b->waitFor(
            u"count"_s, [](const QString& n) { return n.toInt() == 254; }, 20000));
        QVERIFY(b->waitFor(u"status"_s, settled, 10000));
        QCOMPARE(a->command(u"titles"_s), b->command(u"titles"_s));
    }

    void checksumMismatchDownloadsTheBucketAgain() {
        fx.backend->faults().add({.pathPrefix = u"/sync/stream"_s, .wrongChecksum = true});
        QCOMPARE(b->command(u"syncnow"_s), u"synced"_s);
        // Equal titles alone would also pass if the fault had never struck; the log line proves
        // that the mismatch was met.
        QVERIFY(b->log().contains(u"Checksum mismatch; downloading buckets again"_s));
        QCOMPARE(b->command(u"count"_s), u"254"_s);
        QCOMPARE(a->command(u"titles"_s), b->command(u"titles"_s));
    }

    void killedInTheMiddleOfADownloadCompletesAtTheNextStart() {
        // A third device's first download stops after a few data lines and hangs there.
        fx.backend->faults().add({.pathPrefix = u"/sync/stream"_s, .stallStreamAfterLines = 2});
        auto c = startInstance(u"c"_s);
        QVERIFY(c->ready());
        QCOMPARE(c->command(u"signin %1 secret-pass"_s.arg(email)), QString());
        QString seen;
        // `seen` keeps the last reply, so a timeout reports how far the download got.
        QVERIFY2(c->waitFor(
                     u"oplog"_s,
                     [&seen](const QString& n) {
                         seen = n;
                         return n.toInt() >= 50;
                     },
                     15000),
                 qPrintable(seen));
        // At least 50 operations are stored, yet no prompt shows: a partial download must not
        // become visible.
        QCOMPARE(c->command(u"count"_s), u"0"_s);
        c->kill9();
        // The old process object goes before a new one opens the same directory.
        c.reset();
        // The same directories: the file opens, the stored session signs in again and the
        // download completes.
        c = startInstance(u"c"_s);
        QVERIFY(c->ready());
        QVERIFY(c->waitFor(
            u"count"_s, [](const QString& n) { return n.toInt() == 254; }, 20000));
        QVERIFY(c->waitFor(u"status"_s, settled, 10000));
        QCOMPARE(c->command(u"titles"_s), a->command(u"titles"_s));
    }

    // A prompt trashed on a device whose clock is 31 days behind, before that device has
    // heard the server's time (a restart after its clock was set back), keeps its 30
    // days: another device's purge of expired trash, as at its start, leaves it there.
    void trashFromAClockFarBehindOutlivesAnotherDevicesPurge() {
        // Written by SQL because the row needs old times. At 40 days it is older than A's clock,
        // 31 days behind, so the trashing still counts as later than the last write.
        fx.db->connection().exec(
            u"INSERT INTO public.prompt_entries (id, user_id, origin_id, category_id, title, prompt, "
            u"created_at, updated_at, sort_order) VALUES ('behind', $1::uuid, 'behind', 'c1', 'Written long "
            u"ago', "
            u"'p', now() - interval '40 days', now() - interval '40 days', 1)"_s,
            {account.id});
        // The insert bypassed the backend, which has to be told that the account's rows changed.
        fx.backend->sync().rowsChanged(account.id);
        // A missing row gives false as well, so this check fails for a purged prompt just as for
        // one that is not in the trash.
        const auto trashed = [](const QString& rows) {
            for (const QJsonValue& row : QJsonDocument::fromJson(rows.toUtf8()).array()) {
                if (row.toObject().value(u"id"_s).toString() == u"behind"_s)
                    return row.toObject().value(u"trashed"_s).toInt() == 1;
            }
            return false;
        };
        const auto held = [](const QString& titles) { return titles.contains(u"behind=Written long ago"_s); };
        QVERIFY(a->waitFor(u"titles"_s, held, 10000));
        QVERIFY(b->waitFor(u"titles"_s, held, 10000));
        // 2,678,400 s = 31 × 86,400 s. Stamped with this clock, the deletion would already look
        // older than the 30 days that trash is kept.
        QCOMPARE(a->command(u"clock -2678400 unlearned"_s), QString());
        const QString trash = a->command(u"trash behind"_s);
        QVERIFY2(trash.startsWith(u'['), qPrintable(trash));
        QVERIFY(b->waitFor(u"rows"_s, trashed, 15000));
        QCOMPARE(b->command(u"expire"_s), QString());
        // Both instances settle first, so that a wrong purge would have had time to spread before
        // the rows are checked.
        QVERIFY(b->waitFor(u"status"_s, settled, 10000));
        QVERIFY(a->waitFor(u"status"_s, settled, 10000));
        QVERIFY2(trashed(b->command(u"rows"_s)), "purged as expired by the other device");
        // The server's `deleted_at` must be less than a day old: the raw time of A's clock, 31
        // days back, would give 0 here.
        QCOMPARE(fx.db->connection()
                     .exec(u"SELECT count(*) FROM public.prompt_entries WHERE id = 'behind' AND "
                           u"deleted_at > now() - interval '1 day'"_s)
                     .text(),
                 u"1"_s);
        QVERIFY(a->waitFor(u"rows"_s, trashed, 10000));
        // `a` is shared by the whole class, so its clock offset is taken back.
        QCOMPARE(a->command(u"clock 0"_s), QString());
    }
};

QTEST_GUILESS_MAIN(TestSyncTwoInstances)
#include "tst_sync_two_instances.moc"
