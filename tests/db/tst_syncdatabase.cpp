// SPDX-License-Identifier: MIT
#include "db/DatabaseOpenError.h"
#include "db/QueuedInsert.h"
#include "db/SqliteError.h"
#include "db/SyncDatabase.h"
#include "db/WalCheckpointer.h"
#include "tests/support/AwaitTask.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;
using namespace lw;
using lw::test::awaitTask;

namespace {

// Both tables share columns and indexes and differ only in name and localOnly, so a test can set
// queued and unqueued writes side by side. Only score may be NULL, and the NULL cases below depend
// on that.
SyncSchema testSchema() {
    SyncTable items;
    items.name = u"items"_s;
    items.columns = {{u"name"_s, SyncColumnType::Text, true},
                     {u"count"_s, SyncColumnType::Integer, true},
                     {u"score"_s, SyncColumnType::Real, false}};
    // SQLite index names are unique across the whole database, and the local copy carries the same
    // two names. They can coexist because each is created with its table's name in front, as in
    // items__by_name and items_local__by_name.
    items.indexes = {{u"by_name"_s, {{u"name"_s, true}}},
                     {u"by_count"_s, {{u"count"_s, true}, {u"name"_s, false}}}};
    // Copied once columns and indexes are filled in; anything added to items below this line would
    // be missing from the local table.
    SyncTable local = items;
    local.name = u"items_local"_s;
    local.localOnly = true;
    // The synced table has to stay first: queuedInsertWritesTheTriggersEntry takes its table with
    // tables.first().
    return SyncSchema{{items, local}};
}

// Text that does not parse as a JSON object yields an empty map and no error, so a typo in an
// expected value shows up as a failed comparison, or passes unnoticed where an empty map is the
// right answer.
QVariantMap json(const char* text) {
    return QJsonDocument::fromJson(text).toVariant().toMap();
}

// Reads the file with a connection of its own, as another process would.
QStringList schemaObjects(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT type || ' ' || name FROM sqlite_master ORDER BY type, name", -1, &s,
                       nullptr);
    QStringList names;
    // The text pointer is valid only until the next step, so each name is copied into a QString at
    // once.
    while (sqlite3_step(s) == SQLITE_ROW)
        names.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))));
    // The statement must be finalized before the connection is closed; sqlite3_close refuses to
    // close while one is still open.
    sqlite3_finalize(s);
    sqlite3_close(db);
    return names;
}

// Covers the bytes of the main file only. Changes still sitting in a -wal file beside it do not
// alter the hash.
QByteArray fileHash(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// One expected queue entry. The table is left out because the test expects items for each entry,
// and data is not compared for a DELETE, whose payload holds the time of the deletion.
struct QueuedChange {
    QString op;
    QString id;
    QVariantMap data;
};

} // namespace

// Lets a test data column hold this list, since addColumn and QFETCH work through Qt's metatypes.
// The macro specializes a Qt template, so it stands outside the anonymous namespace.
Q_DECLARE_METATYPE(QList<QueuedChange>)

class TestSyncDatabase : public QObject {
    Q_OBJECT

  private:
    // Declared before m_db, so it is destroyed after it: the database closes before its directory
    // is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<SyncDatabase> m_db;

    QString path() const { return m_dir.filePath(u"lantern_wise.db"_s); }

    // Returns only when open() has finished, so callers can use the tables at once. Tests that
    // open the same path again reset m_db first, so that the old connection has closed.
    std::unique_ptr<SyncDatabase> openDatabase() {
        auto db = std::make_unique<SyncDatabase>(path(), testSchema(), SyncDatabaseOptions{{0, 3}});
        awaitTask(db->open());
        return db;
    }

    // The argument is pasted into the SQL after FROM, so it may carry a condition too, as in
    // "items WHERE id = 'a'".
    qint64 count(const QString& table) {
        return awaitTask(m_db->get(u"SELECT count(*) AS n FROM "_s + table)).value(u"n"_s).toLongLong();
    }

    // Drains the upload queue and returns what was in it. Fetching a transaction leaves it in the
    // queue, so completing it is what lets the loop reach the next one and end. Some tests call
    // this only to discard the entries of their preparation.
    QList<CrudEntry> queue() {
        QList<CrudEntry> entries;
        while (auto transaction = awaitTask(m_db->nextCrudTransaction())) {
            entries.append(transaction->crud);
            awaitTask(m_db->completeCrudTransaction(*transaction));
        }
        return entries;
    }

  private Q_SLOTS:
    void init() {
        // The log and shared-memory files go with the database file, so that nothing written by
        // the previous test can reach the new one.
        QFile::remove(path());
        QFile::remove(path() + u"-wal"_s);
        QFile::remove(path() + u"-shm"_s);
        m_db = openDatabase();
    }

    // Closes the connection so that the next init() deletes files no longer in use.
    void cleanup() { m_db.reset(); }

    void openCreatesTablesIndexesAndQueue() {
        const QStringList objects = schemaObjects(path());
        for (const char* expected :
             {"table items", "table items_local", "table ps_crud", "table ps_kv", "table ps_tx",
              "index items__by_name", "index items__by_count", "index items_local__by_name",
              "index items_local__by_count", "trigger ps_crud__items__insert",
              "trigger ps_crud__items__update", "trigger ps_crud__items__delete"}) {
            // Tests for presence, not for an exact list, so further objects such as SQLite's
            // automatic indexes do not fail it. The message names the missing object.
            QVERIFY2(objects.contains(QString::fromUtf8(expected)), expected);
        }
        QVERIFY(!objects.contains(u"trigger ps_crud__items_local__insert"_s));
        // The column name notnull is quoted because it is also an SQL keyword in SQLite.
        const QueryResult columns =
            awaitTask(m_db->getAll(u"SELECT name, type, \"notnull\", pk FROM pragma_table_info('items')"_s));
        // Three columns from the schema plus id, which the schema does not list. The row for id
        // shows it is added as a NOT NULL text primary key.
        QCOMPARE(columns.rows.size(), 4);
        QCOMPARE(columns.rows[0], (QVariantList{u"id"_s, u"TEXT"_s, 1, 1}));
        QCOMPARE(columns.rows[3], (QVariantList{u"score"_s, u"REAL"_s, 0, 0}));
    }

    // Larger pages are chosen for a new file only: SQLite cannot change the page size
    // of a file in WAL mode, and one made elsewhere (or before) opens as it is.
    void aNewFileGetsLargerPagesAnExistingOneKeepsItsOwn() {
        QCOMPARE(awaitTask(m_db->get(u"PRAGMA page_size"_s)).first().toInt(), 8192);
        // The connection has to be closed before its three files are deleted and another file is
        // made under the same path.
        m_db.reset();
        for (const QString& suffix : {u""_s, u"-wal"_s, u"-shm"_s})
            QFile::remove(path() + suffix);
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open_v2(path().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 nullptr),
                 SQLITE_OK);
        // The page size is set before the first table because SQLite fixes it when the database is
        // first written.
        QCOMPARE(sqlite3_exec(db,
                              "PRAGMA page_size = 4096; CREATE TABLE other (x); INSERT INTO other VALUES (1)",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
        m_db = openDatabase();
        QCOMPARE(awaitTask(m_db->get(u"PRAGMA page_size"_s)).first().toInt(), 4096);
        // The file was made in SQLite's default rollback mode, so this shows that opening switches
        // it to WAL while the page size and the table already there stay.
        QCOMPARE(awaitTask(m_db->get(u"PRAGMA journal_mode"_s)).first().toString(), u"wal"_s);
        QCOMPARE(count(u"other"_s), 1);
        awaitTask(m_db->execute(u"INSERT INTO items (id, name, count) VALUES ('a', 'A', 1)"_s));
        // One queued entry proves that the triggers were added to the existing file as well.
        QCOMPARE(queue().size(), 1);
    }

    // Between transactions the page cache is SQLite's small default (2 MiB); a write
    // transaction has 32 MiB until it commits or rolls back.
    void onlyAWriteTransactionHasTheLargePageCache() {
        // Runs one unit of work of the given kind and reports the cache size seen inside it. With
        // fail set it throws after reading the value, so the work ends in a rollback; size is
        // captured by reference and survives the exception.
        const auto cacheSize = [this](SqlExecutor::Work kind, bool fail = false) {
            int size = 0;
            try {
                awaitTask(m_db->runOnConnection(
                    [&](SqliteConnection& c) {
                        size = c.select(u"PRAGMA cache_size"_s).rows.value(0).value(0).toInt();
                        if (fail)
                            throw std::runtime_error("roll back");
                    },
                    kind));
            } catch (const std::runtime_error&) {
            }
            return size;
        };
        // A negative cache_size counts KiB: -2048 is 2 MiB and -32768 is 32 MiB. A read follows
        // each write, the first after a commit and the second after a rollback, to show that both
        // ways out restore the small cache.
        QCOMPARE(cacheSize(SqlExecutor::Work::Read), -2048);
        QCOMPARE(cacheSize(SqlExecutor::Work::Write), -32768);
        QCOMPARE(cacheSize(SqlExecutor::Work::Read), -2048);
        QCOMPARE(cacheSize(SqlExecutor::Work::Write, true), -32768);
        QCOMPARE(cacheSize(SqlExecutor::Work::Read), -2048);
    }

    // Reopening must neither change the schema nor rewrite the triggers.
    void reopenCreatesNothing() {
        // SQLite raises schema_version with each schema change, so dropping a trigger and creating
        // the same one again would show here too, although the list of objects would look
        // unchanged.
        const qint64 before = awaitTask(m_db->get(u"PRAGMA schema_version"_s)).first().toLongLong();
        m_db.reset();
        m_db = openDatabase();
        QCOMPARE(awaitTask(m_db->get(u"PRAGMA schema_version"_s)).first().toLongLong(), before);
    }

    void unsupportedUserVersionLeavesFileUntouched() {
        m_db.reset();
        const QString other = m_dir.filePath(u"other.db"_s);
        sqlite3* raw = nullptr;
        sqlite3_open(other.toUtf8().constData(), &raw);
        sqlite3_exec(raw, "CREATE TABLE t (x); PRAGMA user_version = 7;", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        // Taken after the raw connection has closed, so the table and the version are already in
        // the file.
        const QByteArray hash = fileHash(other);

        SyncDatabase db(other, testSchema(), SyncDatabaseOptions{{0, 3}});
        try {
            awaitTask(db.open());
            QFAIL("opened a database of version 7");
        } catch (const DatabaseOpenError& e) {
            // The error has to name both the file and the version found, so that a user can tell
            // which database was refused and why.
            const QString message = QString::fromUtf8(e.what());
            QVERIFY2(message.contains(other) && message.contains(u"version 7"_s), qPrintable(message));
        }
        QVERIFY(!db.isOpen());
        // Comparing all bytes catches more than a changed table: switching a file to WAL, for
        // instance, rewrites bytes in its header.
        QCOMPARE(fileHash(other), hash);
        QCOMPARE(schemaObjects(other), QStringList{u"table t"_s});
        m_db = openDatabase();
    }

    // setup runs first and its queue entries are thrown away; expected describes only what the
    // statements in writes add.
    void queuedChanges_data() {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QList<QueuedChange>>("expected");

        const QString insertA = u"INSERT INTO items (id, name, count, score) VALUES ('a', 'A', 1, NULL)"_s;
        QTest::newRow("insert puts all columns")
            << QStringList{} << QStringList{insertA}
            << QList<QueuedChange>{{u"PUT"_s, u"a"_s, json(R"({"name":"A","count":1,"score":null})")}};
        // count is assigned the value it already has, so the patch leaves it out: name goes from A
        // to B and score from NULL to 2.5, and only those two are listed.
        QTest::newRow("update patches changed columns")
            << QStringList{insertA}
            << QStringList{u"UPDATE items SET name = 'B', count = 1, score = 2.5 WHERE id = 'a'"_s}
            << QList<QueuedChange>{{u"PATCH"_s, u"a"_s, json(R"({"name":"B","score":2.5})")}};
        // The setup first gives score a value. Straight after insertA it is NULL already, and
        // setting it to NULL again would be no change to patch.
        QTest::newRow("update to NULL patches NULL")
            << QStringList{insertA, u"UPDATE items SET score = 1.5"_s}
            << QStringList{u"UPDATE items SET score = NULL"_s}
            << QList<QueuedChange>{{u"PATCH"_s, u"a"_s, json(R"({"score":null})")}};
        // An update that changes no value still queues a PATCH, with empty data; it is not dropped
        // from the queue.
        QTest::newRow("update changing nothing patches nothing")
            << QStringList{insertA} << QStringList{u"UPDATE items SET name = 'A' WHERE id = 'a'"_s}
            << QList<QueuedChange>{{u"PATCH"_s, u"a"_s, {}}};
        QTest::newRow("delete") << QStringList{insertA} << QStringList{u"DELETE FROM items WHERE id = 'a'"_s}
                                << QList<QueuedChange>{{u"DELETE"_s, u"a"_s, {}}};
        QTest::newRow("local-only writes are not queued")
            << QStringList{}
            << QStringList{u"INSERT INTO items_local (id, name, count) VALUES ('l', 'L', 1)"_s,
                           u"UPDATE items_local SET name = 'M'"_s, u"DELETE FROM items_local"_s}
            << QList<QueuedChange>{};
    }

    void queuedChanges() {
        QFETCH(QStringList, setup);
        QFETCH(QStringList, writes);
        QFETCH(QList<QueuedChange>, expected);
        for (const auto& sql : setup)
            awaitTask(m_db->execute(sql));
        // Empties the queue of the setup's entries, which would otherwise be counted with those
        // under test.
        queue();
        for (const auto& sql : writes)
            awaitTask(m_db->execute(sql));

        const QList<CrudEntry> entries = queue();
        // A mismatch returns from the test here, so the loop can index expected by the position in
        // entries.
        QCOMPARE(entries.size(), expected.size());
        for (qsizetype i = 0; i < entries.size(); ++i) {
            QCOMPARE(CrudEntry::opName(entries[i].op), expected[i].op);
            QCOMPARE(entries[i].table, u"items"_s);
            QCOMPARE(entries[i].id, expected[i].id);
            if (entries[i].op == CrudEntry::Op::Delete) {
                // A delete carries the time it was made, in UTC to the microsecond.
                const QString at =
                    entries[i].opData.value_or(QVariantMap{}).value(u"deleted_at"_s).toString();
                QCOMPARE(entries[i].opData->keys(), QStringList{u"deleted_at"_s});
                // Ten characters of date, a separator, eight of time, a point, six digits of
                // fraction and one closing character make 27.
                QCOMPARE(at.size(), 27);
                // The first 23 characters reach to the milliseconds, the finest step QDateTime
                // keeps. The Z makes the rest parse as UTC, so a stamp written in local time would
                // be off by the zone's offset.
                const QDateTime stamped = QDateTime::fromString(at.left(23) + u'Z', Qt::ISODateWithMs);
                QVERIFY2(std::abs(stamped.msecsTo(QDateTime::currentDateTimeUtc())) < 60000, qPrintable(at));
            } else
                QCOMPARE(entries[i].opData.value_or(QVariantMap{}), expected[i].data);
        }
    }

    // Watches keep a string when the stored text still equals it; the comparison must
    // agree with the text the cursor would decode.
    void cursorTextEqualsAgreesWithText_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same ASCII") << QByteArray("Prompt title 42") << u"Prompt title 42"_s << true;
        QTest::newRow("other ASCII") << QByteArray("Prompt title 42") << u"Prompt title 43"_s << false;
        // This row and the next make one text a prefix of the other, so a comparison that stops at
        // the end of the shorter one fails.
        QTest::newRow("longer stored") << QByteArray("Title bb") << u"Title b"_s << false;
        QTest::newRow("shorter stored") << QByteArray("Title") << u"Title b"_s << false;
        QTest::newRow("empty") << QByteArray("") << QString() << true;
        QTest::newRow("empty against text") << QByteArray("") << u"x"_s << false;
        // Has two-, three- and four-byte sequences. The stored text is 14 bytes while the QString
        // has 9 UTF-16 units, as the last character takes two, so the lengths cannot be compared
        // directly.
        QTest::newRow("same non-ASCII") << QByteArray("caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x98\x80")
                                        << u"caf\u00e9 \u2713 \U0001F600"_s << true;
        // The two letters differ only in the last byte of their UTF-8 form, a9 against a8, so the
        // lengths are equal.
        QTest::newRow("other non-ASCII") << QByteArray("caf\xc3\xa9") << u"caf\u00e8"_s << false;
        QTest::newRow("non-ASCII against ASCII") << QByteArray("caf\xc3\xa9") << u"cafe"_s << false;
        // The bytes read as Latin-1 would equal the text; decoded as UTF-8 they do not.
        QTest::newRow("Latin-1 look-alike")
            << QByteArray("\xc3\xa9") << QString::fromLatin1("\xc3\xa9") << false;
        // The sequence is cut off after its first byte. Both sides decode it to the same
        // replacement character, so the texts count as equal though the bytes are not valid UTF-8.
        QTest::newRow("invalid UTF-8") << QByteArray("a\xc3") << QString::fromUtf8("a\xc3") << true;
        QTest::newRow("long ASCII") << QByteArray(300, 'x') << QString(300, u'x') << true;
        QTest::newRow("long ASCII, last differs")
            << QByteArray(299, 'x') + 'y' << QString(300, u'x') << false;
    }

    void cursorTextEqualsAgreesWithText() {
        QFETCH(QByteArray, stored);
        QFETCH(QString, text);
        QFETCH(bool, equal);
        // Starts as the wrong answer, so the test fails if the callback is never called.
        bool same = !equal;
        QString decoded;
        awaitTask(m_db->runOnConnection(
            [&](SqliteConnection& c) {
                // The cast makes a text value of the bytes without checking or converting them,
                // which is how invalid UTF-8 gets as far as the cursor.
                c.forEachRow(u"SELECT CAST(? AS TEXT)"_s, {stored}, [&](const SqlCursor& cursor) {
                    same = cursor.textEquals(0, text);
                    decoded = cursor.text(0);
                });
            },
            SqlExecutor::Work::Read));
        QCOMPARE(same, equal);
        // Checks the table's own expectation against the decoded text, so textEquals() and text()
        // have to agree with each other and not just with the equal column.
        QCOMPARE(decoded == text, equal);
    }

    // A batch queues the rows it inserts with entries written from the values it binds;
    // each must be the text the insert trigger's json_object() writes for the stored
    // row, byte for byte, or the values must be left to the trigger.
    void queuedInsertWritesTheTriggersEntry_data() {
        // Each row is one insert for table items. written says whether QueuedInsert must take the
        // values itself (true) or leave them to the trigger (false).
        QTest::addColumn<QStringList>("columns"); // of the insert, after id
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<bool>("written");

        const QStringList all{u"name"_s, u"count"_s, u"score"_s};
        QString controls;
        // All 32 characters below the space, the zero character included, which would end a C
        // string early.
        for (char16_t c = 0; c < 0x20; ++c)
            controls += QChar(c);
        QTest::newRow("plain") << all << QVariantList{u"A"_s, 1, 0.5} << true;
        QTest::newRow("empty text, NULL real") << all << QVariantList{u""_s, 0, QVariant()} << true;
        QTest::newRow("control characters") << all << QVariantList{controls, 2, 1.0} << true;
        QTest::newRow("quotes, backslashes, DEL") << all << QVariantList{u"\"a\\b\"\x7f/"_s, 3, 2.0} << true;
        QTest::newRow("escapes among plain text")
            << all << QVariantList{u"abcd\"efg\\hijklm\tnopqrs\x01tuvwxyz0123456789\""_s, 3, 2.0} << true;
        QTest::newRow("non-ASCII") << all
                                   << QVariantList{u"Caf\u00e9 \U0001F600 \u2028\u00a0\uffff"_s, 4, 3.0}
                                   << true;
        // Half of a surrogate pair has no valid UTF-8 form, so the stored text differs from the
        // QString; the entry has to match what the trigger reads back.
        QTest::newRow("lone surrogate")
            << all << QVariantList{QString(QChar(0xd800)) + u"x"_s, 5, 4.0} << true;
        QTest::newRow("negative zero") << all << QVariantList{u"z"_s, -1, -0.0} << true;
        // One third has no finite decimal form, so the number of digits written decides whether
        // the two texts match.
        QTest::newRow("fifteen digits") << all << QVariantList{u"d"_s, 6, 1.0 / 3} << true;
        QTest::newRow("whole real") << all << QVariantList{u"d"_s, 6, 12345.0} << true;
        QTest::newRow("negative whole real") << all << QVariantList{u"d"_s, 6, -42.0} << true;
        // This value has fifteen digits and 1e15, two rows below, has sixteen; the pair checks
        // both sides of that limit.
        QTest::newRow("largest whole real in fifteen digits")
            << all << QVariantList{u"d"_s, 6, 999999999999999.0} << true;
        QTest::newRow("large real") << all << QVariantList{u"d"_s, 7, 1e300} << true;
        QTest::newRow("integral large real") << all << QVariantList{u"d"_s, 8, 1e15} << true;
        QTest::newRow("subnormal real") << all << QVariantList{u"d"_s, 9, 5e-324} << true;
        QTest::newRow("small real") << all << QVariantList{u"d"_s, 10, -1e-7} << true;
        // JSON has no notation for infinity, so the entry must use whatever SQLite's json_object()
        // writes in its place.
        QTest::newRow("infinity") << all << QVariantList{u"d"_s, 11, std::numeric_limits<double>::infinity()}
                                  << true;
        // SQLite turns a NaN into NULL when it is bound, so the trigger sees NULL and the entry
        // has to say null.
        QTest::newRow("NaN is bound as NULL") << all << QVariantList{u"d"_s, 12, std::nan("")} << true;
        // Widened to a double, 0.1f is about 0.100000001490116, and that is the number stored, not
        // 0.1.
        QTest::newRow("float") << all << QVariantList{u"f"_s, 13, QVariant::fromValue(0.1f)} << true;
        // The lowest 64-bit integer has no positive counterpart in the same type, so code that
        // negates it before writing the digits would overflow.
        QTest::newRow("integer limits")
            << all << QVariantList{u"i"_s, std::numeric_limits<qint64>::min(), 1.5} << true;
        // SQLite has no boolean type: true is stored as the integer 1, and that is what the
        // trigger reads.
        QTest::newRow("bool") << all << QVariantList{u"b"_s, true, 1.5} << true;
        QTest::newRow("unsigned") << all << QVariantList{u"u"_s, QVariant::fromValue<quint64>(42), 1.5}
                                  << true;
        // score is not among the inserted columns, yet the trigger writes every column of the row,
        // so the entry still needs it as null.
        QTest::newRow("column not inserted")
            << QStringList{u"name"_s, u"count"_s} << QVariantList{u"n"_s, 1} << true;
        // The entry's keys follow the trigger's order, not that of the insert, or the two texts
        // would differ although they mean the same.
        QTest::newRow("columns in another order")
            << QStringList{u"score"_s, u"count"_s, u"name"_s} << QVariantList{2.5, 1, u"n"_s} << true;
        // SQLite converts these to the column's type before the trigger reads them.
        QTest::newRow("text in a REAL column") << all << QVariantList{u"t"_s, 1, u"1.5"_s} << false;
        // The column's affinity stores 3 as 3.0. In the rows below, 2.0 becomes 2 in the INTEGER
        // column and 5 becomes '5' in the TEXT column, so the bound value is no longer what the
        // trigger sees.
        QTest::newRow("integer in a REAL column") << all << QVariantList{u"t"_s, 1, 3} << false;
        QTest::newRow("real in an INTEGER column") << all << QVariantList{u"t"_s, 2.0, 1.5} << false;
        QTest::newRow("integer in a TEXT column") << all << QVariantList{5, 1, 1.5} << false;
    }

    void queuedInsertWritesTheTriggersEntry() {
        QFETCH(QStringList, columns);
        QFETCH(QVariantList, values);
        QFETCH(bool, written);
        columns.prepend(u"id"_s);
        values.prepend(u"x"_s);
        // One placeholder is fixed in the text and the rest are repeated: with four columns ", ?"
        // is added three times, giving (?, ?, ?, ?).
        const QString sql = u"INSERT INTO items (%1) VALUES (?%2)"_s.arg(
            columns.join(u", "_s), u", ?"_s.repeated(columns.size() - 1));
        const SyncTable table = testSchema().tables.first();
        const QueuedInsert insert(table, columns);
        QCOMPARE(insert.writesEntries(values), written);
        // For values left to the trigger the refusal is all there is to check; the comparison
        // below needs an entry written by QueuedInsert.
        if (!written)
            return;
        // Returns what a write left in the queue and in ps_updated_rows, then empties both tables
        // so that the next write starts from nothing. The two passes run in different
        // transactions, so tx_id is only tested for being set.
        const auto queued = [this] {
            QStringList entries;
            for (const auto& row :
                 awaitTask(m_db->getAll(u"SELECT tx_id IS NOT NULL, data FROM ps_crud ORDER BY id"_s)).rows)
                entries.append(row.at(0).toString() + u' ' + row.at(1).toString());
            for (const auto& row :
                 awaitTask(m_db->getAll(u"SELECT row_type, row_id FROM ps_updated_rows"_s)).rows)
                entries.append(row.at(0).toString() + u' ' + row.at(1).toString());
            awaitTask(m_db->execute(u"DELETE FROM ps_crud"_s));
            awaitTask(m_db->execute(u"DELETE FROM ps_updated_rows"_s));
            return entries;
        };

        awaitTask(m_db->execute(sql, values));
        const QStringList byTrigger = queued();
        // Makes room for the same id in the second pass. The deletion queues an entry of its own,
        // which the call below reads and discards.
        awaitTask(m_db->execute(u"DELETE FROM items"_s));
        queued();
        awaitTask(m_db->runOnConnection(
            [&](SqliteConnection& c) {
                // With the trigger in place the insert would be queued twice. Dropping and
                // recreating it in one write transaction means a failure in between rolls the drop
                // back as well.
                QueuedInsert::dropInsertTrigger(c, table);
                // The row is inserted first, and the result of insert() is handed to queue(),
                // which then writes the entry.
                insert.queue(c, values, insert.insert(c, sql, values, false));
                QueuedInsert::createInsertTrigger(c, table);
            },
            SqlExecutor::Work::Write));
        QCOMPARE(count(u"items"_s), 1);
        QCOMPARE(queued(), byTrigger);
    }

    // Commits only append to the write-ahead log; a checkpointer beside the worker
    // copies it into the database file once it has grown, with the database open.
    void largeWritesReachTheDatabaseFile() {
        const qint64 before = QFileInfo(path()).size();
        QList<QVariantList> rows;
        // 5000 names of 300 characters are 1.5 MB. Both indexes contain the name too, so the text
        // is stored three times, about 4.5 MB, which is above the 4,000,000 bytes awaited below.
        for (int i = 0; i < 5000; ++i)
            rows.append({u"r%1"_s.arg(i), QString(300, u'x'), i});
        awaitTask(m_db->executeBatch(u"INSERT INTO items_local (id, name, count) VALUES (?, ?, ?)"_s, rows));
        // Polls because the copying happens on another thread, some time after the batch has
        // returned.
        QTRY_VERIFY(QFileInfo(path()).size() > before + 4'000'000);
        QCOMPARE(count(u"items_local"_s), 5000);
    }

    // The checkpointer's thread yields to the writer and everything else on the
    // machine: found by its name among this process's threads, its nice value.
    void theCheckpointerRunsInTheBackground() {
        // Linux lists a process's threads under /proc/self/task, one directory each. The result is
        // empty while no thread has the checkpointer's name, so the caller can poll.
        const auto niceOfCheckpointer = []() -> std::optional<int> {
            for (const QString& task :
                 QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                QFile comm(u"/proc/self/task/%1/comm"_s.arg(task));
                // A thread may end between the listing and this open, so a failure moves on to the
                // next one. The name in comm ends with a newline, hence the trimming.
                if (!comm.open(QIODevice::ReadOnly) ||
                    comm.readAll().trimmed() != WalCheckpointer::threadName)
                    continue;
                QFile stat(u"/proc/self/task/%1/stat"_s.arg(task));
                if (!stat.open(QIODevice::ReadOnly))
                    return std::nullopt;
                // A thread name may itself contain spaces or parentheses, so the split starts
                // after the last closing one.
                const QByteArray text = stat.readAll();
                // After the name in parentheses: state, then fields 4 to 19; the nice value is field 19.
                const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
                // The list begins with field 3, the state, so field 19 is at index 16.
                return fields.size() > 16 ? std::optional<int>(fields.at(16).toInt()) : std::nullopt;
            }
            return std::nullopt;
        };
        // Waits for the thread to exist and bear its name; only then can the value be read in the
        // next line.
        QTRY_VERIFY(niceOfCheckpointer().has_value());
        QCOMPARE(*niceOfCheckpointer(), WalCheckpointer::backgroundNice);
    }

    // A burst of writes may grow the log beyond the checkpoint threshold; after the
    // checkpoint the next write starts the log over and cuts the file back.
    void theLogShrinksAfterABurst() {
        const QString wal = path() + u"-wal"_s;
        QList<QVariantList> rows;
        // 30000 names of 300 characters, each stored in the table and in two indexes, come to
        // about 27 MB, well over the 8,000,000 bytes that both the log and the database file must
        // exceed.
        for (int i = 0; i < 30000; ++i)
            rows.append({u"r%1"_s.arg(i), QString(300, u'x'), i});
        awaitTask(m_db->executeBatch(u"INSERT INTO items_local (id, name, count) VALUES (?, ?, ?)"_s, rows));
        QVERIFY2(QFileInfo(wal).size() > 8'000'000, qPrintable(QString::number(QFileInfo(wal).size())));
        // The main file grows only when the log is copied into it, so its size shows that a
        // checkpoint has done its work before the log is expected to shrink.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path()).size() > 8'000'000, 20000);
        // The lambda runs again on each retry and writes each time. Waiting alone would not do,
        // since it is a write that starts the log over once the checkpoint is complete.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                awaitTask(m_db->execute(u"UPDATE items_local SET count = count + 1 WHERE id = 'r1'"_s));
                // The limit is 4 MiB plus 64 KiB of room for what the small update itself appends.
                return QFileInfo(wal).size() <= 4'194'304 + 65'536;
            }(),
            20000);
    }

    void changingTheIdOfASyncedRowIsRefused() {
        awaitTask(m_db->execute(u"INSERT INTO items (id, name, count) VALUES ('a', 'A', 1)"_s));
        QVERIFY_THROWS_EXCEPTION(SqliteError, awaitTask(m_db->execute(u"UPDATE items SET id = 'b'"_s)));
        // The refused statement must leave the row under its old id.
        QCOMPARE(count(u"items WHERE id = 'a'"_s), 1);
    }

    // One write transaction is one queue transaction; separate statements are separate.
    void queueGroupsByWriteTransaction() {
        awaitTask(m_db->writeTransaction([](SyncTransaction& tx) -> QCoro::Task<> {
            const QString sql = u"INSERT INTO items (id, name, count) VALUES (?, 'x', 0)"_s;
            const QVariantList a{u"a"_s};
            co_await tx.execute(sql, a);
            const QVariantList b{u"b"_s};
            co_await tx.execute(sql, b);
            const QString text3 = u"DELETE FROM items WHERE id = 'a'"_s;
            co_await tx.execute(text3);
        }));
        // Only row b is left by now, so this update without a condition adds a single entry, in a
        // transaction of its own.
        awaitTask(m_db->execute(u"UPDATE items SET count = 5"_s));

        auto first = awaitTask(m_db->nextCrudTransaction());
        QVERIFY(first && first->transactionId);
        QCOMPARE(first->crud.size(), 3);
        QCOMPARE(first->crud[2].op, CrudEntry::Op::Delete);
        // Three entries of the first transaction and one of the second: fetching a transaction
        // does not take it out of the queue.
        QCOMPARE(awaitTask(m_db->uploadQueueStats()).count, 4);
        awaitTask(m_db->completeCrudTransaction(*first));

        auto second = awaitTask(m_db->nextCrudTransaction());
        QVERIFY(second && second->transactionId);
        QVERIFY(*second->transactionId != *first->transactionId);
        QCOMPARE(second->crud.size(), 1);
        // count went from 0 to 5 and nothing else changed, so the patch has that one key.
        QCOMPARE(second->crud[0].opData, json(R"({"count":5})"));
        awaitTask(m_db->completeCrudTransaction(*second));
        QVERIFY(!awaitTask(m_db->nextCrudTransaction()));
        QCOMPARE(awaitTask(m_db->uploadQueueStats()), UploadQueueStats{});
    }

    void rollbackQueuesAndAnnouncesNothing() {
        QSignalSpy changed(m_db.get(), &SyncDatabase::tablesChanged);
        try {
            awaitTask(m_db->writeTransaction([](SyncTransaction& tx) -> QCoro::Task<> {
                const QString text4 = u"INSERT INTO items (id, name, count) VALUES ('a', 'A', 1)"_s;
                co_await tx.execute(text4);
                // Thrown after the insert has run, so there is a row, a queue entry and a table
                // change to undo.
                throw std::runtime_error("body failed");
            }));
            QFAIL("the transaction did not fail");
        } catch (const std::runtime_error& e) {
            // The body's own exception reaches the caller with its text, not a general error about
            // the rollback.
            QCOMPARE(QString::fromUtf8(e.what()), u"body failed"_s);
        }
        QCOMPARE(count(u"items"_s), 0);
        QCOMPARE(awaitTask(m_db->uploadQueueStats()).count, 0);
        QCOMPARE(changed.count(), 0);
    }

    void commitAnnouncesChangedTables() {
        QSignalSpy changed(m_db.get(), &SyncDatabase::tablesChanged);
        awaitTask(m_db->execute(u"INSERT INTO items_local (id, name, count) VALUES ('l', 'L', 1)"_s));
        QCOMPARE(changed.count(), 1);
        // takeFirst() also empties the spy, so each later count covers only the statement just
        // before it.
        QCOMPARE(changed.takeFirst().first().value<QSet<QString>>(), QSet<QString>{u"items_local"_s});
        // Without WHERE, SQLite empties a table without triggers in one step that its
        // update hook does not see.
        awaitTask(m_db->execute(u"DELETE FROM items_local"_s));
        QCOMPARE(changed.count(), 1);
        QVERIFY(changed.takeFirst().first().value<QSet<QString>>().contains(u"items_local"_s));
        // Reading a table must announce nothing, or a watch that queries on the signal would set
        // itself off again.
        awaitTask(m_db->getAll(u"SELECT * FROM items"_s));
        QCOMPARE(changed.count(), 0);
    }

    // Another caller's statement waits for the open transaction and survives its rollback.
    void transactionOwnsTheConnection() {
        QStringList order;
        bool otherDone = false;
        // The coroutine uses the lambda's captures after it is suspended, so the lambda is a named
        // local that outlives it; waiting for otherDone below keeps both alive until it has
        // finished.
        auto other = [&]() -> QCoro::Task<> {
            const QString text5 = u"INSERT INTO items (id, name, count) VALUES ('other', 'O', 1)"_s;
            co_await m_db->execute(text5);
            order.append(u"other"_s);
            otherDone = true;
        };
        try {
            awaitTask(m_db->writeTransaction([&](SyncTransaction& tx) -> QCoro::Task<> {
                const QString text6 = u"INSERT INTO items (id, name, count) VALUES ('mine', 'M', 1)"_s;
                co_await tx.execute(text6);
                // Started without co_await: it runs up to its own execute() and waits there while
                // the body goes on. Awaiting it here would block the transaction on a statement
                // that waits for that same transaction.
                other();
                // Give the other caller every chance to run.
                const QString select = u"SELECT * FROM items"_s;
                for (int i = 0; i < 5; ++i)
                    co_await tx.getAll(select);
                order.append(u"body"_s);
                throw std::runtime_error("roll back");
            }));
        } catch (const std::runtime_error&) {
        }
        QTRY_VERIFY(otherDone);
        // body comes first although the other insert was requested before it, so that statement
        // did not slip into the open transaction.
        QCOMPARE(order, (QStringList{u"body"_s, u"other"_s}));
        const QueryResult rows = awaitTask(m_db->getAll(u"SELECT id FROM items"_s));
        // Had the other insert joined the transaction, the rollback would have removed it along
        // with mine.
        QCOMPARE(rows.rows, (QList<QVariantList>{{u"other"_s}}));
    }

    void downloadedRowsAreAppliedWithoutQueueing() {
        QSignalSpy changed(m_db.get(), &SyncDatabase::tablesChanged);
        awaitTask(m_db->execute(u"INSERT INTO items (id, name, count) VALUES ('gone', 'G', 1)"_s));
        // Clears the entry of the preparing insert, so the count of 0 below speaks for the
        // download alone.
        queue();
        // A row with values is written and one with nullopt is deleted. The key extra has no
        // column in the schema and is ignored; it does not make the row fail.
        awaitTask(m_db->applyDownloadedRows(
            {{u"items"_s, u"d"_s, json(R"({"name":"D","count":3,"score":1.5,"extra":1})")},
             {u"items"_s, u"gone"_s, std::nullopt}}));
        const QueryResult rows = awaitTask(m_db->getAll(u"SELECT id, name, count, score FROM items"_s));
        QCOMPARE(rows.rows, (QList<QVariantList>{{u"d"_s, u"D"_s, 3, 1.5}}));
        QCOMPARE(awaitTask(m_db->uploadQueueStats()).count, 0);
        QVERIFY(changed.last().first().value<QSet<QString>>().contains(u"items"_s));

        // Local writes after a download are queued again.
        awaitTask(m_db->execute(u"UPDATE items SET count = 4"_s));
        QCOMPARE(awaitTask(m_db->uploadQueueStats()).count, 1);

        // Local-only tables are never the target of a download, so naming one is an error, not a
        // row to skip.
        QVERIFY_THROWS_EXCEPTION(
            SqliteError, awaitTask(m_db->applyDownloadedRows({{u"items_local"_s, u"x"_s, QVariantMap{}}})));
    }

    void downloadedRowWithoutARequiredValueIsSkippedAlone() {
        // The faulty row comes first, so the test also shows that the rows after it are still
        // applied. The result names the table, the id and the column that lacked its value.
        const QList<SkippedRow> skipped = awaitTask(
            m_db->applyDownloadedRows({{u"items"_s, u"no-name"_s, json(R"({"name":null,"count":1})")},
                                       {u"items"_s, u"ok"_s, json(R"({"name":"K","count":2})")}}));
        QCOMPARE(skipped, (QList<SkippedRow>{{u"items"_s, u"no-name"_s, u"name"_s}}));
        const QueryResult rows = awaitTask(m_db->getAll(u"SELECT id FROM items"_s));
        QCOMPARE(rows.rows, (QList<QVariantList>{{u"ok"_s}}));
    }

    void disconnectAndClearKeepsLocalOnlyTables() {
        // Read before the clear, to show that the device keeps its client id while the synced rows
        // and the queue are emptied.
        const QVariant clientId =
            awaitTask(m_db->get(u"SELECT value FROM ps_kv WHERE key = 'client_id'"_s)).value(u"value"_s);
        awaitTask(m_db->execute(u"INSERT INTO items (id, name, count) VALUES ('s', 'S', 1)"_s));
        awaitTask(m_db->execute(u"INSERT INTO items_local (id, name, count) VALUES ('l', 'L', 1)"_s));
        // Created after the two inserts, so the last signal it holds comes from the clear and not
        // from the preparation.
        QSignalSpy changed(m_db.get(), &SyncDatabase::tablesChanged);

        awaitTask(m_db->disconnectAndClear());

        QCOMPARE(count(u"items"_s), 0);
        QCOMPARE(count(u"items_local"_s), 1);
        QCOMPARE(count(u"ps_crud"_s), 0);
        QCOMPARE(awaitTask(m_db->get(u"SELECT value FROM ps_kv WHERE key = 'client_id'"_s)).value(u"value"_s),
                 clientId);
        QVERIFY(changed.last().first().value<QSet<QString>>().contains(u"items"_s));
        // Expects a definite false, not an empty optional.
        QCOMPARE(m_db->status().hasSynced, std::optional<bool>(false));
        // The clear itself is not an upload.
        QCOMPARE(awaitTask(m_db->uploadQueueStats()).count, 0);
    }
};

// Provides an event loop without a GUI, which the awaited tasks and queued signals need. The
// include below it brings in the moc code for a Q_OBJECT class defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSyncDatabase)
#include "tst_syncdatabase.moc"
