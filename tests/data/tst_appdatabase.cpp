// SPDX-License-Identifier: MIT
#include "data/AppDatabase.h"
#include "data/AppSchema.h"
#include "data/ImportRows.h"
#include "data/NowUtc.h"
#include "db/DatabaseOpenError.h"
#include "db/SqliteError.h"
#include "tests/support/AwaitTask.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace lw;
using lw::test::awaitTask;

namespace {

// Runs the table layer against a real SQLite file, with the sync database underneath it, and
// checks both what is stored and what is queued for upload. Before a test, init removes the old
// file and opens the sync database and then the table layer on top of it; cleanup closes them in
// reverse. Tests write companions built by the helpers here, mostly through m_db, and check the
// result through typed reads, raw SQL on m_sync, the upload queue or watch deliveries. Coroutine
// calls are driven to completion by awaitTask, so a test body reads as a sequence of steps.
PromptCategoriesCompanion category(const QString& id, const QString& user, double sortOrder) {
    PromptCategoriesCompanion c;
    // An empty id leaves the field unset instead of storing an empty text, so that the insert
    // generates one; insertFillsTheDefaultId depends on this.
    if (!id.isEmpty())
        c.id = id;
    c.userId = user;
    c.originId = u"origin-"_s + id;
    c.name = u"Category "_s + id;
    c.color = 0x336699;
    c.icon = 0xe001;
    c.sortOrder = sortOrder;
    // A fixed time with a microsecond part, so a test can compare the stored value exactly and
    // would notice digits lost on the way through the text column.
    const DateTime now = DateTimeTextConverter::fromText(u"2024-03-01T08:15:30.000001Z"_s);
    return c.copyWithTimes(now, now);
}

// Works for the synced and the local companion alike, since both have these fields. The origin
// equals the id, which readsShareRepeatedTexts relies on, and the sort order is the same for each
// row, so lists sorted by it fall back to their second key. deletedAt and lastModifiedBy stay
// unset.
template <typename Companion>
Companion entry(const QString& id, const QString& user, const QString& categoryId) {
    Companion c;
    c.id = id;
    c.userId = user;
    c.originId = id;
    c.categoryId = categoryId;
    c.title = u"Title "_s + id;
    c.prompt = u"Prompt {{x}}"_s;
    c.sortOrder = 1.0;
    return c.copyWithTimes(nowUtc(), nowUtc());
}

// Digests the main database file only. Content still sitting in a write-ahead log would not be
// covered, so a caller has to bring the file into a settled state first.
QByteArray fileHash(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Built outside the coroutine that runs it: GCC 12 mishandles capturing lambdas created
// inside one.
std::function<void(Batch&)> importRows(const QList<PromptCategoriesLocalCompanion>& categories,
                                       const QList<PromptEntriesLocalCompanion>& prompts) {
    // The returned function holds references, not copies: both lists must stay alive until the
    // batch has run.
    return [&categories, &prompts](Batch& batch) { insertImportRows(batch, categories, prompts); };
}

} // namespace

// Qt Test runs each private slot as a test, with init before it and cleanup after it, and does so
// again for each data row. Tests therefore share the path but not the content of the database.
class TestAppDatabase : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir m_dir;
    // Declared before m_db because m_db is built on a reference to this object; members are
    // destroyed in reverse order, so the user of the reference goes first.
    std::unique_ptr<SyncDatabase> m_sync;
    std::unique_ptr<AppDatabase> m_db;

    QString path() const { return m_dir.filePath(u"lantern_wise.db"_s); }

    // Also called in the middle of a test, after closeDatabase, to see what a second open does to
    // an existing file.
    void openDatabase() {
        m_sync = std::make_unique<SyncDatabase>(path(), syncSchema(), syncDatabaseOptions());
        awaitTask(m_sync->open());
        m_db = std::make_unique<AppDatabase>(*m_sync);
        awaitTask(m_db->open());
    }

    // The table layer goes first, as it refers to the sync database. Tests that touch the file
    // through a raw SQLite handle call this beforehand so that no connection of their own is still
    // open.
    void closeDatabase() {
        m_db.reset();
        m_sync.reset();
    }

    // Takes the first column of the row and bypasses the table layer, so a check does not depend
    // on the mapping it may be testing.
    QVariant scalar(const QString& sql) { return awaitTask(m_sync->get(sql)).first(); }

    // The empty filter matches every row. Sorting by id makes positions predictable, so tests can
    // index into the result whatever order the rows were inserted in.
    template <typename Table> QList<typename Table::Row> rows() {
        return awaitTask(m_db->select<Table>(Filter(), {OrderingTerm::asc(u"id"_s)}));
    }

  private Q_SLOTS:
    void init() {
        // The write-ahead log and its shared-memory file belong to the database beside them. Left
        // behind, they could bring an earlier test's content into the new file.
        for (const QString& suffix : {u""_s, u"-wal"_s, u"-shm"_s})
            QFile::remove(path() + suffix);
        openDatabase();
    }

    void cleanup() { closeDatabase(); }

    // Each index is written as its name without the table prefix, followed by its columns in key
    // order, which is the form the query in the test produces.
    void freshDatabaseHasTheFourTables_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("indexes");
        const QStringList categoryIndexes{u"sort_order(sort_order)"_s, u"user_origin(user_id,origin_id)"_s,
                                          u"user_sort(user_id,sort_order)"_s};
        // Listed by index name, because the query sorts by name and the lists are compared
        // position by position.
        const QStringList entryIndexes{
            u"category(category_id)"_s, u"sort_order(sort_order)"_s, u"user_category(user_id,category_id)"_s,
            u"user_origin(user_id,origin_id)"_s, u"user_sort(user_id,sort_order)"_s};
        QTest::newRow("prompt_categories") << u"prompt_categories"_s << categoryIndexes;
        QTest::newRow("prompt_categories_local") << u"prompt_categories_local"_s << categoryIndexes;
        QTest::newRow("prompt_entries") << u"prompt_entries"_s << entryIndexes;
        QTest::newRow("prompt_entries_local") << u"prompt_entries_local"_s << entryIndexes;
    }

    void freshDatabaseHasTheFourTables() {
        QFETCH(QString, table);
        QFETCH(QStringList, indexes);
        // The prefix covers the synced and the local table, which are expected to have identical
        // columns.
        const bool categories = table.startsWith(u"prompt_categories"_s);
        const QStringList payload =
            categories ? QStringList{u"name TEXT 1"_s, u"color INTEGER 1"_s, u"icon INTEGER 1"_s}
                       : QStringList{u"category_id TEXT 1"_s, u"title TEXT 1"_s, u"prompt TEXT 1"_s};
        // Each text is column name, type and the NOT NULL flag, so "deleted_at TEXT 0" is a
        // nullable column and "id TEXT 1 pk" the primary key. Only the three columns in the middle
        // differ between categories and entries.
        const QStringList expected =
            QStringList{u"id TEXT 1 pk"_s, u"user_id TEXT 1"_s, u"origin_id TEXT 1"_s} + payload +
            QStringList{u"created_at TEXT 1"_s, u"updated_at TEXT 1"_s, u"deleted_at TEXT 0"_s,
                        u"sort_order REAL 1"_s, u"last_modified_by TEXT 0"_s};
        // Sorting by cid keeps the declared order, so a moved column fails the comparison as well.
        // The column notnull is quoted because SQLite also reads that word as an operator.
        const QString columnsSql =
            u"SELECT name || ' ' || type || ' ' || \"notnull\" || CASE WHEN pk THEN ' pk' ELSE '' END AS c "
            u"FROM pragma_table_info(?) ORDER BY cid"_s;
        QStringList columns;
        for (const auto& row : awaitTask(m_sync->getAll(columnsSql, {table})).rows)
            columns.append(row.first().toString());
        QCOMPARE(columns, expected);

        // SQLite index names are database-wide, so each carries its table's name.
        const QString indexSql = u"SELECT substr(il.name, length(?) + 3) || '(' || "
                                 u"(SELECT group_concat(name, ',') FROM (SELECT name FROM "
                                 u"pragma_index_info(il.name) ORDER BY seqno)) || ')' "
                                 u"FROM pragma_index_list(?) il WHERE il.origin = 'c' ORDER BY il.name"_s;
        // The query cuts the table name and two underscores off the index name: for
        // prompt_entries, 14 characters long, the rest starts at position 17, so
        // prompt_entries__user_sort becomes user_sort. Origin 'c' keeps indexes made by CREATE
        // INDEX and leaves out the one SQLite adds for the primary key.
        QStringList found;
        // The table is bound twice, once for the length of the prefix and once for the index list.
        for (const auto& row : awaitTask(m_sync->getAll(indexSql, {table, table})).rows)
            found.append(row.first().toString());
        QCOMPARE(found, indexes);
        QCOMPARE(scalar(u"PRAGMA user_version"_s).toInt(), 3);
    }

    void reopeningCreatesNothing() {
        // SQLite raises schema_version with every change to the schema, so an equal number after
        // reopening shows that no table, index or trigger was created again.
        const qint64 schemaVersion = scalar(u"PRAGMA schema_version"_s).toLongLong();
        closeDatabase();
        openDatabase();
        QCOMPARE(scalar(u"PRAGMA schema_version"_s).toLongLong(), schemaVersion);
        QCOMPARE(scalar(u"PRAGMA user_version"_s).toInt(), 3);
    }

    // A file written before the origin index existed gets it when it is opened, with its
    // rows and its schema version as they were.
    void openingAnOlderFileAddsTheMissingIndexes() {
        // This row is there to be counted at the end, which shows that adding the indexes kept the
        // data.
        awaitTask(m_db->insert(entry<PromptEntriesLocalCompanion>(u"e1"_s, u"u1"_s, u"c1"_s)));
        closeDatabase();
        sqlite3* raw = nullptr;
        sqlite3_open(path().toUtf8().constData(), &raw);
        // Turns the file into an older one by dropping one index per table, for example
        // prompt_entries__user_origin. The version number stays at 3, so the next open has to
        // notice the missing indexes themselves.
        for (const char* table :
             {"prompt_categories", "prompt_categories_local", "prompt_entries", "prompt_entries_local"})
            sqlite3_exec(raw, (QByteArray("DROP INDEX ") + table + "__user_origin").constData(), nullptr,
                         nullptr, nullptr);
        sqlite3_close(raw);
        openDatabase();
        // One index for each of the four tables must be back.
        QCOMPARE(
            scalar(
                u"SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name LIKE '%__user_origin'"_s)
                .toInt(),
            4);
        QCOMPARE(scalar(u"PRAGMA user_version"_s).toInt(), 3);
        QCOMPARE(scalar(u"SELECT count(*) FROM prompt_entries_local"_s).toInt(), 1);
    }

    void unsupportedVersionFailsAndLeavesTheFile() {
        closeDatabase();
        sqlite3* raw = nullptr;
        sqlite3_open(path().toUtf8().constData(), &raw);
        // Leaving write-ahead logging puts the whole content into the main file, so hashing that
        // file covers everything. It also makes the hash sensitive to the open itself, since
        // switching the journal mode back would change bytes in the file header.
        sqlite3_exec(raw, "PRAGMA journal_mode = DELETE; PRAGMA user_version = 2;", nullptr, nullptr,
                     nullptr);
        sqlite3_close(raw);
        // Taken after the raw handle is closed, when its changes are in the file.
        const QByteArray hash = fileHash(path());

        // A separate object, because closeDatabase has already reset the members; cleanup then
        // finds both of them empty, which is harmless.
        SyncDatabase sync(path(), syncSchema(), syncDatabaseOptions());
        try {
            awaitTask(sync.open());
            QFAIL("opened a file of version 2");
        } catch (const DatabaseOpenError& e) {
            const QString message = QString::fromUtf8(e.what());
            // The message has to name the file and the version found, so that a user can tell
            // which database was refused and why.
            QVERIFY2(message.contains(path()) && message.contains(u"version 2"_s), qPrintable(message));
        }
        QCOMPARE(fileHash(path()), hash);
    }

    // The table layer refuses an unknown version on its own too, writing nothing.
    void tableLayerRefusesUnknownVersion() {
        // The sync database is already open, so its own check at opening is past; only the table
        // layer built next can object.
        awaitTask(m_sync->execute(u"PRAGMA user_version = 5"_s));
        const qint64 schemaVersion = scalar(u"PRAGMA schema_version"_s).toLongLong();
        // Not opened explicitly: the first read has to make the version check by itself.
        AppDatabase other(*m_sync);
        try {
            (void)awaitTask(other.select<PromptCategoriesTable>());
            QFAIL("read a database of version 5");
        } catch (const DatabaseOpenError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(u"version 5"_s), e.what());
        }
        // Neither the version nor the schema may have been touched by the refused read.
        QCOMPARE(scalar(u"PRAGMA user_version"_s).toInt(), 5);
        QCOMPARE(scalar(u"PRAGMA schema_version"_s).toLongLong(), schemaVersion);
    }

    void insertFillsTheDefaultId() {
        // The null id leaves the field unset, and insert returns the id it generated.
        const QString id = awaitTask(m_db->insert(category(QString(), u"u"_s, 0)));
        // The form of a random (version 4) UUID in lower case: the third group starts with 4 and
        // the fourth with 8, 9, a or b.
        static const QRegularExpression uuid(
            u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s);
        QVERIFY2(uuid.match(id).hasMatch(), qPrintable(id));
        QCOMPARE(awaitTask(m_db->insert(category(u"given"_s, u"u"_s, 1))), u"given"_s);
        const auto stored = rows<PromptCategoriesTable>();
        QCOMPARE(stored.size(), 2);
        // Accepts either position, so the check does not depend on how the generated id sorts
        // against "given".
        QVERIFY(stored[0].id == id || stored[1].id == id);
        QCOMPARE(stored[0].createdAt, DateTimeTextConverter::fromText(u"2024-03-01T08:15:30.000001Z"_s));
        QVERIFY(!stored[0].deletedAt);
    }

    void refusedInsertWritesNothing() {
        PromptCategoriesCompanion c = category(u"a"_s, u"u"_s, 0);
        // Absent means the field was not supplied at all, which is different from supplying NULL.
        c.userId = Value<QString>::absent();
        c.sortOrder = Value<double>::absent();
        try {
            (void)awaitTask(m_db->insert(c));
            QFAIL("inserted");
        } catch (const InvalidDataError& e) {
            // Both missing fields must be reported by one exception, in this order, rather than
            // stopping at the first.
            QCOMPARE(e.issues(),
                     (QList<IntegrityIssue>{{u"userId"_s, IntegrityIssue::Reason::MissingRequired},
                                            {u"sortOrder"_s, IntegrityIssue::Reason::MissingRequired}}));
        }
        QVERIFY(rows<PromptCategoriesTable>().isEmpty());
        // A refused companion must leave no trace in the upload queue either.
        QCOMPARE(awaitTask(m_sync->uploadQueueStats()).count, 0);
    }

    void insertWithoutCreatedAtFailsInTheDatabase() {
        PromptCategoriesCompanion c = category(u"a"_s, u"u"_s, 0);
        c.createdAt = Value<DateTime>::absent();
        // Unlike userId and sortOrder in the test above, a missing creation time is not caught by
        // the companion check. The statement reaches SQLite, where the NOT NULL column rejects it,
        // hence the different exception type.
        QVERIFY_THROWS_EXCEPTION(SqliteError, (void)awaitTask(m_db->insert(c)));
        QVERIFY(rows<PromptCategoriesTable>().isEmpty());
    }

    void insertOrIgnoreKeepsTheStoredRow() {
        awaitTask(m_db->insert(category(u"a"_s, u"u"_s, 0)));
        // Same id but another user and sort order, so an overwrite would show in the stored row.
        PromptCategoriesCompanion again = category(u"a"_s, u"other"_s, 5);
        awaitTask(m_db->insert(again, InsertMode::InsertOrIgnore));
        const auto stored = rows<PromptCategoriesTable>();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].userId, u"u"_s);
        // In the default mode the same duplicate is an error instead of being skipped.
        QVERIFY_THROWS_EXCEPTION(SqliteError, (void)awaitTask(m_db->insert(again)));
    }

    void updateAndDelete() {
        awaitTask(m_db->insert(category(u"a"_s, u"u"_s, 0)));
        awaitTask(m_db->insert(category(u"b"_s, u"u"_s, 1)));
        awaitTask(m_db->insert(category(u"c"_s, u"v"_s, 2)));
        // A companion with no field set has nothing to write, so the update reports 0 rows
        // although row "a" exists.
        QCOMPARE(awaitTask(m_db->update(idEquals(u"a"_s), PromptCategoriesCompanion{})), 0);

        PromptCategoriesCompanion rename;
        rename.name = u"Renamed"_s;
        rename.deletedAt = DateTime::currentUtc();
        // Rows "a" and "b" belong to user "u" and "c" to "v", so two rows change.
        QCOMPARE(awaitTask(m_db->update(userIdEquals(u"u"_s), rename)), 2);
        // Restoring only touches trashed rows among the given ids.
        PromptCategoriesCompanion restore;
        // An empty optional is a supplied NULL: it clears deleted_at, whereas an unset field would
        // leave the column alone.
        restore.deletedAt = std::nullopt;
        // Of the three ids only "a" counts: "c" was not trashed and "missing" has no row.
        QCOMPARE(awaitTask(m_db->update(idInListTrashed({u"a"_s, u"c"_s, u"missing"_s}), restore)), 1);
        const auto stored = rows<PromptCategoriesTable>();
        // Sorted by id, the rows are "a" restored, "b" still trashed and "c" never renamed.
        QVERIFY(!stored[0].deletedAt);
        QVERIFY(stored[1].deletedAt);
        QCOMPARE(stored[2].name, u"Category c"_s);

        QCOMPARE(awaitTask(m_db->deleteWhere<PromptCategoriesTable>(userIdEquals(u"u"_s))), 2);
        QCOMPARE(rows<PromptCategoriesTable>().size(), 1);
        // The column title belongs to entries, not categories. The filter is refused as an invalid
        // argument before SQLite could report it, so no SqliteError is expected here.
        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument,
            (void)awaitTask(m_db->deleteWhere<PromptCategoriesTable>(Filter::isNull(u"title"_s))));
    }

    void failingBatchAppliesNothing() {
        awaitTask(m_db->insert(category(u"taken"_s, u"u"_s, 0)));
        try {
            // The failing statement comes last on purpose: an insert and an update have succeeded
            // by then and must both be undone.
            awaitTask(m_db->batch([](Batch& batch) {
                batch.insert(category(u"new"_s, u"u"_s, 1));
                PromptCategoriesCompanion rename;
                rename.name = u"Changed"_s;
                batch.update(idEquals(u"taken"_s), rename);
                batch.insert(category(u"taken"_s, u"u"_s, 2)); // duplicate key
            }));
            QFAIL("batch succeeded");
        } catch (const SqliteError&) {
        }
        const auto stored = rows<PromptCategoriesTable>();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].name, u"Category taken"_s);
        // The one entry left comes from the insert before the batch; the queue entries of the
        // failed batch are rolled back with its rows.
        QCOMPARE(awaitTask(m_sync->uploadQueueStats()).count, 1);
    }

    // A batch's statements are made where they run, off the window's thread (a large
    // import's once held it for half a second); a companion refused while they are made
    // fails the batch before anything runs.
    void batchIsBuiltOnTheDatabasesThread() {
        QThread* builtOn = nullptr;
        awaitTask(m_db->batch([&builtOn](Batch& batch) {
            builtOn = QThread::currentThread();
            batch.insert(category(u"one"_s, u"u"_s, 0));
        }));
        // The null check covers a builder that was never called.
        QVERIFY(builtOn && builtOn != QThread::currentThread());
        QCOMPARE(rows<PromptCategoriesTable>().size(), 1);
        // The builder throws after it has already recorded an insert, so this also shows that
        // recorded statements are dropped and not run.
        QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(m_db->batch([](Batch& batch) {
                                     batch.insert(category(u"two"_s, u"u"_s, 1));
                                     throw std::runtime_error("refused");
                                 })));
        QCOMPARE(rows<PromptCategoriesTable>().size(), 1);
    }

    // Large batches of inserts run as multi-row statements; rows, queue entries and
    // their order must be those of one insert per row.
    void largeBatchQueuesEveryRowInOrder() {
        constexpr int count = 300; // more than one joined statement, with a remainder
        awaitTask(m_db->batch([](Batch& batch) {
            for (int i = 0; i < count; ++i) {
                // Padding to three digits (e000 to e299) makes text order equal number order, and
                // the loop further down rebuilds the same ids.
                auto row =
                    entry<PromptEntriesCompanion>(u"e%1"_s.arg(i, 3, 10, QLatin1Char('0')), u"u"_s, u"c"_s);
                row.sortOrder = double(i);
                // Even rows get an empty title and odd ones a non-ASCII title, so joined
                // statements have to keep both kinds of text intact and attached to the right row.
                row.title = i % 2 ? u"T\u00eftle %1"_s.arg(i) : u""_s;
                batch.insert(row);
            }
            // An update between inserts. It must not be overtaken by the insert that follows, nor
            // run before the row e007 exists.
            PromptEntriesCompanion rename;
            rename.title = u"Renamed"_s;
            batch.update(idEquals(u"e007"_s), rename);
            batch.insert(entry<PromptEntriesCompanion>(u"after"_s, u"u"_s, u"c"_s));
        }));
        const auto stored = rows<PromptEntriesTable>();
        // 300 rows from the loop plus "after"; the update adds none.
        QCOMPARE(stored.size(), count + 1);
        const auto transaction = awaitTask(m_sync->nextCrudTransaction());
        QVERIFY(transaction && transaction->transactionId);
        // 300 inserts, one update and one more insert make 302 entries, all in the single
        // transaction of the batch.
        QCOMPARE(transaction->crud.size(), count + 2);
        for (int i = 0; i < count; ++i) {
            // Row 7 is checked with its original title too: the later rename has its own entry and
            // must not alter the one already queued.
            const CrudEntry& queued = transaction->crud.at(i);
            QCOMPARE(queued.op, CrudEntry::Op::Put);
            QCOMPARE(queued.id, u"e%1"_s.arg(i, 3, 10, QLatin1Char('0')));
            QCOMPARE(queued.opData->value(u"sort_order"_s).toDouble(), double(i));
            QCOMPARE(queued.opData->value(u"title"_s).toString(), i % 2 ? u"T\u00eftle %1"_s.arg(i) : u""_s);
            // The table has 11 columns; the id is carried separately, which leaves 10. Columns
            // that were not supplied, such as deleted_at, are included.
            QCOMPARE(queued.opData->size(), 10);
        }
        // The update sits right after the 300 inserts, at position 300, and carries only the
        // changed column.
        QCOMPARE(transaction->crud.at(count).op, CrudEntry::Op::Patch);
        QCOMPARE(transaction->crud.at(count).opData, (QVariantMap{{u"title"_s, u"Renamed"_s}}));
        QCOMPARE(transaction->crud.at(count + 1).id, u"after"_s);
        // Completing the transaction takes its entries off the queue, so the next call finds
        // nothing and the part below starts from an empty queue.
        awaitTask(m_sync->completeCrudTransaction(*transaction));
        QVERIFY(!awaitTask(m_sync->nextCrudTransaction()));

        // Existing ids are skipped row by row.
        awaitTask(m_db->batch([](Batch& batch) {
            // Ids e290 to e299 exist already and e300 to e309 are new, so half of the 20 rows are
            // skipped within the same batch.
            for (int i = 290; i < 310; ++i) {
                auto row =
                    entry<PromptEntriesCompanion>(u"e%1"_s.arg(i, 3, 10, QLatin1Char('0')), u"u"_s, u"c"_s);
                row.title = u"Ignored or new"_s;
                batch.insert(row, InsertMode::InsertOrIgnore);
            }
        }));
        const auto ignored = awaitTask(m_sync->nextCrudTransaction());
        // Skipped rows are not queued, so the first entry is e300, the first new row.
        QCOMPARE(ignored->crud.size(), 10);
        QCOMPARE(ignored->crud.first().id, u"e300"_s);
        // The 301 rows from before plus the 10 new ones.
        QCOMPARE(rows<PromptEntriesTable>().size(), 311);
        // A skipped row keeps its old title.
        QCOMPARE(awaitTask(m_db->select<PromptEntriesTable>(idEquals(u"e291"_s))).first().title,
                 u"T\u00eftle 291"_s);
        awaitTask(m_sync->completeCrudTransaction(*ignored));
    }

    // A row failing inside a joined insert fails the batch as it would alone.
    void largeBatchFailingRowAppliesNothing() {
        // Matches the id that the loop below produces at i = 150, so the conflict falls in the
        // middle of the batch, with rows before and after it.
        awaitTask(m_db->insert(entry<PromptEntriesCompanion>(u"e150"_s, u"u"_s, u"c"_s)));
        // Counted after the first insert, so the comparison at the end covers the batch alone.
        const qint64 queued = awaitTask(m_sync->uploadQueueStats()).count;
        try {
            awaitTask(m_db->batch([](Batch& batch) {
                for (int i = 0; i < 300; ++i)
                    batch.insert(entry<PromptEntriesCompanion>(u"e%1"_s.arg(i), u"u"_s, u"c"_s));
            }));
            QFAIL("batch succeeded");
        } catch (const SqliteError& e) {
            const QString message = QString::fromUtf8(e.what());
            QVERIFY2(message.contains(u"UNIQUE constraint failed: prompt_entries.id"_s), qPrintable(message));
            // The error names the one-row statement, as without joining.
            QVERIFY2(!message.contains(u"), ("_s), qPrintable(message));
        }
        QCOMPARE(rows<PromptEntriesTable>().size(), 1);
        // No entry may remain, not even for the 150 rows that precede the conflict.
        QCOMPARE(awaitTask(m_sync->uploadQueueStats()).count, queued);
    }

    void transactionCommitsOrRollsBackAsAWhole() {
        // The batch runs inside the transaction that is already open, so its row is committed
        // together with the single insert.
        awaitTask(m_db->transaction([](DatabaseSession& tx) -> QCoro::Task<> {
            co_await tx.insert(category(u"a"_s, u"u"_s, 0));
            co_await tx.batch([](Batch& batch) { batch.insert(category(u"b"_s, u"u"_s, 1)); });
        }));
        QCOMPARE(rows<PromptCategoriesTable>().size(), 2);

        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 awaitTask(m_db->transaction([](DatabaseSession& tx) -> QCoro::Task<> {
                                     // The empty filter deletes both rows, and the exception has
                                     // to bring them back.
                                     co_await tx.deleteWhere<PromptCategoriesTable>(Filter());
                                     throw std::runtime_error("abort");
                                 })));
        QCOMPARE(rows<PromptCategoriesTable>().size(), 2);
        // The value returned by the coroutine is handed out by transaction to its caller.
        const int count = awaitTask(m_db->transaction([](DatabaseSession& tx) -> QCoro::Task<int> {
            const auto stored = co_await tx.select<PromptCategoriesTable>();
            co_return int(stored.size());
        }));
        QCOMPARE(count, 2);
    }

    // Another caller's statement waits while the transaction is open, and is not rolled
    // back with it.
    void transactionOwnsTheConnection() {
        QStringList order;
        bool otherDone = false;
        // Kept in a named variable because a lambda coroutine reaches its captures through the
        // lambda object, which must outlive the suspended coroutine.
        auto other = [&]() -> QCoro::Task<> {
            // Goes through m_db and not the session, so it counts as a different caller from the
            // transaction.
            co_await m_db->insert(category(u"other"_s, u"u"_s, 9));
            order.append(u"other"_s);
            otherDone = true;
        };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 awaitTask(m_db->transaction([&](DatabaseSession& tx) -> QCoro::Task<> {
                                     co_await tx.insert(category(u"mine"_s, u"u"_s, 0));
                                     // Started without co_await: a QCoro task runs at once up to
                                     // its first suspension, so the insert is already waiting.
                                     // Awaiting it here would never finish, since it waits for
                                     // this very transaction to end.
                                     other();
                                     // Each select gives the event loop and the database a chance
                                     // to run the other insert, if it were not being held back.
                                     for (int i = 0; i < 5; ++i)
                                         co_await tx.select<PromptCategoriesTable>();
                                     order.append(u"transaction"_s);
                                     throw std::runtime_error("roll back");
                                 })));
        // The other insert finishes some time after the rollback, so the event loop has to keep
        // turning until then.
        QTRY_VERIFY(otherDone);
        QCOMPARE(order, (QStringList{u"transaction"_s, u"other"_s}));
        const auto stored = rows<PromptCategoriesTable>();
        QCOMPARE(stored.size(), 1);
        // "mine" went with the rollback, while "other" ran after it and stays.
        QCOMPARE(stored[0].id, u"other"_s);
    }

    void watchFollowsCommitsOfItsTable() {
        QList<QList<PromptEntryRow>> deliveries;
        // Deliveries last as long as the returned subscription is held. The callback refers to the
        // local list above, so the subscription must not outlive it.
        auto subscription = m_db->watch<PromptEntriesTable>(
            userIdEquals(u"u"_s), {OrderingTerm::asc(u"sort_order"_s), OrderingTerm::asc(u"id"_s)},
            [&](QList<PromptEntryRow> rows) { deliveries.append(rows); });
        // A new watch first delivers the present content, here an empty list, before any change
        // happens.
        QTRY_COMPARE(deliveries.size(), 1);
        QVERIFY(deliveries[0].isEmpty());

        awaitTask(m_db->insert(entry<PromptEntriesCompanion>(u"e1"_s, u"u"_s, u"c"_s)));
        QTRY_COMPARE(deliveries.size(), 2);
        QCOMPARE(deliveries[1].size(), 1);

        // Rolled back, other table, other table kind: no new list.
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error, awaitTask(m_db->transaction([](DatabaseSession& tx) -> QCoro::Task<> {
                co_await tx.insert(entry<PromptEntriesCompanion>(u"e2"_s, u"u"_s, u"c"_s));
                throw std::runtime_error("abort");
            })));
        awaitTask(m_db->insert(entry<PromptEntriesLocalCompanion>(u"l1"_s, u"u"_s, u"c"_s)));
        awaitTask(m_db->insert(category(u"c"_s, u"u"_s, 0)));

        // A row the sync client downloads arrives without any write through the layer.
        QVariantMap data{{u"user_id"_s, u"u"_s},
                         {u"origin_id"_s, u"o"_s},
                         {u"category_id"_s, u"c"_s},
                         {u"title"_s, u"Remote"_s},
                         {u"prompt"_s, u"p"_s},
                         {u"created_at"_s, u"2024-03-01T08:15:30.000Z"_s},
                         {u"updated_at"_s, u"2024-03-01T08:15:30.000Z"_s},
                         {u"sort_order"_s, 0.5}};
        // The data leaves out deleted_at and last_modified_by, which are nullable.
        awaitTask(m_sync->applyDownloadedRows({{u"prompt_entries"_s, u"remote"_s, data}}));
        // The count goes from 2 to exactly 3, so the rolled-back insert and the writes to other
        // tables must not have delivered a list of their own.
        QTRY_COMPARE(deliveries.size(), 3);
        QCOMPARE(deliveries[2].size(), 2);
        // Its sort order of 0.5 puts it before "e1", which has 1.0.
        QCOMPARE(deliveries[2][0].id, u"remote"_s);
        QCOMPARE(deliveries[2][0].title, u"Remote"_s);

        subscription.reset();
        awaitTask(m_db->insert(entry<PromptEntriesCompanion>(u"e3"_s, u"u"_s, u"c"_s)));
        // There is no event to wait for when nothing should happen, so a short wait gives an
        // unwanted delivery time to arrive.
        QTest::qWait(20);
        QCOMPARE(deliveries.size(), 3);
    }

    // Reads hand out one string per distinct user, category and last writer, and an
    // origin equal to the id shares the id's string; the values are those written.
    void readsShareRepeatedTexts() {
        const QString user = u"user-\u00fc"_s;
        auto first = entry<PromptEntriesLocalCompanion>(u"a"_s, user, u"K\u00fcche"_s);
        auto second = entry<PromptEntriesLocalCompanion>(u"b"_s, user, u"work"_s);
        auto third = entry<PromptEntriesLocalCompanion>(u"c"_s, user, u"K\u00fcche"_s);
        // The other two rows keep an origin equal to their id, so both cases are read in one list.
        third.originId = u"catalogue-7"_s;
        // The rows are set through pointers, as a copy in the loop would leave the originals
        // unchanged.
        for (auto* row : {&first, &second, &third}) {
            row->lastModifiedBy = u"device"_s;
            awaitTask(m_db->insert(*row));
        }
        QList<PromptEntryLocal> watched;
        auto subscription = m_db->watch<PromptEntriesLocalTable>(
            userIdEquals(user), {OrderingTerm::asc(u"id"_s)},
            [&](QList<PromptEntryLocal> rows) { watched = std::move(rows); });
        QTRY_COMPARE(watched.size(), 3);
        const QList<PromptEntryLocal> selected = rows<PromptEntriesLocalTable>();
        // The same checks run on a watch delivery and on a plain read, as both must share strings.
        for (const QList<PromptEntryLocal>& list : {watched, selected}) {
            QCOMPARE(list.size(), 3);
            QCOMPARE((QStringList{list[0].originId, list[1].originId, list[2].originId}),
                     (QStringList{u"a"_s, u"b"_s, u"catalogue-7"_s}));
            QCOMPARE((QStringList{list[0].categoryId, list[1].categoryId, list[2].categoryId}),
                     (QStringList{u"K\u00fcche"_s, u"work"_s, u"K\u00fcche"_s}));
            QCOMPARE(list[2].userId, user);
            QCOMPARE(list[2].lastModifiedBy, std::optional<QString>(u"device"_s));
            // isSharedWith asks whether two strings use the same buffer. Equal text in separate
            // buffers passes the comparisons above but fails here.
            QVERIFY(list[0].userId.isSharedWith(list[1].userId));
            QVERIFY(list[0].userId.isSharedWith(list[2].userId));
            // Rows 0 and 2 are separated by one with another category, so sharing only with the
            // preceding row would not be enough.
            QVERIFY(list[0].categoryId.isSharedWith(list[2].categoryId));
            QVERIFY(list[0].lastModifiedBy->isSharedWith(*list[2].lastModifiedBy));
            QVERIFY(list[0].originId.isSharedWith(list[0].id));
        }
    }

    // A watch's re-run shares the strings of rows it read before; every list it delivers
    // must still equal a fresh read, whatever changed: texts (ASCII or not, longer,
    // shorter), NULL and back, order, removed and added rows.
    void watchRerunsEqualFreshReads() {
        // The four rows share one sort order, so the id decides: "b" is at position 1 and "c" at
        // 2, which the checks below count on.
        for (const char* id : {"a", "b", "c", "d"})
            awaitTask(m_db->insert(entry<PromptEntriesCompanion>(QString::fromLatin1(id), u"u"_s, u"c"_s)));
        const Filter filter = userIdEquals(u"u"_s);
        const QList<OrderingTerm> order{OrderingTerm::asc(u"sort_order"_s), OrderingTerm::asc(u"id"_s)};
        QList<QList<PromptEntryRow>> deliveries;
        auto subscription = m_db->watch<PromptEntriesTable>(
            filter, order, [&](QList<PromptEntryRow> rows) { deliveries.append(rows); });
        QTRY_COMPARE(deliveries.size(), 1);
        QCOMPARE(deliveries.last(), awaitTask(m_db->select<PromptEntriesTable>(filter, order)));

        // Makes one update and waits for its delivery before going on, so that each change has
        // exactly one list and later checks look at the right one.
        const auto change = [&](const QString& id, const PromptEntriesCompanion& companion) {
            const qsizetype before = deliveries.size();
            QCOMPARE(awaitTask(m_db->update(idEquals(id), companion)), 1);
            QTRY_COMPARE(deliveries.size(), before + 1);
        };
        const auto title = [](const QString& text) {
            PromptEntriesCompanion c;
            c.title = text;
            return c;
        };
        // Starting from "Title b", the steps make the text longer, then a prefix of itself, then
        // swap one accented letter at equal length. The fifth text consists of the two characters
        // that the UTF-8 bytes of the sixth form when read as Latin-1, so mixing up encodings
        // would take them for equal. An empty text and the first title end the series.
        const QStringList titles{
            u"Title bb"_s, u"Title"_s, u"Caf\u00e9 \u2713"_s, u"Caf\u00e8 \u2713"_s, u"\u00c3\u00a9"_s,
            u"\u00e9"_s,   u""_s,      u"Title b"_s};
        for (const QString& text : titles) {
            change(u"b"_s, title(text));
            QCOMPARE(deliveries.last(), awaitTask(m_db->select<PromptEntriesTable>(filter, order)));
            QCOMPARE(deliveries.last().at(1).title, text);
        }

        PromptEntriesCompanion modifiedBy;
        modifiedBy.lastModifiedBy = u"someone"_s;
        change(u"c"_s, modifiedBy);
        QCOMPARE(deliveries.last().at(2).lastModifiedBy, std::optional<QString>(u"someone"_s));
        modifiedBy.lastModifiedBy = u"someone else"_s;
        change(u"c"_s, modifiedBy);
        QCOMPARE(deliveries.last().at(2).lastModifiedBy, std::optional<QString>(u"someone else"_s));
        // Supplies NULL explicitly; an unset field would leave the previous writer in place.
        modifiedBy.lastModifiedBy = Value<QString>::null();
        change(u"c"_s, modifiedBy);
        QCOMPARE(deliveries.last().at(2).lastModifiedBy, std::nullopt);
        QCOMPARE(deliveries.last(), awaitTask(m_db->select<PromptEntriesTable>(filter, order)));

        // Moving a row to the end shifts every row after it.
        PromptEntriesCompanion move;
        move.sortOrder = 5.0;
        // With 5.0 against 1.0 for the others, the order becomes b, c, d, a.
        change(u"a"_s, move);
        QCOMPARE(deliveries.last().first().id, u"b"_s);
        QCOMPARE(deliveries.last().last().id, u"a"_s);
        QCOMPARE(deliveries.last(), awaitTask(m_db->select<PromptEntriesTable>(filter, order)));

        // A row removed and one added with the removed row's id.
        qsizetype before = deliveries.size();
        // Leaves b, d, a, so the rows after the gap move up by one position.
        QCOMPARE(awaitTask(m_db->deleteWhere<PromptEntriesTable>(idEquals(u"c"_s))), 1);
        QTRY_COMPARE(deliveries.size(), before + 1);
        QCOMPARE(deliveries.last().size(), 3);
        QCOMPARE(deliveries.last(), awaitTask(m_db->select<PromptEntriesTable>(filter, order)));
        before = deliveries.size();
        // Same id, but another category and title, so strings remembered for the old row must not
        // be reused just because the id matches.
        auto again = entry<PromptEntriesCompanion>(u"c"_s, u"u"_s, u"other"_s);
        again.title = u"Another c"_s;
        awaitTask(m_db->insert(again));
        QTRY_COMPARE(deliveries.size(), before + 1);
        QCOMPARE(deliveries.last().size(), 4);
        QCOMPARE(deliveries.last(), awaitTask(m_db->select<PromptEntriesTable>(filter, order)));

        // Lists delivered earlier keep what they held.
        QCOMPARE(deliveries.first().at(1).title, u"Title b"_s);
        // The list delivered first still shows the old "c" with its old category, although the row
        // has since been deleted and inserted anew with the category "other".
        QCOMPARE(deliveries.first().at(2).id, u"c"_s);
        QCOMPARE(deliveries.first().at(2).categoryId, u"c"_s);
    }

    void watchReportsRowsThatDoNotMap() {
        std::exception_ptr error;
        int deliveries = 0;
        // Written as raw SQL because the column is plain text to SQLite and accepts any value,
        // while a companion would only produce a proper time.
        awaitTask(m_sync->execute(
            u"INSERT INTO prompt_categories_local (id, user_id, origin_id, name, color, icon, created_at, "
            u"updated_at, sort_order) "
            u"VALUES ('bad', 'u', 'o', 'n', 0, 0, 'not a time', '2024-03-01T08:15:30Z', 0)"_s));
        auto subscription = m_db->watch<PromptCategoriesLocalTable>(
            Filter(), {}, [&](QList<PromptCategoryLocal>) { ++deliveries; },
            [&](std::exception_ptr e) { error = e; });
        // The failure arrives through the second callback, from the event loop, and not as an
        // exception from watch itself.
        QTRY_VERIFY(error);
        QVERIFY_THROWS_EXCEPTION(RowMappingError, std::rethrow_exception(error));
        // One unreadable row withholds the whole list; no partial list is delivered.
        QCOMPARE(deliveries, 0);
    }

    // A batch queues the rows it inserts by statement instead of through the insert
    // trigger; the queue (and the rows marked for the next apply) must come out exactly
    // as the trigger writes them, in order, skipped rows left out.
    void batchInsertsQueueRowsAsTheTriggerDoes() {
        awaitTask(m_db->insert(entry<PromptEntriesCompanion>(u"exists"_s, u"u"_s, u"c"_s)));
        // The insert above has left its own traces in both tables. They are cleared so that the
        // two runs compared below start from the same empty state.
        awaitTask(m_sync->execute(u"DELETE FROM ps_crud"_s));
        awaitTask(m_sync->execute(u"DELETE FROM ps_updated_rows"_s));
        QList<PromptEntriesCompanion> rows;
        for (int i = 0; i < 9; ++i) {
            auto row = entry<PromptEntriesCompanion>(u"r%1"_s.arg(i), u"u"_s, u"c"_s);
            // Accents, an emoji outside the basic plane and quotation marks, because the queue
            // stores a row as text and both ways of writing it must escape and encode these alike.
            row.title = u"Caf\u00e9 \U0001F600 \"quoted\" %1"_s.arg(i);
            row.sortOrder = i * 0.25;
            // Present (as a value or NULL) in every row, so the inserts join.
            row.lastModifiedBy = i % 2 ? Value<QString>(u"someone"_s) : Value<QString>::null();
            rows.append(row);
        }
        auto existing = entry<PromptEntriesCompanion>(u"exists"_s, u"u"_s, u"c"_s);
        existing.lastModifiedBy = Value<QString>::null();
        // The list is now r0 to r3, "exists", then r4 to r8, so the skipped row sits between rows
        // that are inserted.
        rows.insert(4, existing);
        // An id met before in the same statement is skipped too.
        auto again = rows.at(2);
        again.title = u"Second r2"_s;
        // A second r2 with another title goes in after "exists", giving 11 rows of which 9 are
        // new.
        rows.insert(5, again);
        PromptEntriesCompanion rename;
        rename.title = u"Renamed"_s;
        // Turns the queue into comparable text: first the entries in queue order with their
        // transaction id, then the rows marked as updated. The ids of the entries themselves are
        // left out, as they may differ between the runs.
        const auto queue = [this] {
            QStringList entries;
            for (const auto& row :
                 awaitTask(m_sync->getAll(u"SELECT tx_id, data FROM ps_crud ORDER BY id"_s)).rows)
                entries.append(row.at(0).toString() + u' ' + row.at(1).toString());
            for (const auto& row :
                 awaitTask(m_sync->getAll(u"SELECT row_type, row_id FROM ps_updated_rows ORDER BY row_id"_s))
                     .rows)
                entries.append(row.at(0).toString() + u' ' + row.at(1).toString());
            return entries;
        };

        const auto triggers = [this] {
            return awaitTask(
                       m_sync->getAll(
                           u"SELECT name, sql FROM sqlite_master WHERE type = 'trigger' ORDER BY name"_s))
                .rows;
        };
        // Name and SQL of each trigger, so a trigger restored with a different definition would be
        // noticed as well.
        const auto triggersBefore = triggers();
        awaitTask(m_db->batch([&](Batch& batch) {
            for (const auto& row : rows)
                batch.insert(row, InsertMode::InsertOrIgnore);
            batch.update(idEquals(u"r2"_s), rename);
        }));
        const QStringList byStatement = queue();
        // The insert trigger, dropped for the batch, is back as it was.
        QCOMPARE(triggers(), triggersBefore);
        // Removes the nine inserted rows but leaves "exists", which restores the starting point
        // for the second run.
        awaitTask(m_db->deleteWhere<PromptEntriesTable>(Filter::inList(
            u"id"_s, {u"r0"_s, u"r1"_s, u"r2"_s, u"r3"_s, u"r4"_s, u"r5"_s, u"r6"_s, u"r7"_s, u"r8"_s})));
        awaitTask(m_sync->execute(u"DELETE FROM ps_crud"_s));
        awaitTask(m_sync->execute(u"DELETE FROM ps_updated_rows"_s));
        // The batch and the delete used one transaction id each. Moving the counter back by two
        // gives the second run the same id as the batch; otherwise the tx_id values in the two
        // lists would differ.
        awaitTask(m_sync->execute(u"UPDATE ps_tx SET next_tx = next_tx - 2"_s));

        // One statement per row: the triggers queue them.
        awaitTask(m_db->transaction([&](DatabaseSession& tx) -> QCoro::Task<> {
            // The same rows in the same order and mode, inside one transaction as in the batch, so
            // that only the way of queueing differs.
            for (const auto& row : rows)
                co_await tx.insert(row, InsertMode::InsertOrIgnore);
            co_await tx.update(idEquals(u"r2"_s), rename);
        }));
        const QStringList byTrigger = queue();
        // Nine inserts, one update and nine marked rows. r2 is marked once although it is both
        // inserted and updated. The count guards against two lists that agree only because both
        // are empty.
        QCOMPARE(byStatement.size(), 9 + 1 + 9);
        QCOMPARE(byStatement, byTrigger);
    }

    void syncedWritesAreQueuedLocalOnesAreNot() {
        awaitTask(m_db->insert(category(u"s"_s, u"u"_s, 0)));
        PromptCategoriesCompanion rename;
        rename.name = u"New"_s;
        awaitTask(m_db->update(idEquals(u"s"_s), rename));
        // The values are the same kind of category, but the companion type selects the local
        // table, which is not synced.
        awaitTask(m_db->insert(
            PromptCategoriesLocalCompanion(category(u"l"_s, u"u"_s, 0).copyWithTimes(nowUtc(), nowUtc()))));
        const auto transaction = awaitTask(m_sync->nextCrudTransaction());
        QVERIFY(transaction);
        // The insert and the update ran as separate transactions, so the first one holds a single
        // entry.
        QCOMPARE(transaction->crud.size(), 1);
        QCOMPARE(transaction->crud[0].op, CrudEntry::Op::Put);
        QCOMPARE(transaction->crud[0].opData->value(u"sort_order"_s).toDouble(), 0.0);
        // A new row is queued with its unset columns as well, while the update below carries only
        // the name.
        QVERIFY(transaction->crud[0].opData->contains(u"deleted_at"_s));
        awaitTask(m_sync->completeCrudTransaction(*transaction));
        const auto patch = awaitTask(m_sync->nextCrudTransaction());
        QCOMPARE(patch->crud[0].opData, (QVariantMap{{u"name"_s, u"New"_s}}));
        awaitTask(m_sync->completeCrudTransaction(*patch));
        // After both synced writes are completed nothing is left, so the local insert was not
        // queued.
        QVERIFY(!awaitTask(m_sync->nextCrudTransaction()));
    }

    void importRowsReplaceAUsersData() {
        // Belongs to the user whose data is replaced, so it has to be gone afterwards.
        awaitTask(m_db->insert(entry<PromptEntriesLocalCompanion>(u"old"_s, u"device"_s, u"c0"_s)));
        PromptCategoriesLocalCompanion imported;
        // Assigns through the shared base of field values, which copies a synced category into the
        // local companion without naming each field.
        static_cast<CategoryFields<CompanionField>&>(imported) = category(u"c1"_s, u"device"_s, 0);
        const QList<PromptCategoriesLocalCompanion> categories{imported};
        const QList<PromptEntriesLocalCompanion> prompts{
            entry<PromptEntriesLocalCompanion>(u"p1"_s, u"device"_s, u"c1"_s),
            entry<PromptEntriesLocalCompanion>(u"p2"_s, u"device"_s, u"c1"_s)};
        awaitTask(m_db->transaction([&](DatabaseSession& tx) -> QCoro::Task<> {
            // Deleting and inserting happen in one transaction, so a failing import would leave
            // the user's earlier rows in place. The deletes come first, or they would remove the
            // imported rows too.
            co_await tx.deleteWhere<PromptEntriesLocalTable>(userIdEquals(u"device"_s));
            co_await tx.deleteWhere<PromptCategoriesLocalTable>(userIdEquals(u"device"_s));
            co_await tx.batch(importRows(categories, prompts));
        }));
        QCOMPARE(rows<PromptCategoriesLocalTable>().size(), 1);
        const auto stored = rows<PromptEntriesLocalTable>();
        // Just the two imported prompts; "old" would have made it three.
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored[0].id, u"p1"_s);
        // These tables are local, so neither the deletes nor the inserts are queued for upload.
        QCOMPARE(awaitTask(m_sync->uploadQueueStats()).count, 0);
    }
};

// Creates a QCoreApplication, whose event loop the awaited tasks and watch deliveries need,
// without requiring a display. The moc file is included after it because the Q_OBJECT class is
// defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestAppDatabase)
#include "tst_appdatabase.moc"
