// SPDX-License-Identifier: MIT
// The write clock: the server's time once learned, whatever the device's own clock does
// afterwards, stamps that only ever grow, and the deletion stamps of the upload queue:
// the application's statements take the clock's time in statement order, another
// program (the sqlite3 tool, no functions of the application) can still delete rows;
// what was learned of the server's time outlives a restart.
#include "db/SqliteConnection.h"
#include "db/SyncBuckets.h"
#include "db/SyncDatabase.h"
#include "db/WriteClock.h"
#include "tests/support/AwaitTask.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace lw;
using lw::test::awaitTask;

namespace {

constexpr qint64 second = 1'000'000;
constexpr qint64 day = 86'400 * second;
// 2026-01-01T00:00:00Z
constexpr qint64 epoch = 1'767'225'600 * second;

SyncSchema itemsSchema() {
    SyncTable items;
    items.name = u"items"_s;
    items.columns = {{u"name"_s, SyncColumnType::Text, true}, {u"updated_at"_s, SyncColumnType::Text, false}};
    return SyncSchema{{items}};
}

// A device's clocks the test turns by hand.
struct HandClocks {
    std::shared_ptr<qint64> wall = std::make_shared<qint64>(epoch);
    std::shared_ptr<qint64> elapsed = std::make_shared<qint64>(1000 * second);
    void install() const {
        WriteClock::instance().setSources([w = wall] { return *w; }, [e = elapsed] { return *e; });
    }
    void pass(qint64 micros) const {
        *wall += micros;
        *elapsed += micros;
    }
};

// What the upload queue holds, as (op, id, time) with the time of a deletion or put.
QStringList queued(SyncDatabase& db) {
    const QueryResult rows = awaitTask(db.getAll(u"SELECT data FROM ps_crud ORDER BY id"_s));
    QStringList out;
    for (const QVariantList& row : rows.rows) {
        const QVariantMap entry =
            QJsonDocument::fromJson(row.first().toString().toUtf8()).toVariant().toMap();
        const QVariantMap data = entry.value(u"data"_s).toMap();
        out.append(entry.value(u"op"_s).toString() + u' ' + entry.value(u"id"_s).toString() + u' ' +
                   data.value(data.contains(u"deleted_at"_s) ? u"deleted_at"_s : u"updated_at"_s).toString());
    }
    return out;
}

// Made outside the coroutines: GCC 12 mishandles initializer lists in them.
QVariantList stampNow() {
    return QVariantList{WriteClock::instance().stampText()};
}

// A checkpoint of the sync stream with nothing in it, applied as the client applies one.
void completeEmptyCheckpoint(SyncDatabase& db) {
    const CheckpointOutcome outcome = awaitTask(db.run<CheckpointOutcome>(
        [](SqliteConnection& c) {
            return SyncBuckets::completeCheckpoint(c, SyncCheckpoint{}, itemsSchema());
        },
        SqlExecutor::Work::Write));
    QVERIFY(outcome.applied);
}

} // namespace

class TestWriteClock : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void cleanup() { WriteClock::instance().reset(); }

    // Each row: the device's clock off by `skew`, an answer of the server, then the
    // device's clock set by `jump` and `later` of real time passing.
    void stampsFollowTheServer_data() {
        QTest::addColumn<qint64>("skew");
        QTest::addColumn<qint64>("jump");
        QTest::addColumn<qint64>("roundTrip");
        QTest::newRow("31 days behind") << -31 * day << qint64(0) << 2000LL;
        QTest::newRow("a day ahead") << day << qint64(0) << 2000LL;
        QTest::newRow("right, then set back 10 minutes") << qint64(0) << -600 * second << 2000LL;
        QTest::newRow("40 minutes ahead, then set right") << 2400 * second << -2400 * second << 2000LL;
        QTest::newRow("slow answer") << 600 * second << qint64(0) << 3 * second;
    }
    void stampsFollowTheServer() {
        QFETCH(qint64, skew);
        QFETCH(qint64, jump);
        QFETCH(qint64, roundTrip);
        HandClocks clocks;
        *clocks.wall += skew;
        clocks.install();
        WriteClock& clock = WriteClock::instance();
        // Before any answer the device's own clock stands in.
        QCOMPARE(clock.stamp(), epoch + skew);

        // The server (whose clock reads `epoch` plus the time passed) answers.
        const qint64 sent = clock.elapsedNow();
        clocks.pass(roundTrip);
        clock.learnServerTime(epoch + roundTrip / 2, sent, clock.elapsedNow());
        QCOMPARE(*clock.serverOffset(), -skew);

        *clocks.wall += jump;
        clocks.pass(5 * second);
        const qint64 serverNow = epoch + roundTrip + 5 * second;
        QCOMPARE(clock.stamp(), serverNow);
        // Never twice the same, never back.
        QCOMPARE(clock.stamp(), serverNow + 1);
    }

    void stampsNeverGoBack() {
        HandClocks clocks;
        clocks.install();
        WriteClock& clock = WriteClock::instance();
        const qint64 first = clock.stamp();
        // The server's time is a little behind what this device stamped.
        clock.learnServerTime(epoch - 2 * second, clock.elapsedNow(), clock.elapsedNow());
        QCOMPARE(clock.stamp(), first + 1);
        // A stamp seen in a download, a little ahead, is followed; one far ahead is not.
        clock.observe(first + 2 * second);
        QCOMPARE(clock.stamp(), first + 2 * second + 1);
        clock.observe(first + day);
        QCOMPARE(clock.stamp(), first + 2 * second + 2);
    }

    // A device whose clock is far off learns the server's time and syncs, then starts
    // again (signed out in between, or not) and writes before the server answers: its
    // stamps (a trash's time, the 30-day purge's "now") are the server's time, not its
    // own clock's. A device that never heard from the server has only its own clock.
    void learnedOffsetOutlivesARestart_data() {
        QTest::addColumn<qint64>("skew");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<bool>("signedOut");
        QTest::newRow("31 days behind") << -31 * day << true << false;
        QTest::newRow("31 days behind, signed out") << -31 * day << true << true;
        QTest::newRow("a day ahead") << day << true << false;
        QTest::newRow("no answer ever") << -31 * day << false << false;
    }
    void learnedOffsetOutlivesARestart() {
        QFETCH(qint64, skew);
        QFETCH(bool, answered);
        QFETCH(bool, signedOut);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"lantern_wise.db"_s);
        HandClocks clocks;
        *clocks.wall += skew;
        clocks.install();
        WriteClock& clock = WriteClock::instance();
        {
            SyncDatabase db(path, itemsSchema());
            awaitTask(db.open());
            if (answered)
                clock.learnServerTime(epoch, clock.elapsedNow(), clock.elapsedNow());
            completeEmptyCheckpoint(db);
            if (signedOut)
                awaitTask(db.disconnectAndClear());
        }

        // The next start, an hour later: a new process knows nothing yet.
        HandClocks next;
        *next.wall = epoch + skew + 3600 * second;
        next.install();
        SyncDatabase db(path, itemsSchema());
        awaitTask(db.open());
        const qint64 serverNow = epoch + 3600 * second;
        QCOMPARE(clock.stamp(), answered ? serverNow : serverNow + skew);

        // A fresh answer wins over what was kept (here the user has set the clock right).
        *next.wall = serverNow;
        clock.learnServerTime(serverNow, clock.elapsedNow(), clock.elapsedNow());
        QCOMPARE(clock.stamp(), answered ? serverNow + 1 : serverNow);
    }

    // The deletions of one transaction are stamped as their statements run, after what
    // the transaction wrote before them and before what it writes after them, and the
    // stamp does not outlive the transaction.
    void deletionsTakeTheClocksTimeInStatementOrder() {
        QTemporaryDir dir;
        HandClocks clocks;
        clocks.install();
        const QString path = dir.filePath(u"lantern_wise.db"_s);
        {
            SyncDatabase db(path, itemsSchema());
            awaitTask(db.open());
            awaitTask(db.execute(u"INSERT INTO items (id, name) VALUES ('a', 'A'), ('b', 'B')"_s));
            awaitTask(db.execute(u"DELETE FROM ps_crud"_s));
            const QString before = WriteClock::instance().stampText();
            awaitTask(db.writeTransaction([](SyncTransaction& tx) -> QCoro::Task<> {
                co_await tx.execute(u"DELETE FROM items WHERE id = 'a'"_s);
                co_await tx.execute(u"INSERT INTO items (id, name, updated_at) VALUES ('a', 'again', ?)"_s,
                                    stampNow());
            }));
            const QStringList entries = queued(db);
            QCOMPARE(entries.size(), 2);
            QCOMPARE(entries[0], u"DELETE a "_s + WriteClock::utcText(epoch + 1));
            QCOMPARE(entries[1], u"PUT a "_s + WriteClock::utcText(epoch + 2));
            QVERIFY(before < entries[0].mid(9));
            const QueryResult stamp =
                awaitTask(db.getAll(u"SELECT value FROM ps_kv WHERE key = 'write_stamp'"_s));
            QVERIFY(stamp.rows.isEmpty() || stamp.rows.first().first().isNull());
            // A deletion in a statement of its own (no transaction around it) too.
            awaitTask(db.execute(u"DELETE FROM ps_crud"_s));
            awaitTask(db.execute(u"DELETE FROM items WHERE id = 'a'"_s));
            QCOMPARE(queued(db), QStringList{u"DELETE a "_s + WriteClock::utcText(epoch + 3)});
            const QueryResult after =
                awaitTask(db.getAll(u"SELECT value FROM ps_kv WHERE key = 'write_stamp'"_s));
            QVERIFY(after.rows.first().first().isNull());
            awaitTask(db.execute(u"DELETE FROM ps_crud"_s));
        }

        // The file with a plain connection, as the sqlite3 tool opens it: a deletion works
        // and is queued with the time it was made.
        sqlite3* plain = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &plain), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(plain, "DELETE FROM items WHERE id = 'b'", nullptr, nullptr, &error);
        const QString message = QString::fromUtf8(error ? error : "");
        sqlite3_free(error);
        sqlite3_close(plain);
        QVERIFY2(rc == SQLITE_OK, qPrintable(message));
        SyncDatabase db(path, itemsSchema());
        awaitTask(db.open());
        const QStringList entries = queued(db);
        QCOMPARE(entries.size(), 1);
        QVERIFY2(entries[0].startsWith(u"DELETE b "_s), qPrintable(entries[0]));
        const QDateTime stamped = QDateTime::fromString(entries[0].mid(9), Qt::ISODateWithMs);
        QVERIFY2(std::abs(stamped.msecsTo(QDateTime::currentDateTimeUtc())) < 60000, qPrintable(entries[0]));
    }
};

QTEST_GUILESS_MAIN(TestWriteClock)
#include "tst_writeclock.moc"
