// SPDX-License-Identifier: MIT
// The one order of writes on a real PostgreSQL: stamps from clocks that run ahead are
// bounded by the server's time (also those stored before the migration), a row or a
// deletion without its time is refused, the deletion of all data keeps older creations
// of offline devices out, and a deletion without a time (older apps) counts as made
// when it arrives.
#include "tests/backend/PostgresFixture.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace lw;
using namespace lw::devbackend;

namespace {

QString jsonText(const QJsonValue& value) {
    return value.isArray()
               ? QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact))
               : QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

// Now on this machine's clock (the server's too, it runs here), shifted.
QString timeFromNow(qint64 seconds) {
    return QDateTime::currentDateTimeUtc().addSecs(seconds).toString(Qt::ISODateWithMs);
}

QJsonObject timedPromptRow(const QString& id, const QString& userId, const QString& title,
                           const QString& updatedAt) {
    QJsonObject row{{"id", id},
                    {"user_id", userId},
                    {"origin_id", id},
                    {"category_id", "c"},
                    {"title", title},
                    {"prompt", "Text of " + id},
                    {"created_at", "2024-05-01T10:00:00.000Z"},
                    {"deleted_at", QJsonValue::Null},
                    {"sort_order", 1.0},
                    {"last_modified_by", "device-1"}};
    if (!updatedAt.isEmpty())
        row.insert("updated_at", updatedAt);
    return row;
}

} // namespace

class TestBackendWriteOrder : public QObject {
    Q_OBJECT

    test::PostgresFixture pg;
    QString user;

    QString apply(const QString& userId, const QJsonArray& steps) {
        return pg.db->asRequest(test::PostgresFixture::claimsOf(userId), [&](PgConnection& c) {
            return c
                .exec(QStringLiteral("SELECT public.apply_upload_transaction($1::jsonb)::text"),
                      {jsonText(steps)})
                .text();
        });
    }
    static QJsonObject step(const QString& kind, const QJsonArray& rows) {
        return {{"kind", kind}, {"table", "prompt_entries"}, {"rows", rows}};
    }
    QString stored(const QString& column, const QString& id) {
        return pg.db->connection()
            .exec(QStringLiteral("SELECT %1::text FROM public.prompt_entries WHERE id = $1").arg(column),
                  {id})
            .text();
    }
    QString refusal(const std::function<void()>& body) {
        try {
            body();
        } catch (const PgError& error) {
            return error.sqlState;
        }
        return QStringLiteral("accepted");
    }
    bool atMostServerTime(const QString& sql) {
        return pg.db->connection()
                   .exec(QStringLiteral("SELECT (%1) <= now() + interval '5 seconds'").arg(sql))
                   .text() == QLatin1String("t");
    }

  private Q_SLOTS:
    void initTestCase() {
        QVERIFY(pg.dir.isValid());
        LW_START_FIXTURE(pg);
        user = pg.addUser(QStringLiteral("order@example.test"));
    }
    void cleanupTestCase() { pg.stop(); }

    // A device 40 minutes ahead wrote first; an edit made a moment later on a device
    // whose clock is right still wins, also over a deletion from the device ahead.
    void stampsAheadOfTheServerCountAsItsTime() {
        QCOMPARE(apply(user,
                       {step("guarded_upsert", {timedPromptRow("ahead", user, "Ahead", timeFromNow(2400))})}),
                 QStringLiteral("[1]"));
        QVERIFY(atMostServerTime(
            QStringLiteral("SELECT updated_at FROM public.prompt_entries WHERE id = 'ahead'")));
        QCOMPARE(apply(user, {step("guarded_patch", {QJsonObject{{"id", "ahead"},
                                                                 {"title", "Later here"},
                                                                 {"updated_at", timeFromNow(2)}}})}),
                 QStringLiteral("[1]"));
        QCOMPARE(stored("title", "ahead"), QStringLiteral("Later here"));

        QCOMPARE(apply(user, {step("guarded_upsert",
                                   {timedPromptRow("ahead-gone", user, "Before", timeFromNow(-60))})}),
                 QStringLiteral("[1]"));
        QCOMPARE(apply(user, {step("guarded_delete",
                                   {QJsonObject{{"id", "ahead-gone"}, {"deleted_at", timeFromNow(2400)}}})}),
                 QStringLiteral("[1]"));
        QVERIFY(atMostServerTime(
            QStringLiteral("SELECT deleted_at FROM public.row_versions WHERE row_id = 'ahead-gone'")));
        QCOMPARE(apply(user, {step("guarded_patch", {QJsonObject{{"id", "ahead-gone"},
                                                                 {"prompt", "Restored and edited"},
                                                                 {"updated_at", timeFromNow(3)}}})}),
                 QStringLiteral("[1]"));
        QCOMPARE(stored("prompt", "ahead-gone"), QStringLiteral("Restored and edited"));
        QCOMPARE(stored("title", "ahead-gone"), QStringLiteral("Before"));
    }

    // Without its time a row cannot be ordered: refused as a missing required value.
    void writesWithoutTheirTimeAreRefused_data() {
        QTest::addColumn<QJsonObject>("failing");
        QTest::newRow("upsert without updated_at")
            << step("guarded_upsert", {timedPromptRow("timeless", user, "No time", QString())});
        QTest::newRow("patch without updated_at")
            << step("guarded_patch", {QJsonObject{{"id", "timeless"}, {"title", "No time"}}});
        QTest::newRow("upsert without id") << step(
            "guarded_upsert", {QJsonObject{{"title", "No id"}, {"updated_at", "2024-05-01T10:00:00Z"}}});
        QTest::newRow("deletion without deleted_at")
            << step("guarded_delete", {QJsonObject{{"id", "timeless"}}});
    }
    void writesWithoutTheirTimeAreRefused() {
        QFETCH(QJsonObject, failing);
        QCOMPARE(refusal([&] { apply(user, {failing}); }), QStringLiteral("23502"));
        // Through the procedures the official clients call too.
        const QString procedure = failing.value("kind").toString() == QLatin1String("guarded_patch")
                                      ? QStringLiteral("patch_prompt_entries_guarded")
                                      : QStringLiteral("upsert_prompt_entries_guarded");
        if (failing.value("kind").toString() != QLatin1String("guarded_delete")) {
            QCOMPARE(refusal([&] {
                         pg.db->asRequest(test::PostgresFixture::claimsOf(user), [&](PgConnection& c) {
                             c.exec(QStringLiteral("SELECT public.%1($1::jsonb)").arg(procedure),
                                    {jsonText(failing.value("rows"))});
                         });
                     }),
                     QStringLiteral("23502"));
        }
    }

    // "Delete all data": a prompt created before it on a device that was offline stays
    // out when that device returns; one created after it arrives.
    void dataDeletionKeepsOlderCreationsOut() {
        const QString other = pg.addUser(QStringLiteral("cleared@example.test"));
        QCOMPARE(apply(other, {step("guarded_upsert",
                                    {timedPromptRow("kept-before", other, "Old", timeFromNow(-60))})}),
                 QStringLiteral("[1]"));
        pg.db->asRequest(test::PostgresFixture::claimsOf(other), [&](PgConnection& c) {
            c.exec(QStringLiteral("SELECT public.delete_user_data()"));
        });
        QCOMPARE(apply(other, {step("guarded_upsert",
                                    {timedPromptRow("offline-new", other, "Before", timeFromNow(-30)),
                                     timedPromptRow("after-new", other, "After", timeFromNow(1))})}),
                 QStringLiteral("[1]"));
        QCOMPARE(stored("title", "offline-new"), QString());
        QCOMPARE(stored("title", "after-new"), QStringLiteral("After"));
        QCOMPARE(stored("title", "kept-before"), QString());
    }

    // An older app's deletion carries no time: it counts as made when it arrives, so an
    // edit made after it on another device brings the row back with its values.
    void timelessDeletionYieldsToALaterEdit() {
        QCOMPARE(apply(user, {step("guarded_upsert",
                                   {timedPromptRow("old-app", user, "Before", timeFromNow(-60))})}),
                 QStringLiteral("[1]"));
        QCOMPARE(apply(user,
                       {QJsonObject{
                           {"kind", "delete"}, {"table", "prompt_entries"}, {"ids", QJsonArray{"old-app"}}}}),
                 QStringLiteral("[1]"));
        QCOMPARE(stored("title", "old-app"), QString());
        // An edit made before the deletion arrived yields to it.
        QCOMPARE(apply(user, {step("guarded_patch", {QJsonObject{{"id", "old-app"},
                                                                 {"title", "Edited before"},
                                                                 {"updated_at", timeFromNow(-5)}}})}),
                 QStringLiteral("[0]"));
        QCOMPARE(stored("title", "old-app"), QString());
        QCOMPARE(apply(user, {step("guarded_patch", {QJsonObject{{"id", "old-app"},
                                                                 {"prompt", "Edited after"},
                                                                 {"updated_at", timeFromNow(1)}}})}),
                 QStringLiteral("[1]"));
        QCOMPARE(stored("prompt", "old-app"), QStringLiteral("Edited after"));
        QCOMPARE(stored("title", "old-app"), QStringLiteral("Before"));
    }

    // Rows, column times and deletions that devices ahead stored before the bound are
    // brought back to the server's time by the migration.
    void migrationBringsFutureStampsBack() {
        PgConnection& c = pg.db->connection();
        c.exec(QStringLiteral(
                   "INSERT INTO public.prompt_entries (id, user_id, origin_id, category_id, title, prompt, "
                   "created_at, "
                   "updated_at, deleted_at, sort_order) VALUES ('future', $1::uuid, 'future', 'c', 't', 'p', "
                   "now() + interval '31 days', now() + interval '31 days', now() + interval '2 days', 1)"),
               {user});
        c.exec(QStringLiteral(
                   "INSERT INTO public.row_versions (row_table, row_id, user_id, field_times, deleted_at) "
                   "VALUES ('prompt_entries', 'future', $1::uuid, jsonb_build_object('title', now() + "
                   "interval '31 days', 'prompt', now() - interval '1 day'), null), "
                   "('prompt_entries', 'future-gone', $1::uuid, '{}'::jsonb, now() + interval '40 minutes')"),
               {user});
        QFile migration(QStringLiteral(LW_BACKEND_MIGRATIONS_DIR "/0008_write_order.sql"));
        QVERIFY(migration.open(QIODevice::ReadOnly));
        c.execScript(QString::fromUtf8(migration.readAll()));
        for (const QString& column :
             {QStringLiteral("created_at"), QStringLiteral("updated_at"), QStringLiteral("deleted_at")})
            QVERIFY2(
                atMostServerTime(
                    QStringLiteral("SELECT %1 FROM public.prompt_entries WHERE id = 'future'").arg(column)),
                qPrintable(column));
        QVERIFY(atMostServerTime(QStringLiteral("SELECT (field_times ->> 'title')::timestamptz FROM "
                                                "public.row_versions WHERE row_id = 'future'")));
        QVERIFY(c.exec(QStringLiteral(
                           "SELECT (field_times ->> 'prompt')::timestamptz < now() - interval '23 hours' "
                           "FROM public.row_versions WHERE row_id = 'future'"))
                    .text() == QLatin1String("t"));
        QVERIFY(atMostServerTime(
            QStringLiteral("SELECT deleted_at FROM public.row_versions WHERE row_id = 'future-gone'")));
    }

    // What the devices learn the server's time from, and the schema's number.
    void serverTimeAndSchemaVersion() {
        const QString difference =
            pg.db->asRequest(test::PostgresFixture::claimsOf(user), [&](PgConnection& c) {
                return c
                    .exec(QStringLiteral("SELECT abs(extract(epoch FROM public.server_time() - now())) < 5"))
                    .text();
            });
        QCOMPARE(difference, QStringLiteral("t"));
        QVERIFY(
            pg.db->connection().exec(QStringLiteral("SELECT public.lw_schema_version()")).text().toInt() >=
            8);
    }
};

QTEST_GUILESS_MAIN(TestBackendWriteOrder)
#include "tst_backend_write_order.moc"
