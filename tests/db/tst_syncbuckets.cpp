// SPDX-License-Identifier: MIT
// The download's operation log: checksums of superseded, removed, moved and cleared
// operations, validation, the rows a completed checkpoint writes and deletes, a row that
// cannot be stored, and the wait for local changes and their write checkpoint.
#include "db/SqliteConnection.h"
#include "db/SyncBuckets.h"
#include "db/SyncDatabase.h"
#include "tests/support/AwaitTask.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace lw;
using test::awaitTask;

namespace {

SyncSchema schema() {
    SyncTable items;
    items.name = u"items"_s;
    items.columns = {{u"name"_s, SyncColumnType::Text, true}, {u"count"_s, SyncColumnType::Integer, false}};
    return SyncSchema{{items}};
}

QJsonObject op(int id, const char* kind, qint64 checksum, const QString& row = {}, const QString& data = {}) {
    QJsonObject o{
        {u"op_id"_s, QString::number(id)}, {u"op"_s, QString::fromLatin1(kind)}, {u"checksum"_s, checksum}};
    if (!row.isEmpty()) {
        o.insert(u"object_type"_s, u"items"_s);
        o.insert(u"object_id"_s, row);
    }
    if (!data.isEmpty())
        o.insert(u"data"_s, data);
    return o;
}

QJsonObject line(const QJsonArray& ops) {
    return QJsonObject{{u"bucket"_s, u"b"_s}, {u"data"_s, ops}};
}

SyncCheckpoint checkpoint(qint64 lastOp, quint32 checksum,
                          std::optional<qint64> writeCheckpoint = std::nullopt) {
    return SyncCheckpoint{lastOp, writeCheckpoint, {BucketChecksum{u"b"_s, checksum, 0, 3}}};
}

} // namespace

class TestSyncBuckets : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<SyncDatabase> db;

    void store(const QJsonArray& ops) {
        const QJsonObject data = line(ops);
        awaitTask(db->runOnConnection([data](SqliteConnection& c) { SyncBuckets::storeData(c, data); },
                                      SqlExecutor::Work::Write));
    }
    CheckpointOutcome complete(const SyncCheckpoint& cp, bool validate = true) {
        return awaitTask(db->run<CheckpointOutcome>(
            [cp, validate](SqliteConnection& c) {
                return SyncBuckets::completeCheckpoint(c, cp, schema(), validate);
            },
            SqlExecutor::Work::Write));
    }
    QStringList names() {
        QStringList out;
        for (const auto& row :
             awaitTask(db->getAll(u"SELECT id || ':' || name FROM items ORDER BY id"_s)).rows)
            out.append(row.first().toString());
        return out;
    }

  private Q_SLOTS:
    void init() {
        db = std::make_unique<SyncDatabase>(dir.filePath(u"b.db"_s), schema());
        awaitTask(db->open());
    }
    void cleanup() {
        db.reset();
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(dir.filePath(u"b.db"_s + QString::fromLatin1(suffix)));
    }

    void checksumsFollowEveryKindOfOperation() {
        // PUT a (10), PUT b (20), PUT a again (5: supersedes 10), REMOVE b (7), MOVE (3):
        // the bucket's checksum is the sum of all of them.
        store({op(1, "PUT", 10, u"a"_s, uR"({"name":"first"})"_s),
               op(2, "PUT", 20, u"b"_s, uR"({"name":"b"})"_s)});
        store({op(3, "PUT", 5, u"a"_s, uR"({"name":"second","count":2})"_s), op(4, "REMOVE", 7, u"b"_s),
               op(5, "MOVE", 3)});
        QCOMPARE(complete(checkpoint(5, 45)).failedBuckets, QStringList());
        QCOMPARE(names(), QStringList{u"a:second"_s});
        // Checksums wrap at 32 bits; a CLEAR resets the bucket to its own checksum.
        store({op(6, "PUT", 0xFFFFFFFFLL, u"c"_s, uR"({"name":"c"})"_s)});
        QCOMPARE(complete(checkpoint(6, 44)).failedBuckets, QStringList());
        store({op(7, "CLEAR", 100), op(8, "PUT", 1, u"d"_s, uR"({"name":"d"})"_s)});
        const CheckpointOutcome outcome = complete(checkpoint(8, 101));
        QVERIFY(outcome.applied);
        QCOMPARE(names(), QStringList{u"d:d"_s});
    }

    void mismatchDropsTheBucketAndAppliesNothing() {
        store({op(1, "PUT", 10, u"a"_s, uR"({"name":"a"})"_s)});
        const CheckpointOutcome outcome = complete(checkpoint(1, 11));
        QCOMPARE(outcome.failedBuckets, QStringList{u"b"_s});
        QVERIFY(!outcome.applied);
        QVERIFY(names().isEmpty());
        // The next request starts the bucket from its first operation.
        QVERIFY(awaitTask(db->run<QList<std::pair<QString, qint64>>>(
                              [](SqliteConnection& c) { return SyncBuckets::requestBuckets(c); },
                              SqlExecutor::Work::Read))
                    .isEmpty());
    }

    void downloadedRowsAreNamedToWatches() {
        // 300 rows arrive, then one of them changes, one is new and one goes.
        QJsonArray first;
        for (int i = 0; i < 300; ++i)
            first.append(op(i + 1, "PUT", 1, u"r%1"_s.arg(i), u"{\"name\":\"row %1\"}"_s.arg(i)));
        store(first);
        QVERIFY(complete(checkpoint(300, 300)).applied);
        const auto rowidOf = [this](const QString& id) {
            return awaitTask(db->getAll(u"SELECT rowid FROM items WHERE id = ?"_s, {id}))
                .rows.value(0)
                .value(0)
                .toLongLong();
        };
        const qint64 changedRowid = rowidOf(u"r5"_s);
        const qint64 removedRowid = rowidOf(u"r7"_s);
        const quint64 before = awaitTask(db->run<quint64>(
            [](SqliteConnection& c) { return c.rowChanges().sequence(); }, SqlExecutor::Work::Read));

        // PUT r5 again (supersedes 1: total +1), PUT r300 (+1), REMOVE r7 (its 1 moves to the
        // removed side, +1 for the removal).
        store({op(301, "PUT", 1, u"r5"_s, u"{\"name\":\"renamed\"}"_s),
               op(302, "PUT", 1, u"r300"_s, u"{\"name\":\"new\"}"_s), op(303, "REMOVE", 1, u"r7"_s)});
        const CheckpointOutcome outcome = complete(checkpoint(303, 303));
        QVERIFY(outcome.applied);
        QCOMPARE(outcome.rowsWritten, 2);
        QCOMPARE(outcome.rowsDeleted, 1);

        // The changed row kept its place; the watches learn exactly the three rows.
        QCOMPARE(rowidOf(u"r5"_s), changedRowid);
        const QSet<qint64> expected{changedRowid, removedRowid, rowidOf(u"r300"_s)};
        const std::optional<QSet<qint64>> changed = awaitTask(db->run<std::optional<QSet<qint64>>>(
            [before](SqliteConnection& c) { return c.rowChanges().changedRowsSince(u"items"_s, before); },
            SqlExecutor::Work::Read));
        QVERIFY2(changed.has_value(),
                 "the download was logged as unknown rows: every watch reads the whole table again");
        QCOMPARE(*changed, expected);
        QCOMPARE(awaitTask(db->getAll(u"SELECT name FROM items WHERE id = 'r5'"_s))
                     .rows.value(0)
                     .value(0)
                     .toString(),
                 u"renamed"_s);
    }

    void rowWithoutARequiredValueIsSkipped() {
        store({op(1, "PUT", 1, u"bad"_s, uR"({"count":1})"_s),
               op(2, "PUT", 2, u"good"_s, uR"({"name":"g"})"_s)});
        const CheckpointOutcome outcome = complete(checkpoint(2, 3));
        QVERIFY(outcome.applied);
        QCOMPARE(outcome.skipped, (QList<SkippedRow>{{u"items"_s, u"bad"_s, u"name"_s}}));
        QCOMPARE(names(), QStringList{u"good:g"_s});
    }

    void localChangesHoldBackTheApplyUntilTheirWriteCheckpoint() {
        awaitTask(db->execute(u"INSERT INTO items (id, name) VALUES ('mine', 'local')"_s));
        store({op(1, "PUT", 1, u"theirs"_s, uR"({"name":"remote"})"_s)});
        QVERIFY(!complete(checkpoint(1, 1)).applied); // the upload queue is not empty
        const std::optional<CrudTransaction> tx = awaitTask(db->nextCrudTransaction());
        awaitTask(db->completeCrudTransaction(*tx));
        QVERIFY(!complete(checkpoint(1, 1), false).applied); // no write checkpoint yet
        const std::optional<qint64> sequence = awaitTask(db->run<std::optional<qint64>>(
            [](SqliteConnection& c) { return SyncBuckets::writeCheckpointNeeded(c); },
            SqlExecutor::Work::Read));
        QVERIFY(sequence.has_value());
        const qint64 seq = *sequence;
        QVERIFY(awaitTask(
            db->run<bool>([seq](SqliteConnection& c) { return SyncBuckets::setWriteCheckpoint(c, seq, 7); },
                          SqlExecutor::Work::Write)));
        QVERIFY(!complete(checkpoint(1, 1, 6)).applied); // an older write checkpoint
        QVERIFY(complete(checkpoint(1, 1, 7)).applied);
        // Once its upload is through, a row written here reads as the backend holds it: this
        // checkpoint has no "mine", so the backend refused or removed it, and the device follows.
        QCOMPARE(names(), (QStringList{u"theirs:remote"_s}));
    }
};

QTEST_GUILESS_MAIN(TestSyncBuckets)
#include "tst_syncbuckets.moc"
