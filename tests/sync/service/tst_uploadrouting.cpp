// SPDX-License-Identifier: MIT
// The connector's upload of one queued transaction: routes, runs and chunks in queue
// order, the timestamp forms sent, and how refusals are sorted (dropped at once, kept
// for a bounded number of attempts, or kept), and the steps sent to a backend older than
// this build.
#include "sync/backend/BackendAccess.h"
#include "sync/backend/BackendErrors.h"
#include "sync/service/BackendCapabilities.h"
#include "sync/service/BackendOutdatedError.h"
#include "sync/service/PowerSyncSupabase.h"
#include "sync/service/UploadBackend.h"
#include "sync/service/UploadDiscardedError.h"
#include "sync/service/UploadRows.h"
#include "tests/support/AwaitTask.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace lw;
using test::awaitTask;

namespace {

struct Call {
    QString kind; // upsert, update, remove, guarded-remove, rpc
    QString target;
    int rows = 0;
    QString filter;
};

// Unfolds the steps of each applied transaction into the requests they stand for.
class FakeUploads final : public UploadBackend {
  public:
    QList<Call> calls;
    int transactions = 0;
    bool refusing = false; // every transaction is refused with refuseCode and refuseStatus
    std::optional<QString> refuseCode;
    int refuseStatus = 400;
    QString refuseMessage = u"refused"_s;
    int version = BackendCapabilities::currentVersion;
    int versionAsked = 0;
    QJsonValue guardedResult = 200; // rows each guarded step wrote
    QJsonArray lastRows;

    QCoro::Task<QJsonValue> applyTransaction(QJsonArray steps) override {
        if (refusing)
            throw RestError(refuseMessage, refuseStatus, refuseCode);
        ++transactions;
        QJsonArray written;
        for (const QJsonValue& value : steps) {
            const QJsonObject step = value.toObject();
            const QString kind = step.value(u"kind"_s).toString();
            const QString table = step.value(u"table"_s).toString();
            const QJsonArray rows = step.value(u"rows"_s).toArray();
            if (kind == u"upsert"_s) {
                calls.append({u"upsert"_s, table, int(rows.size()), {}});
            } else if (kind == u"patch"_s) {
                calls.append({u"update"_s, table, 1, u"eq."_s + step.value(u"id"_s).toString()});
            } else if (kind == u"delete"_s) {
                calls.append({u"remove"_s, table, int(step.value(u"ids"_s).toArray().size()), {}});
            } else if (kind == u"guarded_delete"_s) {
                calls.append({u"guarded-remove"_s, table, int(rows.size()), {}});
            } else {
                const QString procedure =
                    (kind == u"guarded_patch"_s ? u"patch_"_s : u"upsert_"_s) + table + u"_guarded"_s;
                calls.append({u"rpc"_s, procedure, int(rows.size()), {}});
            }
            if (!rows.isEmpty())
                lastRows = rows;
            written.append(kind.startsWith(u"guarded"_s) ? guardedResult : QJsonValue(rows.size()));
        }
        co_return written;
    }

    QCoro::Task<int> schemaVersion() override {
        ++versionAsked;
        co_return version;
    }
};

SyncSchema schema() {
    SyncTable entries;
    entries.name = u"prompt_entries"_s;
    entries.columns = {{u"title"_s, SyncColumnType::Text, false},
                       {u"created_at"_s, SyncColumnType::Text, false},
                       {u"updated_at"_s, SyncColumnType::Text, false}};
    SyncTable other = entries;
    other.name = u"notes"_s;
    return SyncSchema{{entries, other}};
}

} // namespace

class TestUploadRouting : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<SyncDatabase> db;
    FakeUploads backend;
    // Never initialised: no account to lose.
    BackendAccess session;
    std::unique_ptr<PowerSyncSupabase> connector;
    bool enabled = true;

    void put(const QString& table, const QString& id,
             const QString& updatedAt = u"2024-05-01T10:00:00.000Z"_s) {
        awaitTask(db->execute(
            u"INSERT OR REPLACE INTO %1 (id, title, updated_at) VALUES (?, 'secret title', ?)"_s.arg(table),
            {id, updatedAt}));
    }
    // Several writes in one local transaction form one queued transaction.
    void inOneTransaction(const QStringList& statements) {
        awaitTask(db->writeTransaction([statements](SyncTransaction& tx) -> QCoro::Task<> {
            for (const QString& sql : statements)
                co_await tx.execute(sql);
        }));
    }
    // "kind:target:rows" of each request sent.
    QStringList sentCalls() const {
        QStringList seen;
        for (const Call& call : backend.calls)
            seen.append(u"%1:%2:%3"_s.arg(call.kind, call.target).arg(call.rows));
        return seen;
    }
    qint64 queued() {
        return awaitTask(db->get(u"SELECT count(*) AS n FROM ps_crud"_s)).value(u"n"_s).toLongLong();
    }

  private Q_SLOTS:
    void init() {
        db = std::make_unique<SyncDatabase>(dir.filePath(u"upload.db"_s), schema());
        awaitTask(db->open());
        awaitTask(db->execute(u"DELETE FROM ps_crud"_s));
        backend.calls.clear();
        backend.refusing = false;
        backend.refuseMessage = u"refused"_s;
        backend.transactions = 0;
        backend.version = BackendCapabilities::currentVersion;
        backend.versionAsked = 0;
        enabled = true;
        connector = std::make_unique<PowerSyncSupabase>(
            session, [this] { return enabled; }, backend, u"http://127.0.0.1:1"_s);
    }
    void cleanup() {
        connector.reset();
        db.reset();
        QFile::remove(dir.filePath(u"upload.db"_s));
    }

    void manyGuardedPutsGoOutInChunksOf200() {
        QStringList statements;
        for (int i = 0; i < 450; ++i)
            statements.append(
                u"INSERT INTO prompt_entries (id, title, updated_at) VALUES ('e%1', 't', '2024-05-01T10:00:00.000Z')"_s
                    .arg(i));
        inOneTransaction(statements);
        awaitTask(connector->uploadPendingChanges(*db));
        QCOMPARE(backend.calls.size(), 3);
        // One transaction, applied by the backend as a whole.
        QCOMPARE(backend.transactions, 1);
        QCOMPARE(backend.calls[0].target, u"upsert_prompt_entries_guarded"_s);
        QCOMPARE((QList<int>{backend.calls[0].rows, backend.calls[1].rows, backend.calls[2].rows}),
                 (QList<int>{200, 200, 50}));
        QCOMPARE(queued(), 0);
    }

    void operationsKeepTheirOrder_data() {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QStringList>("expected"); // kind:target:rows
        QTest::newRow("put, delete, put")
            << QStringList{u"INSERT INTO prompt_entries (id, updated_at) VALUES ('a', '2024-05-01T10:00:00Z')"_s,
                           u"DELETE FROM prompt_entries WHERE id = 'b'"_s,
                           u"INSERT INTO prompt_entries (id, updated_at) VALUES ('c', '2024-05-01T10:00:00Z')"_s}
            << QStringList{u"rpc:upsert_prompt_entries_guarded:1"_s, u"guarded-remove:prompt_entries:1"_s,
                           u"rpc:upsert_prompt_entries_guarded:1"_s};
        // A deletion carries its time where the table has guarded writes, so a later
        // change of the row wins over it; elsewhere it is a plain delete.
        QTest::newRow("deletes, guarded and plain")
            << QStringList{u"DELETE FROM prompt_entries WHERE id = 'b'"_s,
                           u"DELETE FROM prompt_entries WHERE id = 'p'"_s,
                           u"DELETE FROM notes WHERE id = 'q'"_s}
            << QStringList{u"guarded-remove:prompt_entries:2"_s, u"remove:notes:1"_s};
        // Two changes of one row in one transaction both go: the backend applies them
        // column by column, in order.
        QTest::newRow("two patches of one row")
            << QStringList{u"UPDATE prompt_entries SET title = 'x', updated_at = '2024-06-01T10:00:00Z' WHERE id = 'p'"_s,
                           u"UPDATE prompt_entries SET title = 'y', updated_at = '2024-06-01T10:00:01Z' WHERE id = 'p'"_s}
            << QStringList{u"rpc:patch_prompt_entries_guarded:2"_s};
        QTest::newRow("put without a date goes plain")
            << QStringList{u"INSERT INTO prompt_entries (id, updated_at) VALUES ('a', 'soon')"_s,
                           u"INSERT INTO notes (id, updated_at) VALUES ('n', '2024-05-01T10:00:00Z')"_s}
            << QStringList{u"upsert:prompt_entries:1"_s, u"upsert:notes:1"_s};
        QTest::newRow("guarded patch, direct patch")
            << QStringList{u"UPDATE prompt_entries SET title = 'x', updated_at = '2024-06-01T10:00:00Z' WHERE id = 'p'"_s,
                           u"UPDATE notes SET title = 'y' WHERE id = 'q'"_s}
            << QStringList{u"rpc:patch_prompt_entries_guarded:1"_s, u"update:notes:1"_s};
    }
    void operationsKeepTheirOrder() {
        QFETCH(QStringList, statements);
        QFETCH(QStringList, expected);
        awaitTask(db->execute(
            u"INSERT INTO prompt_entries (id, updated_at) VALUES ('b', '2024-01-01T00:00:00Z'), ('p', '2024-01-01T00:00:00Z')"_s));
        awaitTask(db->execute(u"INSERT INTO notes (id) VALUES ('q')"_s));
        awaitTask(db->execute(u"DELETE FROM ps_crud"_s));
        inOneTransaction(statements);
        awaitTask(connector->uploadPendingChanges(*db));
        QCOMPARE(sentCalls(), expected);
    }

    void timestampsAreSentAsUtcText() {
        awaitTask(db->execute(
            u"INSERT INTO prompt_entries (id, created_at, updated_at) VALUES ('t', 0, '2024-05-01T10:00:00+02:00')"_s));
        awaitTask(connector->uploadPendingChanges(*db));
        const QJsonObject row = backend.lastRows.at(0).toObject();
        QCOMPARE(row.value(u"created_at"_s).toString(), u"1970-01-01T00:00:00.000Z"_s);
        QCOMPARE(row.value(u"updated_at"_s).toString(), u"2024-05-01T10:00:00+02:00"_s);
    }

    void refusalsAreSorted_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("attemptsUntilGone"); // 0: stays queued
        const int bounded = PowerSyncSupabase::maxPermanentAttempts;
        QTest::newRow("data error 22P02 drops at once") << u"22P02"_s << 400 << 1;
        QTest::newRow("duplicate key 23505 kept, bounded") << u"23505"_s << 409 << bounded;
        QTest::newRow("permission 42501 kept, bounded") << u"42501"_s << 403 << bounded;
        QTest::newRow("not-null 23502 kept, bounded") << u"23502"_s << 400 << bounded;
        QTest::newRow("foreign key 23503 kept, bounded") << u"23503"_s << 409 << bounded;
        QTest::newRow("unknown column PGRST204 kept, bounded") << u"PGRST204"_s << 400 << bounded;
        QTest::newRow("gateway 404 without a code kept, bounded") << QString() << 404 << bounded;
        QTest::newRow("expired token 401 kept") << u"PGRST301"_s << 401 << 0;
        QTest::newRow("time-out 408 kept") << QString() << 408 << 0;
        QTest::newRow("rate limit 429 kept") << QString() << 429 << 0;
        QTest::newRow("statement time-out 57014 (500) kept") << u"57014"_s << 500 << 0;
        QTest::newRow("backend unavailable 503 kept") << u"PGRST001"_s << 503 << 0;
    }
    void refusalsAreSorted() {
        QFETCH(QString, code);
        QFETCH(int, status);
        QFETCH(int, attemptsUntilGone);
        put(u"prompt_entries"_s, u"r1"_s);
        backend.refusing = true;
        backend.refuseCode = code.isEmpty() ? std::optional<QString>() : std::optional<QString>(code);
        backend.refuseStatus = status;
        const int tries =
            attemptsUntilGone > 0 ? attemptsUntilGone : PowerSyncSupabase::maxPermanentAttempts + 2;
        QSignalSpy refused(connector.get(), &PowerSyncSupabase::changeRefused);
        bool discardedReported = false;
        for (int i = 1; i <= tries; ++i) {
            QCOMPARE(queued(), 1);
            try {
                awaitTask(connector->uploadPendingChanges(*db));
            } catch (const UploadDiscardedError&) {
                discardedReported = true;
            } catch (const RestError& e) {
                QCOMPARE(e.code().value_or(QString()), code);
            }
        }
        QCOMPARE(queued(), attemptsUntilGone > 0 ? 0 : 1);
        // A dropped change is reported as the upload's error, and named for the user.
        QCOMPARE(discardedReported, attemptsUntilGone > 0);
        QCOMPARE(refused.size(), attemptsUntilGone > 0 ? 1 : 0);
        if (!refused.isEmpty())
            QCOMPARE(refused.first().first().toString(), u"secret title"_s);
    }

    // An import: deletions and puts in one transaction. Each backend version gets the
    // steps it knows; one before the upload transaction gets none, and the transaction
    // stays queued however often it is tried.
    void olderBackendsGetTheStepsTheyKnow_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<QStringList>("expected"); // kind:target:rows; empty: held back
        const QStringList guarded{u"guarded-remove:prompt_entries:2"_s,
                                  u"rpc:upsert_prompt_entries_guarded:1"_s};
        QTest::newRow("current") << BackendCapabilities::currentVersion << guarded;
        QTest::newRow("a newer backend") << BackendCapabilities::currentVersion + 3 << guarded;
        QTest::newRow("0006") << 6 << guarded;
        QTest::newRow("0005: plain deletes")
            << 5 << QStringList{u"remove:prompt_entries:2"_s, u"rpc:upsert_prompt_entries_guarded:1"_s};
        QTest::newRow("before 0005: held back")
            << BackendCapabilities::beforeUploadTransaction << QStringList();
    }
    void olderBackendsGetTheStepsTheyKnow() {
        QFETCH(int, version);
        QFETCH(QStringList, expected);
        backend.version = version;
        awaitTask(db->execute(
            u"INSERT INTO prompt_entries (id, updated_at) VALUES ('b', '2024-01-01T00:00:00Z'), ('p', '2024-01-01T00:00:00Z')"_s));
        awaitTask(db->execute(u"DELETE FROM ps_crud"_s));
        inOneTransaction(
            {u"DELETE FROM prompt_entries WHERE id IN ('b', 'p')"_s,
             u"INSERT INTO prompt_entries (id, updated_at) VALUES ('n', '2024-05-01T10:00:00Z')"_s});
        QSignalSpy needsUpdate(connector.get(), &PowerSyncSupabase::serverNeedsUpdate);
        QSignalSpy refused(connector.get(), &PowerSyncSupabase::changeRefused);
        const int tries = expected.isEmpty() ? PowerSyncSupabase::maxPermanentAttempts + 2 : 1;
        for (int i = 0; i < tries; ++i) {
            try {
                awaitTask(connector->uploadPendingChanges(*db));
                QVERIFY(!expected.isEmpty());
            } catch (const BackendOutdatedError& e) {
                QVERIFY(expected.isEmpty());
                QVERIFY2(e.message().contains(u"server needs its update"_s), qPrintable(e.message()));
            }
        }
        QCOMPARE(sentCalls(), expected);
        QCOMPARE(queued(), expected.isEmpty() ? 3 : 0);
        QCOMPARE(refused.size(), 0);
        // Said once per connection, and the version asked once per connection.
        QCOMPARE(needsUpdate.size(), expected.isEmpty() ? 1 : 0);
        QCOMPARE(backend.versionAsked, 1);
        connector->forgetBackendVersion();
        put(u"prompt_entries"_s, u"later"_s);
        try {
            awaitTask(connector->uploadPendingChanges(*db));
        } catch (const BackendOutdatedError&) {
        }
        QCOMPARE(backend.versionAsked, 2);
        QCOMPARE(needsUpdate.size(), expected.isEmpty() ? 2 : 0);
    }

    // A backend that answers it lacks a step (or the upload procedure) after all, for
    // instance one put back from an older backup: nothing is dropped, however often it is
    // tried, and its version is asked again.
    void missingStepKeepsTheTransaction_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown step") << u"22023"_s << 400 << u"unknown upload step \"guarded_delete\""_s;
        QTest::newRow("no upload procedure")
            << u"PGRST202"_s << 404
            << u"Could not find the function public.apply_upload_transaction(steps) in the schema cache"_s;
    }
    void missingStepKeepsTheTransaction() {
        QFETCH(QString, code);
        QFETCH(int, status);
        QFETCH(QString, message);
        awaitTask(db->execute(
            u"INSERT INTO prompt_entries (id, updated_at) VALUES ('b', '2024-01-01T00:00:00Z')"_s));
        awaitTask(db->execute(u"DELETE FROM ps_crud"_s));
        awaitTask(db->execute(u"DELETE FROM prompt_entries WHERE id = 'b'"_s));
        backend.refusing = true;
        backend.refuseCode = code;
        backend.refuseStatus = status;
        backend.refuseMessage = message;
        QSignalSpy needsUpdate(connector.get(), &PowerSyncSupabase::serverNeedsUpdate);
        QSignalSpy refused(connector.get(), &PowerSyncSupabase::changeRefused);
        const int tries = PowerSyncSupabase::maxPermanentAttempts + 2;
        for (int i = 0; i < tries; ++i)
            QVERIFY_THROWS_EXCEPTION(BackendOutdatedError, awaitTask(connector->uploadPendingChanges(*db)));
        QCOMPARE(queued(), 1);
        QCOMPARE(refused.size(), 0);
        QCOMPARE(needsUpdate.size(), 1);
        QCOMPARE(backend.versionAsked, tries);
        // Updated, the backend takes it.
        backend.refusing = false;
        awaitTask(connector->uploadPendingChanges(*db));
        QCOMPARE(queued(), 0);
    }

    void disabledSyncLeavesTheQueue() {
        put(u"prompt_entries"_s, u"d1"_s);
        enabled = false;
        awaitTask(connector->uploadPendingChanges(*db));
        QVERIFY(backend.calls.isEmpty());
        QCOMPARE(queued(), 1);
    }

    void rowHelpers() {
        QCOMPARE(UploadRows::affectedRowCount(QJsonValue(199)), std::optional<qint64>(199));
        QCOMPARE(UploadRows::affectedRowCount(QJsonArray{u"7"_s}), std::optional<qint64>(7));
        QCOMPARE(UploadRows::affectedRowCount(QJsonObject{}), std::nullopt);
        const QList<QVariantMap> rows{{{u"id"_s, u"a"_s}, {u"n"_s, 1}},
                                      {{u"id"_s, u"a"_s}, {u"n"_s, 2}},
                                      {{u"id"_s, 5}},
                                      {{u"id"_s, u"b"_s}}};
        const QList<QVariantMap> unique = UploadRows::dedupeById(rows);
        QCOMPARE(unique.size(), 2);
        QCOMPARE(unique.first().value(u"n"_s).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestUploadRouting)
#include "tst_uploadrouting.moc"
