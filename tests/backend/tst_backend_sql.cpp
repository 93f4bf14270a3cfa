// SPDX-License-Identifier: MIT
// The backend's SQL on a real PostgreSQL: the guarded write rule of the four
// procedures, per-user row security, delete_user_data, the upload transaction that
// applies all of its steps or none, and the schema version with the migrations that
// run once per database.
#include "sync/service/BackendCapabilities.h"
#include "tests/backend/PostgresFixture.h"

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace lw;
using namespace lw::devbackend;

namespace {

// A full category row whose origin id equals its id. The colour is larger than a signed 32-bit
// integer can hold, hence the LL suffix and the need for a wider column. `updatedAt` is the stamp
// that the guarded procedures compare.
QJsonObject categoryRow(const QString& id, const QString& userId, const QString& name,
                        const QString& updatedAt) {
    return {{"id", id},
            {"user_id", userId},
            {"origin_id", id},
            {"name", name},
            {"color", 4278228903LL},
            {"icon", 57344},
            {"created_at", "2024-05-01T10:00:00.000Z"},
            {"updated_at", updatedAt},
            {"deleted_at", QJsonValue::Null},
            {"sort_order", 1.5},
            {"last_modified_by", "device-1"}};
}

// No test creates a category "c", so these rows also rely on a prompt being accepted before its
// category exists. The prompt text is what columnsKeepTheirLatestWrite expects wherever no prompt
// change got through.
QJsonObject promptRow(const QString& id, const QString& userId, const QString& title,
                      const QString& updatedAt) {
    return {{"id", id},
            {"user_id", userId},
            {"origin_id", id},
            {"category_id", "c"},
            {"title", title},
            {"prompt", "Summarise {{text}}"},
            {"created_at", "2024-05-01T10:00:00.000Z"},
            {"updated_at", updatedAt},
            {"deleted_at", QJsonValue::Null},
            {"sort_order", 2.0},
            {"last_modified_by", "device-1"}};
}

// The procedures take one jsonb parameter, so the rows travel as a single compact JSON array.
QString json(const QJsonArray& rows) {
    return QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact));
}

} // namespace

class TestBackendSql : public QObject {
    Q_OBJECT

    test::PostgresFixture pg;
    // Both users and the one database serve the whole class. Rows stay from one test to the next,
    // so tests use fresh ids or delete their own fixed ids first, and a deletion of a user's data
    // still counts in later tests.
    QString userA;
    QString userB;

    // Runs a procedure as the given user and returns the number of rows it reports as written. The
    // function name is put into the text because SQL cannot bind an identifier; the rows are bound
    // as $1, which `arg` leaves alone as it replaces only %1.
    int call(const QString& user, const QString& function, const QJsonArray& rows) {
        return pg.db->asRequest(test::PostgresFixture::claimsOf(user), [&](PgConnection& c) {
            return c.exec(QStringLiteral("SELECT public.%1($1::jsonb)").arg(function), {json(rows)})
                .text()
                .toInt();
        });
    }

    // Reads over the fixture's own connection and not as a request, so the row is found whoever
    // owns it. A missing row gives an empty string, which other tests use as the sign of a deleted
    // row.
    QString stored(const QString& table, const QString& column, const QString& id) {
        return pg.db->connection()
            .exec(QStringLiteral("SELECT %1::text FROM public.%2 WHERE id = $1").arg(column, table), {id})
            .text();
    }

    // Returns the SQLSTATE with which PostgreSQL refused the body. "accepted" can never equal a
    // five-character state, so a call that wrongly succeeds shows up in the comparison. Exceptions
    // other than PgError pass through and fail the test.
    QString expectRefused(const std::function<void()>& body) {
        try {
            body();
        } catch (const PgError& error) {
            return error.sqlState;
        }
        return QStringLiteral("accepted");
    }

  private Q_SLOTS:
    void initTestCase() {
        QVERIFY(pg.dir.isValid());
        // When the server cannot start, the macro returns from this function, so no user is added
        // to a database that is not there.
        LW_START_FIXTURE(pg);
        userA = pg.addUser(QStringLiteral("a@example.test"));
        userB = pg.addUser(QStringLiteral("b@example.test"));
    }
    // Also runs after a failed start; `stop` copes with a cluster or database that was never
    // created.
    void cleanupTestCase() { pg.stop(); }

    // Builds 20 cases: two tables, two kinds of procedure and five stamps around the stored
    // 08:00:00. The names are put together from the parts, for example "patch" and
    // "prompt_entries" give patch_prompt_entries_guarded.
    void guardedWrites_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("incoming");
        QTest::addColumn<int>("written");
        QTest::addColumn<QString>("value");
        const QString stamp = QStringLiteral("2024-05-02T08:00:00.000Z");
        for (const QString& table : {QStringLiteral("prompt_categories"), QStringLiteral("prompt_entries")}) {
            const QString column = table == QLatin1String("prompt_categories") ? QStringLiteral("name")
                                                                               : QStringLiteral("title");
            for (const QString& kind : {QStringLiteral("upsert"), QStringLiteral("patch")}) {
                const QString procedure = kind + QLatin1Char('_') + table + QStringLiteral("_guarded");
                const QByteArray tag = (table + QLatin1Char(' ') + kind).toUtf8();
                QTest::newRow(tag + " older loses")
                    << table << procedure << column << "2024-05-02T07:59:59.999Z" << 0 << "stored";
                QTest::newRow(tag + " equal loses") << table << procedure << column << stamp << 0 << "stored";
                // 10:00 at +02:00 is the same instant as 08:00 UTC, so it must lose as equal.
                // Comparing the stamps as text would let it win.
                QTest::newRow(tag + " equal in another zone loses")
                    << table << procedure << column << "2024-05-02T10:00:00+02:00" << 0 << "stored";
                // One microsecond is lost when stamps are cut to milliseconds. The two would then
                // be equal and the write refused, so this case holds the comparison to
                // PostgreSQL's full precision.
                QTest::newRow(tag + " newer by a microsecond wins")
                    << table << procedure << column << "2024-05-02T08:00:00.000001Z" << 1 << "incoming";
                QTest::newRow(tag + " newer wins")
                    << table << procedure << column << "2024-05-03T08:00:00.000Z" << 1 << "incoming";
            }
        }
    }
    // Stores a row at 08:00, sends the change with the incoming stamp and checks both the reported
    // count and the stored value. Checking both catches a procedure that reports 0 but writes, or
    // the reverse.
    void guardedWrites() {
        QFETCH(QString, table);
        QFETCH(QString, procedure);
        QFETCH(QString, column);
        QFETCH(QString, incoming);
        QFETCH(int, written);
        QFETCH(QString, value);
        const bool categories = table == QLatin1String("prompt_categories");
        // A new id for each case, because a row left by an earlier case could already carry a
        // newer stamp and make the first upsert return 0.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString stamp = QStringLiteral("2024-05-02T08:00:00.000Z");
        const QString upsert = QStringLiteral("upsert_%1_guarded").arg(table);
        const QJsonObject first =
            categories ? categoryRow(id, userA, "stored", stamp) : promptRow(id, userA, "stored", stamp);
        QCOMPARE(call(userA, upsert, {first}), 1); // a new row is always written

        // A patch carries only the id, the changed column and the stamp, while an upsert carries
        // the full row. Both name the new value "incoming", so one comparison serves both.
        QJsonObject change;
        if (procedure.startsWith(QLatin1String("patch")))
            change = {{"id", id}, {column, "incoming"}, {"updated_at", incoming}};
        else
            change = categories ? categoryRow(id, userA, "incoming", incoming)
                                : promptRow(id, userA, "incoming", incoming);
        QCOMPARE(call(userA, procedure, {change}), written);
        QCOMPARE(stored(table, column, id), value);
        // A patch leaves the columns it does not name alone.
        QCOMPARE(stored(table, QStringLiteral("last_modified_by"), id), QStringLiteral("device-1"));
    }

    // The count is of writes, not of distinct rows: "early" at 08:00 adds 1, "late" at 09:00 adds
    // 1 and "middle" at 08:30 adds 0, which makes 2 for a single stored row.
    void duplicateIdsInOneCallKeepTheLatest() {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QJsonArray rows{categoryRow(id, userA, "early", "2024-05-01T08:00:00Z"),
                              categoryRow(id, userA, "late", "2024-05-01T09:00:00Z"),
                              categoryRow(id, userA, "middle", "2024-05-01T08:30:00Z")};
        // The rows apply in turn: "early" creates the row, "late" overwrites it and the
        // older "middle" loses.
        QCOMPARE(call(userA, QStringLiteral("upsert_prompt_categories_guarded"), rows), 2);
        QCOMPARE(stored(QStringLiteral("prompt_categories"), QStringLiteral("name"), id),
                 QStringLiteral("late"));
    }

    // Changes of one prompt from several devices, applied in the order they reach the
    // backend (not the order they were made): each column ends with its latest write,
    // whatever other columns others changed; a permanent deletion wins against the
    // changes made before it and loses against those made after it. "title@3" is a
    // patch of the title stamped at minute 3, "delete@2" a deletion at minute 2.
    void columnsKeepTheirLatestWrite_data() {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("expected"); // title|prompt, or "gone"
        QTest::newRow("older change of another column")
            << QStringList{"title@3", "prompt@2"} << "title@3|prompt@2";
        QTest::newRow("older change of the same column")
            << QStringList{"title@3", "title@2"} << "title@3|Summarise {{text}}";
        QTest::newRow("newer change of the same column")
            << QStringList{"title@2", "title@3"} << "title@3|Summarise {{text}}";
        // The later stamp belongs to sort_order alone. With one stamp for the whole row, the
        // prompt change of minute 2 would lose against minute 3.
        QTest::newRow("reorder, then an older text edit")
            << QStringList{"sort_order@3", "prompt@2"} << "stored|prompt@2";
        // The change at minute 4 is newer than the deletion at minute 3, so the row comes back,
        // and with it the prompt written at minute 2 before the deletion.
        QTest::newRow("edit after the deletion")
            << QStringList{"prompt@2", "delete@3", "title@4"} << "title@4|prompt@2";
        QTest::newRow("edit before the deletion") << QStringList{"delete@3", "title@2"} << "gone";
        // The deletion arrives last but is stamped minute 2, before the title's minute 3, so the
        // row stays.
        QTest::newRow("deletion before an edit")
            << QStringList{"title@3", "delete@2"} << "title@3|Summarise {{text}}";
        // The title of minute 4 brings the row back, but the prompt change of minute 2 is older
        // than the deletion at minute 3. It must stay refused even though the row exists again, so
        // the prompt keeps its first text.
        QTest::newRow("edit after, then one before the deletion")
            << QStringList{"delete@3", "title@4", "prompt@2"} << "title@4|Summarise {{text}}";
        // The second deletion finds no row, yet its stamp must still count: measured against
        // minute 2 alone, the title of minute 3 would bring the row back.
        QTest::newRow("two deletions, an edit between")
            << QStringList{"delete@2", "delete@4", "title@3"} << "gone";
    }
    // Stores a row stamped 10:01, sends each change as an upload transaction of its own and
    // compares what is left. Because the changes are separate requests, their order here is the
    // order of arrival.
    void columnsKeepTheirLatestWrite() {
        QFETCH(QStringList, changes);
        QFETCH(QString, expected);
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QCOMPARE(call(userA, "upsert_prompt_entries_guarded",
                      {promptRow(id, userA, "stored", "2024-05-01T10:01:00.000Z")}),
                 1);
        for (const QString& change : changes) {
            const QString column = change.section('@', 0, 0);
            // The minute is put after a fixed 0, so "title@3" becomes 10:03:00. Changes need a
            // single digit of at least 2 to be newer than the row's first stamp at 10:01.
            const QString stamp = QStringLiteral("2024-05-01T10:0%1:00.000Z").arg(change.section('@', 1));
            QJsonObject step;
            if (column == "delete") {
                step = {{"kind", "guarded_delete"},
                        {"table", "prompt_entries"},
                        {"rows", QJsonArray{QJsonObject{{"id", id}, {"deleted_at", stamp}}}}};
            } else {
                // The change's own text is the value written, so a result such as
                // "title@3|prompt@2" shows which change reached each column. sort_order is numeric
                // and takes a number instead.
                const QJsonValue value = column == "sort_order" ? QJsonValue(7.5) : QJsonValue(change);
                step = {
                    {"kind", "guarded_patch"},
                    {"table", "prompt_entries"},
                    {"rows", QJsonArray{QJsonObject{{"id", id}, {column, value}, {"updated_at", stamp}}}}};
            }
            pg.db->asRequest(test::PostgresFixture::claimsOf(userA), [&](PgConnection& c) {
                return c
                    .exec(QStringLiteral("SELECT public.apply_upload_transaction($1::jsonb)::text"),
                          {json({step})})
                    .text();
            });
        }
        // An empty title can only mean a missing row here, as no case writes an empty one.
        const QString title = stored("prompt_entries", "title", id);
        QCOMPARE(title.isEmpty() ? QStringLiteral("gone")
                                 : title + '|' + stored("prompt_entries", "prompt", id),
                 expected);
    }

    // The stamp lies far ahead, so it is not the guard that stops the write: a patch has no row to
    // change and must not create one.
    void patchOfAMissingRowWritesNothing() {
        QCOMPARE(call(userA, QStringLiteral("patch_prompt_entries_guarded"),
                      {QJsonObject{{"id", "nope"}, {"title", "x"}, {"updated_at", "2030-01-01T00:00:00Z"}}}),
                 0);
        QCOMPARE(
            pg.db->connection().exec("SELECT count(*) FROM public.prompt_entries WHERE id = 'nope'").text(),
            QStringLiteral("0"));
    }

    void badRowsAreDataErrors() {
        // The argument must be an array of rows. A JSON object is refused with 22023, invalid
        // parameter value, and not treated as an empty list.
        QCOMPARE(expectRefused([&] {
                     pg.db->asRequest(test::PostgresFixture::claimsOf(userA), [&](PgConnection& c) {
                         c.exec("SELECT public.upsert_prompt_entries_guarded('{}'::jsonb)");
                     });
                 }),
                 QStringLiteral("22023"));
        // Only the class is compared: 22 covers all data exceptions, and which of them a bad
        // timestamp raises is left open.
        QCOMPARE(expectRefused([&] {
                     call(userA, QStringLiteral("upsert_prompt_entries_guarded"),
                          {promptRow("bad-time", userA, "t", "not a time")});
                 }).left(2),
                 QStringLiteral("22"));
    }

    // The order of the steps matters. A's row is written first and must survive all of B's
    // attempts, and B's deletion of its own data comes before B writes the row it then tries to
    // give away.
    void rowSecurityKeepsUsersApart() {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QCOMPARE(call(userA, QStringLiteral("upsert_prompt_entries_guarded"),
                      {promptRow(id, userA, "A-row", "2024-05-01T10:00:00Z")}),
                 1);
        const QJsonObject asB = test::PostgresFixture::claimsOf(userB);

        // Reading: B sees none of A's rows, not even by id.
        QCOMPARE(
            pg.db->asRequest(
                asB,
                [&](PgConnection& c) {
                    return c.exec("SELECT count(*) FROM public.prompt_entries WHERE id = $1", {id}).text();
                }),
            QStringLiteral("0"));
        // Writing A's row through the guarded upsert, as B's row or with A's user id forged.
        QCOMPARE(expectRefused([&] {
                     // The stamp of 2030 would win against A's row of 2024, so a refusal must come
                     // from row security and not from the guard. 42501 is PostgreSQL's state for
                     // insufficient privilege.
                     call(userB, "upsert_prompt_entries_guarded",
                          {promptRow(id, userB, "B-row", "2030-01-01T00:00:00Z")});
                 }),
                 QStringLiteral("42501"));
        QCOMPARE(expectRefused([&] {
                     call(userB, "upsert_prompt_entries_guarded",
                          {promptRow(id, userA, "B-row", "2030-01-01T00:00:00Z")});
                 }),
                 QStringLiteral("42501"));
        // A new row carrying A's id as its owner.
        QCOMPARE(expectRefused([&] {
                     call(userB, "upsert_prompt_categories_guarded",
                          {categoryRow("forged-new", userA, "B-row", "2030-01-01T00:00:00Z")});
                 }),
                 QStringLiteral("42501"));
        // Patches, updates and deletes of A's rows match nothing for B.
        QCOMPARE(call(userB, "patch_prompt_entries_guarded",
                      {QJsonObject{{"id", id}, {"title", "B-row"}, {"updated_at", "2030-01-01T00:00:00Z"}}}),
                 0);
        // Plain statements go past the procedures and meet row security directly. Rows that B
        // cannot see are filtered out, so these end with 0 affected rows and no error.
        pg.db->asRequest(asB, [&](PgConnection& c) {
            QCOMPARE(
                c.exec("UPDATE public.prompt_entries SET title = 'B-row' WHERE id = $1", {id}).affectedRows,
                0);
            QCOMPARE(c.exec("DELETE FROM public.prompt_entries WHERE id = $1", {id}).affectedRows, 0);
            // Must leave A's row alone. It also sets the time that B's later rows have to be newer
            // than, here and in uploadTransactionIsAllOrNone.
            c.exec("SELECT public.delete_user_data()");
        });
        // B moving its own row to A is refused too. (B has just deleted its data: its
        // row is written after that.)
        const QString own = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // One second ahead keeps the stamp after the deletion even though the text is cut to
        // milliseconds.
        QCOMPARE(call(userB, "upsert_prompt_entries_guarded",
                      {promptRow(own, userB, "B-row",
                                 QDateTime::currentDateTimeUtc().addSecs(1).toString(Qt::ISODateWithMs))}),
                 1);
        // Stamped 3 seconds ahead, so it is newer than the row's 1 second. With an older stamp the
        // guard would skip the patch quietly and the change of owner would never be tried.
        QCOMPARE(expectRefused([&] {
                     call(userB, "patch_prompt_entries_guarded",
                          {QJsonObject{{"id", own},
                                       {"user_id", userA},
                                       {"updated_at", QDateTime::currentDateTimeUtc().addSecs(3).toString(
                                                          Qt::ISODateWithMs)}}});
                 }),
                 QStringLiteral("42501"));
        // Read past row security: A's title and the owner of B's row are unchanged after all the
        // refused calls.
        QCOMPARE(stored("prompt_entries", "title", id), QStringLiteral("A-row"));
        QCOMPARE(stored("prompt_entries", "user_id", own), userB);
    }

    // Empty claims stand for a caller who is not signed in. Such a caller is refused outright with
    // 42501, unlike a signed-in user, who gets an empty result for the rows of others.
    void anonymousGetsNothing() {
        QCOMPARE(expectRefused([&] {
                     pg.db->asRequest(QJsonObject{}, [&](PgConnection& c) {
                         c.exec("SELECT * FROM public.prompt_categories");
                     });
                 }),
                 QStringLiteral("42501"));
        QCOMPARE(expectRefused([&] {
                     pg.db->asRequest(QJsonObject{},
                                      [&](PgConnection& c) { c.exec("SELECT public.delete_user_data()"); });
                 }),
                 QStringLiteral("42501"));
    }

    void deleteUserDataRemovesOnlyTheCallersRows() {
        // A user of its own, so the deletion leaves the rows and later writes of A and B out of
        // it.
        const QString userC = pg.addUser(QStringLiteral("c@example.test"));
        QCOMPARE(call(userC, "upsert_prompt_categories_guarded",
                      {categoryRow("c-cat", userC, "n", "2024-05-01T10:00:00Z")}),
                 1);
        QCOMPARE(call(userC, "upsert_prompt_entries_guarded",
                      {promptRow("c-prompt", userC, "t", "2024-05-01T10:00:00Z")}),
                 1);
        // Counts the rows of all other users before the deletion. The same number afterwards shows
        // that nothing beyond this user's rows went.
        const QString before =
            pg.db->connection()
                .exec("SELECT count(*) FROM public.prompt_entries WHERE user_id <> $1::uuid", {userC})
                .text();
        pg.db->asRequest(test::PostgresFixture::claimsOf(userC),
                         [&](PgConnection& c) { c.exec("SELECT public.delete_user_data()"); });
        QCOMPARE(pg.db->connection()
                     .exec("SELECT count(*) FROM public.prompt_entries WHERE user_id = $1::uuid", {userC})
                     .text(),
                 QStringLiteral("0"));
        QCOMPARE(pg.db->connection()
                     .exec("SELECT count(*) FROM public.prompt_categories WHERE user_id = $1::uuid", {userC})
                     .text(),
                 QStringLiteral("0"));
        QCOMPARE(pg.db->connection()
                     .exec("SELECT count(*) FROM public.prompt_entries WHERE user_id <> $1::uuid", {userC})
                     .text(),
                 before);
    }

    void migrationsLoadTwice() {
        // Starting the dev backend again on the same directory runs none of them again.
        const QString before = pg.db->connection()
                                   .exec(QStringLiteral("SELECT count(*) FROM devbackend.applied_migrations"))
                                   .text();
        pg.db->load(QStringLiteral(LW_BACKEND_MIGRATIONS_DIR));
        QCOMPARE(pg.db->connection()
                     .exec(QStringLiteral("SELECT count(*) FROM devbackend.applied_migrations"))
                     .text(),
                 before);
        // Compared with the number of SQL files too, since an unchanged count alone would also
        // hold if a migration had never been recorded.
        QCOMPARE(before.toInt(),
                 QDir(QStringLiteral(LW_BACKEND_MIGRATIONS_DIR)).entryList({QStringLiteral("*.sql")}).size());
    }

    // Every migration raises the schema version to its own number, and the app's uploads
    // are written for that version; anyone may ask it, signed in or not.
    void schemaVersionIsTheLastMigrationsNumber() {
        // Sorted by name, so the last file has the highest number as long as the numbers keep
        // their leading zeros, as in 0005 and 0006.
        const QStringList files = QDir(QStringLiteral(LW_BACKEND_MIGRATIONS_DIR))
                                      .entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
        const int last = BackendDatabase::migrationNumber(files.last()).value_or(0);
        for (const QJsonObject& claims : {QJsonObject(), test::PostgresFixture::claimsOf(userA)}) {
            const QString version = pg.db->asRequest(claims, [](PgConnection& c) {
                return c.exec(QStringLiteral("SELECT public.lw_schema_version()")).text();
            });
            QCOMPARE(version.toInt(), last);
        }
        // Ties the app to the SQL: adding a migration fails here until `currentVersion` is raised
        // with it.
        QCOMPARE(BackendCapabilities::currentVersion, last);
    }

    // A database that a newer version migrated is refused by an older one (or by one told
    // to stop earlier) before any of its files run again, whether the database keeps the
    // names of its migrations or was migrated before it did.
    void databaseMigratedByANewerVersionIsRefused_data() {
        QTest::addColumn<bool>("withNames");
        QTest::newRow("names kept") << true;
        QTest::newRow("before the names were kept") << false;
    }
    void databaseMigratedByANewerVersionIsRefused() {
        QFETCH(bool, withNames);
        // A cluster of its own, because the test empties the list of applied migrations, which the
        // shared database still needs.
        test::PostgresFixture newer;
        LW_START_FIXTURE(newer);
        // Without the names, the schema version is what remains to show that the database is
        // newer, and the message must then give that version.
        if (!withNames)
            newer.db->connection().exec(QStringLiteral("DELETE FROM devbackend.applied_migrations"));
        // A hash of the procedure's source serves as its fingerprint: had an older file replaced
        // the procedure before the refusal, the hash would differ.
        const QString procedure =
            QStringLiteral("SELECT md5(prosrc) FROM pg_proc WHERE proname = 'upsert_prompt_entries_guarded'");
        const QString before = newer.db->connection().exec(procedure).text();
        QString refusal;
        try {
            // The limit of 5 plays the older version, which knows the files up to 0005 while the
            // database already has the later ones.
            newer.db->load(QStringLiteral(LW_BACKEND_MIGRATIONS_DIR), 5);
        } catch (const MigratedByNewerVersion& error) {
            refusal = QString::fromUtf8(error.what());
        }
        QVERIFY2(refusal.contains(QStringLiteral("migrated by a newer version")), qPrintable(refusal));
        // The message must name both sides: the last file that this version would apply, and the
        // newer migration or schema version found in the database.
        QVERIFY2(refusal.contains(QStringLiteral("0005_upload_transaction.sql")), qPrintable(refusal));
        QVERIFY2(refusal.contains(
                     withNames
                         ? QStringLiteral("0006_field_versions.sql")
                         : QStringLiteral("schema version %1").arg(BackendCapabilities::currentVersion)),
                 qPrintable(refusal));
        // The newer procedures are still in place.
        QCOMPARE(newer.db->connection().exec(procedure).text(), before);
        newer.stop();
    }

    // An older backend updated in place: stopped at 0005, then the rest applied over its rows.
    void olderDatabaseTakesTheLaterMigrations() {
        test::PostgresFixture older;
        LW_START_FIXTURE(older, 5);
        // `migrate` works on the same database object, so this reference stays valid across the
        // update, until `stop`.
        PgConnection& c = older.db->connection();
        // Confirms that the start really stopped early. The to_reg functions give NULL for an
        // unknown name where a direct use would raise an error.
        QCOMPARE(c.exec(QStringLiteral("SELECT to_regclass('public.row_versions') IS NULL AND "
                                       "to_regprocedure('public.lw_schema_version()') IS NULL"))
                     .text(),
                 QStringLiteral("t"));
        const QString user = older.addUser(QStringLiteral("older@example.test"));
        // Written through the procedure as it was at 0005, so the row exists before the table
        // row_versions does. The later migrations must cope with such rows.
        older.db->asRequest(test::PostgresFixture::claimsOf(user), [&](PgConnection& r) {
            r.exec(QStringLiteral("SELECT public.upsert_prompt_entries_guarded($1::jsonb)"),
                   {json({promptRow("kept", user, "Kept", "2024-05-01T10:00:00.000Z")})});
        });
        older.migrate();
        QCOMPARE(c.exec(QStringLiteral("SELECT public.lw_schema_version()")).text().toInt(),
                 BackendCapabilities::currentVersion);
        QCOMPARE(c.exec(QStringLiteral("SELECT title FROM public.prompt_entries WHERE id = 'kept'")).text(),
                 QStringLiteral("Kept"));
        older.stop();
    }

    // One step refused (a row of another user, an unknown table or column, a value a
    // column requires) takes every earlier step of the transaction back with it.
    void uploadTransactionIsAllOrNone_data() {
        QTest::addColumn<QJsonObject>("failing");
        QTest::addColumn<QString>("sqlState");
        QTest::newRow("another user's row")
            << QJsonObject{{"kind", "upsert"},
                           {"table", "prompt_entries"},
                           {"rows",
                            QJsonArray{promptRow("tx-b", userB, "Mine now", "2024-05-03T08:00:00.000Z")}}}
            << "42501";
        // pg_authid is a real PostgreSQL catalog, yet the answer must be 42P01, undefined table:
        // the step's table name may not reach beyond the tables meant for uploads.
        QTest::newRow("unknown table")
            << QJsonObject{{"kind", "delete"}, {"table", "pg_authid"}, {"ids", QJsonArray{"x"}}} << "42P01";
        // The key holds SQL text. It must be treated as one column name, which does not exist and
        // gives 42703, undefined column.
        QTest::newRow("unknown column") << QJsonObject{{"kind", "patch"},
                                                       {"table", "prompt_entries"},
                                                       {"id", "tx-a"},
                                                       {"values", QJsonObject{{"title; drop table x", "t"}}}}
                                        << "42703";
        // A null title breaks the column's NOT NULL rule, which PostgreSQL reports as 23502.
        QJsonObject noTitle = promptRow("tx-new", userA, "x", "2024-05-03T08:00:00.000Z");
        noTitle.insert("title", QJsonValue::Null);
        QTest::newRow("required value empty") << QJsonObject{{"kind", "guarded_upsert"},
                                                             {"table", "prompt_entries"},
                                                             {"rows", QJsonArray{noTitle}}}
                                              << "23502";
    }
    void uploadTransactionIsAllOrNone() {
        QFETCH(QJsonObject, failing);
        QFETCH(QString, sqlState);
        // Runs before each case. The rows of the case before would carry the same stamp for tx-a,
        // and the upsert below would then return 0 instead of 1.
        pg.db->connection().exec(
            QStringLiteral("DELETE FROM public.prompt_entries WHERE id IN ('tx-a', 'tx-b', 'tx-new')"));
        QCOMPARE(call(userA, "upsert_prompt_entries_guarded",
                      {promptRow("tx-a", userA, "Kept", "2024-05-01T10:00:00.000Z")}),
                 1);
        // After B's deletion of its data (above).
        QCOMPARE(call(userB, "upsert_prompt_entries_guarded",
                      {promptRow("tx-b", userB, "Theirs",
                                 QDateTime::currentDateTimeUtc().addSecs(1).toString(Qt::ISODateWithMs))}),
                 1);
        // The first step is valid by itself and deletes A's row. Finding tx-a still there at the
        // end proves that the refused second step undid it.
        const QJsonArray steps{
            QJsonObject{{"kind", "delete"}, {"table", "prompt_entries"}, {"ids", QJsonArray{"tx-a"}}},
            failing};
        const QString refused = expectRefused([&] {
            pg.db->asRequest(test::PostgresFixture::claimsOf(userA), [&](PgConnection& c) {
                return c.exec(QStringLiteral("SELECT public.apply_upload_transaction($1::jsonb)"),
                              {json(steps)});
            });
        });
        QCOMPARE(refused, sqlState);
        QCOMPARE(stored("prompt_entries", "title", "tx-a"), QStringLiteral("Kept"));
        QCOMPARE(stored("prompt_entries", "title", "tx-b"), QStringLiteral("Theirs"));
    }

    // Every kind of step, in order, each reporting the rows it wrote.
    void uploadTransactionStepsReportTheirRows() {
        pg.db->connection().exec(QStringLiteral("DELETE FROM public.prompt_entries WHERE id LIKE 'st-%'"));
        // Expected counts: the upsert writes 2 rows; the guarded patch of April loses against May
        // and writes 0; the plain patch carries no stamp and writes 1; the delete finds st-1 but
        // not st-gone and counts 1.
        const QJsonArray steps{
            QJsonObject{{"kind", "upsert"},
                        {"table", "prompt_entries"},
                        {"rows", QJsonArray{promptRow("st-1", userA, "One", "2024-05-01T10:00:00.000Z"),
                                            promptRow("st-2", userA, "Two", "2024-05-01T10:00:00.000Z")}}},
            QJsonObject{
                {"kind", "guarded_patch"},
                {"table", "prompt_entries"},
                {"rows", QJsonArray{QJsonObject{
                             {"id", "st-1"}, {"title", "Old"}, {"updated_at", "2024-04-01T10:00:00.000Z"}}}}},
            QJsonObject{{"kind", "patch"},
                        {"table", "prompt_entries"},
                        {"id", "st-2"},
                        {"values", QJsonObject{{"title", "Patched"}}}},
            QJsonObject{
                {"kind", "delete"}, {"table", "prompt_entries"}, {"ids", QJsonArray{"st-1", "st-gone"}}},
        };
        const QString written =
            pg.db->asRequest(test::PostgresFixture::claimsOf(userA), [&](PgConnection& c) {
                return c
                    .exec(QStringLiteral("SELECT public.apply_upload_transaction($1::jsonb)::text"),
                          {json(steps)})
                    .text();
            });
        // The text is compared as PostgreSQL prints it, including the space after each comma.
        QCOMPARE(written, QStringLiteral("[2, 0, 1, 1]"));
        QCOMPARE(stored("prompt_entries", "title", "st-2"), QStringLiteral("Patched"));
        // An empty result means that the row is gone: the last step deleted what the first one had
        // created.
        QCOMPARE(stored("prompt_entries", "title", "st-1"), QString());
    }
};

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestBackendSql)
#include "tst_backend_sql.moc"
