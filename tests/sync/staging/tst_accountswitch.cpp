// SPDX-License-Identifier: MIT
// The account switch, the staging snapshot and the merge on a real sync database
// against the dev backend on PostgreSQL: the nine situations in which sync starts,
// merges into the same and into another account, the sort orders after them, failures
// that must leave the staging intact, and that no edit made before a sign-out is lost
// when the same account signs in again.
#include "data/AppSchema.h"
#include "db/SyncDatabase.h"
#include "engine/log/Logger.h"
#include "engine/text/IdGenerator.h"
#include "sync/backend/BackendAccess.h"
#include "sync/staging/MergeWrites.h"
#include "sync/staging/StagingAccountSwitch.h"
#include "sync/staging/StagingSyncHost.h"
#include "tests/backend/DevBackendFixture.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/CapturedLog.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace lw;
using namespace Qt::Literals::StringLiterals;

namespace {

using test::CapturedLog;

class MemoryPreferences final : public SyncPreferences {
  public:
    QHash<QString, QString> values;
    QString failWritesOf; // a key whose writes and removals fail

    QString getOrCreateDeviceId() override {
        if (!values.contains(u"device_id"_s))
            values.insert(u"device_id"_s, u"device-1"_s);
        return values.value(u"device_id"_s);
    }
    QString getOrCreateActiveUserId() override {
        if (!values.contains(u"active_user_id"_s))
            values.insert(u"active_user_id"_s, getOrCreateDeviceId());
        return values.value(u"active_user_id"_s);
    }
    std::optional<QString> readString(const QString& key) const override {
        if (!values.contains(key))
            return std::nullopt;
        return values.value(key);
    }
    QCoro::Task<> writeString(QString key, QString value) override {
        if (key == failWritesOf)
            throw std::runtime_error("preference write failed");
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override {
        if (key == failWritesOf)
            throw std::runtime_error("preference write failed");
        values.remove(key);
        co_return;
    }
};

class FakeHost final : public StagingSyncHost {
  public:
    explicit FakeHost(SyncDatabase& db) : m_db(db) {}
    bool enabled = true;
    SyncStatus status;
    int busy = 0;
    int maxBusy = 0;
    int connects = 0;
    int clears = 0;
    bool uploadReachable = false;

    bool isSyncEnabled() const override { return enabled; }
    SyncStatus currentStatus() const override { return status; }
    QCoro::Task<> connectIfPossible(QString) override {
        ++connects;
        co_return;
    }
    void setBusy(bool b) override {
        busy += b ? 1 : -1;
        maxBusy = std::max(maxBusy, busy);
    }
    QCoro::Task<> clearSyncedCache(QString) override {
        ++clears;
        co_await m_db.disconnectAndClear();
    }
    QCoro::Task<qint64> uploadPendingWithin(std::chrono::milliseconds) override {
        if (uploadReachable)
            co_return 0;
        const UploadQueueStats stats = co_await m_db.uploadQueueStats();
        co_return stats.count;
    }
    bool pendingLocalImport() const override { return pending; }
    void setPendingLocalImport(bool p) override {
        if (p != pending)
            ++pendingChanges;
        pending = p;
    }
    void setMergedIds(QSet<QString> categories, QSet<QString>) override { mergedCategories = categories; }

    bool pending = false;
    int pendingChanges = 0;
    QSet<QString> mergedCategories;

  private:
    SyncDatabase& m_db;
};

const QString kTime1 = u"2024-05-01T10:00:00.000Z"_s;
const QString kTime2 = u"2024-05-02T10:00:00.000Z"_s;
const QString kTime3 = u"2024-05-03T10:00:00.000Z"_s;

} // namespace

class TestAccountSwitch : public QObject {
    Q_OBJECT

    test::DevBackendFixture fx;
    QTemporaryDir dir;
    std::unique_ptr<BackendAccess> backend = std::make_unique<BackendAccess>();
    std::unique_ptr<SyncDatabase> db;
    std::unique_ptr<MemoryPreferences> prefs;
    std::unique_ptr<FakeHost> host;
    std::unique_ptr<StagingAccountSwitch> sw;
    int accounts = 0;

    QString device() { return prefs->getOrCreateDeviceId(); }

    // A fresh confirmed account, signed in on this device.
    QString signInNew() {
        const QString email = u"user%1@example.test"_s.arg(++accounts);
        const auto session = test::awaitTask(backend->client()->signUp(email, u"secret-pass"_s));
        return session->user.id();
    }
    void signInAgain(const QString& email) {
        test::awaitTask(backend->client()->signInWithPassword(email, u"secret-pass"_s));
    }
    QString emailOf(int n) const { return u"user%1@example.test"_s.arg(n); }
    void signOutClient() { test::awaitTask(backend->client()->signOut()); }

    void exec(const QString& sql, const QVariantList& params = {}) {
        test::awaitTask(db->execute(sql, params));
    }
    QVariantMap one(const QString& sql, const QVariantList& params = {}) {
        return test::awaitTask(db->get(sql, params));
    }
    qint64 count(const QString& fromWhere, const QVariantList& params = {}) {
        return one(u"SELECT COUNT(*) AS c FROM "_s + fromWhere, params).value(u"c"_s).toLongLong();
    }

    void addCategory(const QString& table, const QString& id, const QString& user, const QString& origin,
                     const QString& name, const QString& updatedAt, double sort = 0,
                     const QVariant& deletedAt = {}) {
        exec(u"INSERT INTO "_s + table +
                 u" (id, user_id, origin_id, name, color, icon, created_at, updated_at, deleted_at, "
                 u"sort_order, "
                 "last_modified_by) VALUES (?, ?, ?, ?, 1, 2, ?, ?, ?, ?, 'dev')"_s,
             {id, user, origin, name, kTime1, updatedAt, deletedAt, sort});
    }
    void addPrompt(const QString& table, const QString& id, const QString& user, const QString& origin,
                   const QString& category, const QString& title, const QString& updatedAt, double sort = 0,
                   const QVariant& deletedAt = {}) {
        exec(u"INSERT INTO "_s + table +
                 u" (id, user_id, origin_id, category_id, title, prompt, created_at, updated_at, deleted_at, "
                 u"sort_order, "
                 "last_modified_by) VALUES (?, ?, ?, ?, ?, 'body', ?, ?, ?, ?, 'dev')"_s,
             {id, user, origin, category, title, kTime1, updatedAt, deletedAt, sort});
    }
    // Rows the account already holds on the backend, written as the signed-in user.
    void addRemoteCategory(const QString& id, const QString& user, const QString& origin, const QString& name,
                           const QString& updatedAt, double sort = 0, const QVariant& deletedAt = {}) {
        QJsonObject row{{u"id"_s, id},
                        {u"user_id"_s, user},
                        {u"origin_id"_s, origin},
                        {u"name"_s, name},
                        {u"color"_s, 1},
                        {u"icon"_s, 2},
                        {u"created_at"_s, kTime1},
                        {u"updated_at"_s, updatedAt},
                        {u"sort_order"_s, sort},
                        {u"last_modified_by"_s, u"other"_s}};
        row.insert(u"deleted_at"_s, deletedAt.isValid() ? QJsonValue(deletedAt.toString()) : QJsonValue());
        test::awaitTask(backend->client()->upsert(u"prompt_categories"_s, QJsonArray{row}));
    }
    void addRemotePrompt(const QString& id, const QString& user, const QString& origin,
                         const QString& category, const QString& title, const QString& updatedAt,
                         double sort = 0) {
        const QJsonObject row{{u"id"_s, id},
                              {u"user_id"_s, user},
                              {u"origin_id"_s, origin},
                              {u"category_id"_s, category},
                              {u"title"_s, title},
                              {u"prompt"_s, u"body"_s},
                              {u"created_at"_s, kTime1},
                              {u"updated_at"_s, updatedAt},
                              {u"deleted_at"_s, QJsonValue()},
                              {u"sort_order"_s, sort},
                              {u"last_modified_by"_s, u"other"_s}};
        test::awaitTask(backend->client()->upsert(u"prompt_entries"_s, QJsonArray{row}));
    }
    QJsonArray remoteRows(const QString& table) {
        QList<RestFilter> filters{{u"order"_s, u"id.asc"_s}};
        return test::awaitTask(backend->client()->select(table, u"*"_s, filters));
    }
    QJsonObject remoteRow(const QString& table, const QString& id) {
        for (const QJsonValue& v : remoteRows(table)) {
            if (v.toObject().value(u"id"_s).toString() == id)
                return v.toObject();
        }
        return {};
    }

    // What the backend connector does with the queue, in short: every queued row goes
    // up through the guarded procedures, queued deletes by id.
    void uploadQueue() {
        while (auto tx = test::awaitTask(db->nextCrudTransaction())) {
            for (const CrudEntry& e : tx->crud) {
                if (e.op == CrudEntry::Op::Delete) {
                    QList<RestFilter> filters{{u"id"_s, u"eq."_s + e.id}};
                    test::awaitTask(backend->client()->remove(e.table, filters));
                    continue;
                }
                const auto row = test::awaitTask(
                    db->getOptional(u"SELECT * FROM "_s + e.table + u" WHERE id = ?"_s, {e.id}));
                QVERIFY(row);
                QJsonObject object = QJsonObject::fromVariantMap(*row);
                for (auto it = object.begin(); it != object.end(); ++it) {
                    if (it.value().isUndefined())
                        it.value() = QJsonValue();
                }
                QJsonObject params{{u"rows"_s, QJsonArray{object}}};
                test::awaitTask(backend->client()->rpc(u"upsert_"_s + e.table + u"_guarded"_s, params));
            }
            test::awaitTask(db->completeCrudTransaction(*tx));
        }
    }

    bool enable() { return test::awaitTask(sw->enableSyncForUser()); }
    void waitForNormalization(QSignalSpy& spy) { QVERIFY(spy.count() > 0 || spy.wait(10000)); }
    QString pref(const QString& key) { return prefs->values.value(key); }
    void stageAndClear(const QString& user) {
        QVERIFY(test::awaitTask(sw->leaveAccountOnSignOut(user, true)));
    }

  private Q_SLOTS:
    void initTestCase() {
        LogRoot::installQtMessageHandler();
        LW_START_FIXTURE(fx);
    }
    void cleanupTestCase() {
        backend.reset();
        fx.stop();
    }
    void init() {
        QVERIFY(dir.isValid());
        static int n = 0;
        const QString path = dir.filePath(u"lib%1.db"_s.arg(++n));
        db = std::make_unique<SyncDatabase>(path, syncSchema(), syncDatabaseOptions());
        test::awaitTask(db->open());
        prefs = std::make_unique<MemoryPreferences>();
        host = std::make_unique<FakeHost>(*db);
        backend = std::make_unique<BackendAccess>();
        BackendSettings s;
        s.projectUrl = fx.backend->baseUrl();
        s.publishableKey = fx.backend->settings().publishableKey;
        s.syncEndpoint = fx.backend->baseUrl();
        QFile::remove(dir.filePath(u"session.json"_s));
        test::awaitTask(backend->initialiseBackend(
            s, std::make_unique<FileSessionStore>(dir.filePath(u"session.json"_s))));
        sw = std::make_unique<StagingAccountSwitch>(*db, *prefs, *host, *backend, nullptr,
                                                    std::chrono::milliseconds(10));
        fx.backend->faults().clear();
    }
    void cleanup() {
        // A merge's post-sync pass runs on after the merge; let it end first.
        QTRY_VERIFY(!sw->isNormalizing());
        sw.reset();
        host.reset();
        db.reset();
    }

    // Row 1: nobody signed in.
    void nobodySignedIn() {
        addCategory(u"prompt_categories_local"_s, u"c1"_s, device(), u"o1"_s, u"Mine"_s, kTime1);
        QVERIFY(!enable());
        QCOMPARE(count(u"prompt_categories_local"_s), 1);
        QVERIFY(!prefs->values.contains(u"last_signed_in_user_id"_s));
    }

    // Row 2: a first sign-in takes the device user's rows into the account by origin,
    // in front of the account's own rows, without asking.
    void firstSignInImportsDeviceData() {
        const QString u = signInNew();
        addRemoteCategory(u"rc1"_s, u, u"shared"_s, u"Remote newer"_s, kTime3, 0);
        addRemoteCategory(u"rc2"_s, u, u"r2"_s, u"Remote only"_s, kTime1, 1);
        addCategory(u"prompt_categories_local"_s, u"c1"_s, device(), u"shared"_s, u"Local older"_s, kTime2,
                    0);
        addCategory(u"prompt_categories_local"_s, u"c2"_s, device(), u"o2"_s, u"Local new"_s, kTime2, 5);
        addCategory(u"prompt_categories_local"_s, u"c3"_s, device(), u"o3"_s, u"Trashed"_s, kTime2, 6,
                    kTime2);
        addPrompt(u"prompt_entries_local"_s, u"p1"_s, device(), u"po1"_s, u"c1"_s, u"Into remote category"_s,
                  kTime2);
        addPrompt(u"prompt_entries_local"_s, u"p2"_s, device(), u"po2"_s, u"c3"_s, u"Orphan"_s, kTime2);
        addPrompt(u"prompt_entries_local"_s, u"p3"_s, device(), u"po3"_s, u"nowhere"_s, u"No category"_s,
                  kTime2);
        QSignalSpy normalized(sw.get(), &StagingAccountSwitch::normalizationFinished);
        QSignalSpy mergedIds(sw.get(), &StagingAccountSwitch::mergedIdsChanged);
        CapturedLog log;
        QVERIFY(enable());
        QCOMPARE(pref(u"active_user_id"_s), u);
        QCOMPARE(pref(u"last_signed_in_user_id"_s), u);
        QVERIFY(!sw->pendingLocalImport());
        QCOMPARE(count(u"prompt_categories_local"_s), 0);
        QCOMPARE(count(u"prompt_entries_local"_s), 0);
        // The account's row takes the device's differing name at the device's time, and
        // keeps its place; the new category gets a new id.
        const QVariantMap shared =
            one(u"SELECT updated_at, sort_order FROM prompt_categories WHERE id = 'rc1'"_s);
        QCOMPARE(shared.value(u"updated_at"_s).toString(), kTime2);
        QCOMPARE(shared.value(u"sort_order"_s).toDouble(), 0.0);
        const QVariantMap added = one(u"SELECT * FROM prompt_categories WHERE origin_id = 'o2'"_s);
        QVERIFY(added.value(u"id"_s).toString() != u"c2"_s);
        QCOMPARE(added.value(u"user_id"_s).toString(), u);
        // The prompt moved to the account's category; the prompt in a trashed category
        // took its category along, trashed as it was.
        QCOMPARE(one(u"SELECT category_id FROM prompt_entries WHERE origin_id = 'po1'"_s)
                     .value(u"category_id"_s)
                     .toString(),
                 u"rc1"_s);
        const QVariantMap trashedCategory =
            one(u"SELECT id, deleted_at FROM prompt_categories WHERE origin_id = 'o3'"_s);
        QVERIFY(trashedCategory.value(u"deleted_at"_s).isValid());
        QCOMPARE(one(u"SELECT category_id FROM prompt_entries WHERE origin_id = 'po2'"_s)
                     .value(u"category_id"_s)
                     .toString(),
                 trashedCategory.value(u"id"_s).toString());
        // New rows sit directly below the account's smallest sort order.
        QCOMPARE(added.value(u"sort_order"_s).toDouble(), -1.0);
        // A prompt whose category the device does not hold is kept, in that category.
        QCOMPARE(one(u"SELECT category_id FROM prompt_entries WHERE origin_id = 'po3'"_s)
                     .value(u"category_id"_s)
                     .toString(),
                 u"nowhere"_s);
        QVERIFY(log.contains(u"keptOrphanPromptCount: 1"_s));
        // The lists show the merged rows first until the post-sync pass has run.
        waitForNormalization(normalized);
        QCOMPARE(mergedIds.count(), 2);
        QVERIFY(sw->mergedCategoryIds().isEmpty());
        QCOMPARE(host->maxBusy, 1);
        QCOMPARE(host->busy, 0);
        // The account's later name stays: the guard keeps the later write of a column.
        uploadQueue();
        QCOMPARE(remoteRow(u"prompt_categories"_s, u"rc1"_s).value(u"name"_s).toString(), u"Remote newer"_s);
    }

    // Data of another account (or of no account) merges into a row the account holds
    // column by column: the device's earlier edit of the title reaches the account
    // although another device edited the text of that prompt later, and the later text
    // stays.
    void importMergesByColumn() {
        const QString u = signInNew();
        addRemoteCategory(u"mc"_s, u, u"merge-c"_s, u"Category"_s, kTime1);
        addRemotePrompt(u"mp"_s, u, u"merge-p"_s, u"mc"_s, u"Title"_s, kTime1);
        QJsonObject params{
            {u"rows"_s, QJsonArray{QJsonObject{
                            {u"id"_s, u"mp"_s}, {u"prompt"_s, u"Theirs"_s}, {u"updated_at"_s, kTime3}}}}};
        test::awaitTask(backend->client()->rpc(u"patch_prompt_entries_guarded"_s, params));
        addCategory(u"prompt_categories_local"_s, u"lc"_s, device(), u"merge-c"_s, u"Category"_s, kTime1);
        addPrompt(u"prompt_entries_local"_s, u"lp"_s, device(), u"merge-p"_s, u"lc"_s, u"Mine"_s, kTime2);
        QVERIFY(enable());
        const QVariantMap merged = one(u"SELECT title, category_id FROM prompt_entries WHERE id = 'mp'"_s);
        QCOMPARE(merged.value(u"title"_s).toString(), u"Mine"_s);
        QCOMPARE(merged.value(u"category_id"_s).toString(), u"mc"_s);
        QCOMPARE(count(u"prompt_entries"_s), 1);
        uploadQueue();
        const QJsonObject remote = remoteRow(u"prompt_entries"_s, u"mp"_s);
        QCOMPARE(remote.value(u"title"_s).toString(), u"Mine"_s);
        QCOMPARE(remote.value(u"prompt"_s).toString(), u"Theirs"_s);
        QCOMPARE(remote.value(u"category_id"_s).toString(), u"mc"_s);
    }

    // An edited sample copy takes the place of the account's untouched copy of that
    // sample, even when the account's copy was written later, instead of showing twice.
    void editedSampleTakesThePlaceOfTheAccountsCopy() {
        const QString u = signInNew();
        addRemoteCategory(u"sc1"_s, u, u"sample:writing"_s, QString(), kTime3);
        addRemotePrompt(u"sp1"_s, u, u"sample:hello"_s, u"sc1"_s, QString(), kTime3);
        addCategory(u"prompt_categories_local"_s, u"c1"_s, device(), u"sample:writing"_s, QString(), kTime1);
        const QString edited = detachedSampleOrigin(u"sample:hello"_s, u"p1"_s);
        addPrompt(u"prompt_entries_local"_s, u"p1"_s, device(), edited, u"c1"_s, u"Mine"_s, kTime1);
        const QString other = detachedSampleOrigin(u"sample:other"_s, u"p2"_s);
        addPrompt(u"prompt_entries_local"_s, u"p2"_s, device(), other, u"c1"_s, u"Also mine"_s, kTime1);
        CapturedLog log;
        QVERIFY(enable());
        const QVariantMap mine =
            one(u"SELECT id, origin_id, category_id FROM prompt_entries WHERE title = 'Mine'"_s);
        QCOMPARE(mine.value(u"id"_s).toString(), u"sp1"_s);
        QCOMPARE(mine.value(u"origin_id"_s).toString(), edited);
        QCOMPARE(mine.value(u"category_id"_s).toString(), u"sc1"_s);
        QCOMPARE(count(u"prompt_entries WHERE origin_id = 'sample:hello'"_s), 0);
        // A copy of a sample the account does not hold comes in as a prompt of its own.
        const QVariantMap alsoMine = one(u"SELECT id FROM prompt_entries WHERE title = 'Also mine'"_s);
        QVERIFY(!alsoMine.value(u"id"_s).toString().isEmpty());
        QVERIFY(alsoMine.value(u"id"_s).toString() != u"sp1"_s);
        QVERIFY(log.contains(u"replacedSamplePromptCount: 1"_s));
    }

    // The same at a later sign-in to the same account: a sample copy saved and edited
    // while signed out takes the place of the untouched copy that another device gave
    // the account meanwhile.
    void editedSampleTakesThePlaceOfTheAccountsCopyAtALaterSignIn() {
        const QString u = signInNew();
        const int n = accounts;
        QVERIFY(enable());
        addRemoteCategory(u"lc%1"_s.arg(n), u, u"sample:writing"_s, QString(), kTime1);
        addCategory(u"prompt_categories"_s, u"lc%1"_s.arg(n), u, u"sample:writing"_s, QString(), kTime1);
        exec(u"DELETE FROM ps_crud"_s);
        stageAndClear(u);
        const QString mine = u"lp%1"_s.arg(n);
        addPrompt(u"prompt_entries_local"_s, mine, device(), detachedSampleOrigin(u"sample:hello"_s, mine),
                  u"lc%1"_s.arg(n), u"Mine"_s, kTime2);
        const QString theirs = u"ls%1"_s.arg(n);
        addRemotePrompt(theirs, u, u"sample:hello"_s, u"lc%1"_s.arg(n), QString(), kTime3);
        signOutClient();

        signInAgain(emailOf(n));
        CapturedLog log;
        QVERIFY(enable());
        QVERIFY(log.contains(u"preserveIds: true"_s));
        QCOMPARE(count(u"prompt_entries"_s), 1);
        const QVariantMap row = one(u"SELECT id, title FROM prompt_entries"_s);
        QCOMPARE(row.value(u"id"_s).toString(), theirs);
        QCOMPARE(row.value(u"title"_s).toString(), u"Mine"_s);
        uploadQueue();
        QCOMPARE(remoteRow(u"prompt_entries"_s, theirs).value(u"title"_s).toString(), u"Mine"_s);
        int live = 0;
        for (const QJsonValue& v : remoteRows(u"prompt_entries"_s))
            live += v.toObject().value(u"user_id"_s).toString() == u ? 1 : 0;
        QCOMPARE(live, 1);
    }

    // Imported rows keep the order of their creation times, read as times: a text order
    // would put "…:00Z" after "…:00.120Z" of the same second.
    void importKeepsCreationOrder() {
        signInNew();
        const QString insert = u"INSERT INTO prompt_categories_local (id, user_id, origin_id, name, color, "
                               u"icon, created_at, updated_at, "
                               u"sort_order, last_modified_by) VALUES (?, ?, ?, 'n', 1, 2, ?, ?, 0, 'dev')"_s;
        exec(insert, {u"later"_s, device(), u"o-later"_s, u"2024-05-01T10:00:00.120Z"_s, kTime2});
        exec(insert, {u"earlier"_s, device(), u"o-earlier"_s, u"2024-05-01T10:00:00Z"_s, kTime2});
        QVERIFY(enable());
        const QueryResult order =
            test::awaitTask(db->getAll(u"SELECT origin_id FROM prompt_categories ORDER BY sort_order"_s));
        QCOMPARE(order.rows, (QList<QVariantList>{{u"o-earlier"_s}, {u"o-later"_s}}));
    }

    // Row 3: no staging, stale snapshot keys are removed.
    void firstSignInWithoutStaging() {
        const QString u = signInNew();
        prefs->values.insert(u"local_staging_snapshot_user_id"_s, u"someone"_s);
        prefs->values.insert(u"local_staging_snapshot_categories"_s, u"{}"_s);
        CapturedLog log;
        QVERIFY(enable());
        QVERIFY(!prefs->values.contains(u"local_staging_snapshot_user_id"_s));
        QVERIFY(!prefs->values.contains(u"local_staging_snapshot_categories"_s));
        QCOMPARE(pref(u"last_signed_in_user_id"_s), u);
        QVERIFY(log.contains(u"No local staging data to merge: "_s));
    }

    // Row 4: the same account comes back and nothing was edited: the staging goes.
    void sameAccountUnchanged() {
        const QString u = signInNew();
        QVERIFY(enable());
        addCategory(u"prompt_categories"_s, u"c1"_s, u, u"o1"_s, u"Work"_s, kTime1);
        exec(u"DELETE FROM ps_crud"_s);
        stageAndClear(u);
        QCOMPARE(count(u"prompt_categories_local"_s), 1);
        QCOMPARE(pref(u"local_staging_snapshot_user_id"_s), u);
        CapturedLog log;
        QVERIFY(enable());
        QVERIFY(log.contains(u"Discarded unchanged local staging snapshot: "_s));
        QVERIFY(log.contains(u"No local staging data to merge: "_s));
        QCOMPARE(count(u"prompt_categories_local"_s), 0);
        QVERIFY(!prefs->values.contains(u"local_staging_snapshot_user_id"_s));
    }

    // Row 5: the same account after offline edits: merged back with its ids; a row
    // deleted offline becomes a soft delete, unless the account edited it later.
    void sameAccountChanged() {
        const QString u = signInNew();
        QVERIFY(enable());
        for (const auto& [id, name] : QList<std::pair<QString, QString>>{
                 {u"c1"_s, u"Edit me"_s}, {u"c2"_s, u"Delete me"_s}, {u"c3"_s, u"Edited remotely"_s}}) {
            addRemoteCategory(id, u, u"o-"_s + id, name, kTime1);
            addCategory(u"prompt_categories"_s, id, u, u"o-"_s + id, name, kTime1);
        }
        exec(u"DELETE FROM ps_crud"_s);
        stageAndClear(u);
        // Offline: edit c1, delete c2 and c3, add c4; meanwhile another device edits c3.
        exec(u"UPDATE prompt_categories_local SET name = 'Edited', updated_at = ? WHERE id = 'c1'"_s,
             {kTime2});
        exec(u"DELETE FROM prompt_categories_local WHERE id IN ('c2', 'c3')"_s);
        addCategory(u"prompt_categories_local"_s, u"c4"_s, device(), u"o-c4"_s, u"Added"_s, kTime2);
        addRemoteCategory(u"c3"_s, u, u"o-c3"_s, u"Edited remotely"_s, kTime3);
        QSignalSpy normalized(sw.get(), &StagingAccountSwitch::normalizationFinished);
        CapturedLog log;
        QVERIFY(enable());
        QVERIFY(log.contains(u"preserveIds: true"_s));
        QCOMPARE(one(u"SELECT name FROM prompt_categories WHERE id = 'c1'"_s).value(u"name"_s).toString(),
                 u"Edited"_s);
        QCOMPARE(count(u"prompt_categories WHERE id = 'c4'"_s), 1);
        QVERIFY(one(u"SELECT deleted_at FROM prompt_categories WHERE id = 'c2'"_s)
                    .value(u"deleted_at"_s)
                    .isValid());
        QCOMPARE(count(u"prompt_categories WHERE id = 'c3'"_s), 0);
        waitForNormalization(normalized);
        // The guarded upload accepts the soft delete, and the remote edit stays live.
        uploadQueue();
        QVERIFY(!remoteRow(u"prompt_categories"_s, u"c2"_s).value(u"deleted_at"_s).isNull());
        QVERIFY(remoteRow(u"prompt_categories"_s, u"c3"_s).value(u"deleted_at"_s).isNull());
        QCOMPARE(remoteRow(u"prompt_categories"_s, u"c1"_s).value(u"name"_s).toString(), u"Edited"_s);
    }

    // Rows 6 to 8: another account signs in. Queued uploads of the previous account
    // are dropped in every case; untouched staging goes; edited staging waits for
    // the user's choice; without staging stale keys go.
    void otherAccount_data() {
        QTest::addColumn<QString>("staging");
        QTest::newRow("staging unchanged") << u"unchanged"_s;
        QTest::newRow("staging changed") << u"changed"_s;
        QTest::newRow("no staging") << u"none"_s;
    }
    void otherAccount() {
        QFETCH(QString, staging);
        const QString a = signInNew();
        QVERIFY(enable());
        addCategory(u"prompt_categories"_s, u"c1"_s, a, u"o1"_s, u"A's"_s, kTime1);
        exec(u"DELETE FROM ps_crud"_s);
        if (staging != u"none"_s)
            stageAndClear(a);
        else
            prefs->values.insert(u"local_staging_snapshot_user_id"_s, a);
        if (staging == u"changed"_s)
            exec(u"UPDATE prompt_categories_local SET name = 'Edited offline', updated_at = ?"_s, {kTime2});
        signOutClient();
        const QString b = signInNew();
        // A change queued before the switch must not reach B.
        addCategory(u"prompt_categories"_s, u"leftover"_s, a, u"x"_s, u"Queued"_s, kTime1);
        QVERIFY(count(u"ps_crud"_s) > 0);
        QVERIFY(enable());
        QCOMPARE(count(u"ps_crud"_s), 0);
        QCOMPARE(pref(u"active_user_id"_s), b);
        if (staging == u"changed"_s) {
            QCOMPARE(pref(u"last_signed_in_user_id"_s), a);
            QVERIFY(sw->pendingLocalImport());
            QCOMPARE(host->pendingChanges, 1);
            QCOMPARE(count(u"prompt_categories_local"_s), 1);
        } else {
            QCOMPARE(pref(u"last_signed_in_user_id"_s), b);
            QVERIFY(!sw->pendingLocalImport());
            QCOMPARE(count(u"prompt_categories_local"_s), 0);
            QVERIFY(!prefs->values.contains(u"local_staging_snapshot_user_id"_s));
        }
    }

    // Row 9 and an injected database error: a merge that fails keeps sync off and
    // leaves staging, snapshot and preferences as they were.
    void failedMergeKeepsStaging_data() {
        QTest::addColumn<bool>("databaseError");
        QTest::newRow("backend read fails") << false;
        QTest::newRow("database write fails") << true;
    }
    void failedMergeKeepsStaging() {
        QFETCH(bool, databaseError);
        const QString u = signInNew();
        addCategory(u"prompt_categories_local"_s, u"c1"_s, device(), u"o1"_s, u"Mine"_s, kTime1);
        addPrompt(u"prompt_entries_local"_s, u"p1"_s, device(), u"po1"_s, u"c1"_s, u"Mine"_s, kTime1);
        if (databaseError)
            exec(
                u"CREATE TRIGGER fail_prompt BEFORE INSERT ON prompt_entries BEGIN SELECT RAISE(ABORT, 'injected'); END"_s);
        else
            fx.backend->faults().add(
                devbackend::Fault{u"/rest/v1/prompt_categories"_s, 500, u"XX000"_s, u"down"_s});
        CapturedLog log;
        QVERIFY(!enable());
        QVERIFY(log.contains(u"Failed to merge local data for "_s + u));
        QVERIFY(log.contains(u"Keeping sync disabled because local staging data could not be merged: "_s));
        QCOMPARE(count(u"prompt_categories_local"_s), 1);
        QCOMPARE(count(u"prompt_entries_local"_s), 1);
        QCOMPARE(count(u"prompt_categories"_s), 0);
        QVERIFY(!prefs->values.contains(u"last_signed_in_user_id"_s));
        QCOMPARE(host->busy, 0);
        if (databaseError)
            exec(u"DROP TRIGGER fail_prompt"_s);
        QVERIFY(enable());
        QCOMPARE(count(u"prompt_entries"_s), 1);
    }

    // Edits made before a sign-out whose upload could not reach the backend survive a
    // sign-in of the same account and reach the account row by row.
    void noEditLostAcrossSignOut() {
        const QString u = signInNew();
        const int n = accounts;
        QVERIFY(enable());
        for (const QString& id : {u"a"_s, u"b"_s, u"c"_s, u"e"_s}) {
            addRemoteCategory(id, u, u"o-"_s + id, u"Name "_s + id, kTime1);
            addCategory(u"prompt_categories"_s, id, u, u"o-"_s + id, u"Name "_s + id, kTime1);
        }
        addRemotePrompt(u"pa"_s, u, u"o-pa"_s, u"a"_s, u"Prompt a"_s, kTime1);
        addPrompt(u"prompt_entries"_s, u"pa"_s, u, u"o-pa"_s, u"a"_s, u"Prompt a"_s, kTime1);
        exec(u"DELETE FROM ps_crud"_s);
        // Edits still queued at sign-out: a patched, d added, b deleted, a prompt edited,
        // e trashed; c untouched.
        exec(u"UPDATE prompt_categories SET name = 'Renamed', updated_at = ? WHERE id = 'a'"_s, {kTime2});
        addCategory(u"prompt_categories"_s, u"d"_s, u, u"o-d"_s, u"New"_s, kTime2, -1);
        exec(u"DELETE FROM prompt_categories WHERE id = 'b'"_s);
        exec(u"UPDATE prompt_entries SET title = 'Retitled', updated_at = ? WHERE id = 'pa'"_s, {kTime2});
        exec(u"UPDATE prompt_categories SET deleted_at = ?, updated_at = ? WHERE id = 'e'"_s,
             {kTime2, kTime2});
        QCOMPARE(test::awaitTask(sw->uploadBeforeSignOut(std::chrono::milliseconds(10))), 5);
        stageAndClear(u);
        QCOMPARE(count(u"ps_crud"_s), 0);
        signOutClient();

        signInAgain(emailOf(n));
        QSignalSpy normalized(sw.get(), &StagingAccountSwitch::normalizationFinished);
        QVERIFY(enable());
        waitForNormalization(normalized);
        uploadQueue();
        QCOMPARE(remoteRow(u"prompt_categories"_s, u"a"_s).value(u"name"_s).toString(), u"Renamed"_s);
        QCOMPARE(remoteRow(u"prompt_categories"_s, u"d"_s).value(u"name"_s).toString(), u"New"_s);
        QVERIFY(!remoteRow(u"prompt_categories"_s, u"b"_s).value(u"deleted_at"_s).isNull());
        QVERIFY(!remoteRow(u"prompt_categories"_s, u"e"_s).value(u"deleted_at"_s).isNull());
        QVERIFY(remoteRow(u"prompt_categories"_s, u"c"_s).value(u"deleted_at"_s).isNull());
        QCOMPARE(remoteRow(u"prompt_categories"_s, u"c"_s).value(u"name"_s).toString(), u"Name c"_s);
        QCOMPARE(remoteRow(u"prompt_entries"_s, u"pa"_s).value(u"title"_s).toString(), u"Retitled"_s);
    }

    // An edit still queued at sign-out (or made while signed out) and another device's edit of another column
    // of the same prompt, made before or after it, both stay: the merge at the next sign-in writes only the
    // columns this device changed, with the time it changed them.
    void queuedEditMergesByColumn_data() {
        QTest::addColumn<QString>("localTime");
        QTest::addColumn<QString>("remoteTime");
        QTest::addColumn<bool>("whileSignedOut");
        QTest::newRow("the other device edits later") << kTime2 << kTime3 << false;
        QTest::newRow("the other device edits earlier") << kTime3 << kTime2 << false;
        QTest::newRow("edited while signed out") << kTime3 << kTime2 << true;
    }
    void queuedEditMergesByColumn() {
        QFETCH(QString, localTime);
        QFETCH(QString, remoteTime);
        QFETCH(bool, whileSignedOut);
        const QString u = signInNew();
        const int n = accounts;
        QVERIFY(enable());
        const QString category = u"qc%1"_s.arg(n);
        const QString id = u"qp%1"_s.arg(n);
        addRemoteCategory(category, u, u"o-"_s + category, u"Name"_s, kTime1);
        addCategory(u"prompt_categories"_s, category, u, u"o-"_s + category, u"Name"_s, kTime1);
        addRemotePrompt(id, u, u"o-"_s + id, category, u"Prompt"_s, kTime1);
        addPrompt(u"prompt_entries"_s, id, u, u"o-"_s + id, category, u"Prompt"_s, kTime1);
        exec(u"DELETE FROM ps_crud"_s);
        if (!whileSignedOut) {
            exec(u"UPDATE prompt_entries SET title = 'Mine', updated_at = ? WHERE id = ?"_s, {localTime, id});
            QCOMPARE(test::awaitTask(sw->uploadBeforeSignOut(std::chrono::milliseconds(10))), 1);
        }
        stageAndClear(u);
        if (whileSignedOut)
            exec(u"UPDATE prompt_entries_local SET title = 'Mine', updated_at = ? WHERE id = ?"_s,
                 {localTime, id});
        // Another device's edit of the text reaches the account meanwhile.
        QJsonObject params{
            {u"rows"_s, QJsonArray{QJsonObject{
                            {u"id"_s, id}, {u"prompt"_s, u"Theirs"_s}, {u"updated_at"_s, remoteTime}}}}};
        try {
            test::awaitTask(backend->client()->rpc(u"patch_prompt_entries_guarded"_s, params));
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        signOutClient();

        signInAgain(emailOf(n));
        QVERIFY(enable());
        // Only the column this device changed goes to the account, at its own time.
        const QueryResult queued = test::awaitTask(db->getAll(u"SELECT data FROM ps_crud"_s));
        QCOMPARE(queued.rows.size(), 1);
        QStringList columns = QJsonDocument::fromJson(queued.rows[0].value(0).toString().toUtf8())
                                  .object()
                                  .value(u"data"_s)
                                  .toObject()
                                  .keys();
        columns.removeAll(u"last_modified_by"_s);
        QCOMPARE(columns, (QStringList{u"title"_s, u"updated_at"_s}));
        uploadQueue();
        QCOMPARE(remoteRow(u"prompt_entries"_s, id).value(u"title"_s).toString(), u"Mine"_s);
        QCOMPARE(remoteRow(u"prompt_entries"_s, id).value(u"prompt"_s).toString(), u"Theirs"_s);
    }

    // A failed snapshot leaves the synced tables and the queue alone and is retried
    // before sync starts for anyone.
    void failedSnapshotSkipsClearing() {
        const QString u = signInNew();
        QVERIFY(enable());
        addCategory(u"prompt_categories"_s, u"c1"_s, u, u"o1"_s, u"Unsent"_s, kTime2);
        prefs->failWritesOf = u"local_staging_snapshot_user_id"_s;
        QVERIFY(!test::awaitTask(sw->leaveAccountOnSignOut(u, true)));
        QCOMPARE(host->clears, 0);
        QCOMPARE(count(u"prompt_categories"_s), 1);
        QVERIFY(count(u"ps_crud"_s) > 0);
        QCOMPARE(sw->unstagedUserId(), u);
        prefs->failWritesOf.clear();
        signOutClient();
        signInNew();
        QVERIFY(enable());
        QCOMPARE(host->clears, 1);
        QVERIFY(sw->unstagedUserId().isEmpty());
        QCOMPARE(count(u"prompt_categories WHERE user_id = ?"_s, {u}), 0);
        // Staged for the user's choice, not lost.
        QVERIFY(sw->pendingLocalImport());
        QCOMPARE(count(u"prompt_categories_local"_s), 1);
    }

    // The user's choice: a discard that fails keeps the choice open and the last user,
    // so the rejected rows are never merged as the new account's own; import merges.
    void importChoice() {
        const QString a = signInNew();
        QVERIFY(enable());
        addCategory(u"prompt_categories"_s, u"c1"_s, a, u"o1"_s, u"A's"_s, kTime1);
        exec(u"DELETE FROM ps_crud"_s);
        stageAndClear(a);
        exec(u"UPDATE prompt_categories_local SET name = 'Edited', updated_at = ?"_s, {kTime2});
        signOutClient();
        const QString b = signInNew();
        QVERIFY(enable());
        QVERIFY(sw->pendingLocalImport());

        exec(
            u"CREATE TRIGGER fail_discard BEFORE DELETE ON prompt_categories_local BEGIN SELECT RAISE(ABORT, 'injected'); END"_s);
        QVERIFY_THROWS_EXCEPTION(std::exception, test::awaitTask(sw->discardLocalStaging()));
        QVERIFY(sw->pendingLocalImport());
        QCOMPARE(pref(u"last_signed_in_user_id"_s), a);
        QCOMPARE(count(u"prompt_categories_local"_s), 1);
        exec(u"DROP TRIGGER fail_discard"_s);

        host->enabled = false;
        QVERIFY(test::awaitTask(sw->importLocalStaging()));
        QVERIFY(sw->pendingLocalImport());
        host->enabled = true;
        QVERIFY(test::awaitTask(sw->importLocalStaging()));
        QVERIFY(!sw->pendingLocalImport());
        QCOMPARE(pref(u"last_signed_in_user_id"_s), b);
        QCOMPARE(count(u"prompt_categories WHERE user_id = ? AND name = 'Edited'"_s, {b}), 1);
    }

    // Two staged rows sharing an origin that the account knows: one write, not a
    // failed merge.
    void twinsAreReduced() {
        const QString u = signInNew();
        addRemoteCategory(u"rc"_s, u, u"twin"_s, u"Remote"_s, kTime1);
        addCategory(u"prompt_categories_local"_s, u"t1"_s, device(), u"twin"_s, u"Older twin"_s, kTime2);
        addCategory(u"prompt_categories_local"_s, u"t2"_s, device(), u"twin"_s, u"Newer twin"_s, kTime3);
        addPrompt(u"prompt_entries_local"_s, u"p1"_s, device(), u"po1"_s, u"t1"_s, u"Under older"_s, kTime2);
        QVERIFY(enable());
        QCOMPARE(one(u"SELECT name FROM prompt_categories WHERE id = 'rc'"_s).value(u"name"_s).toString(),
                 u"Newer twin"_s);
        QCOMPARE(one(u"SELECT category_id FROM prompt_entries"_s).value(u"category_id"_s).toString(),
                 u"rc"_s);
    }

    // existingIds counts only the user's rows; a page of the sort reads is ordered by id.
    void userFilterAndPaging() {
        const QString u = signInNew();
        addCategory(u"prompt_categories"_s, u"x1"_s, u"someone-else"_s, u"o"_s, u"Theirs"_s, kTime1);
        addCategory(u"prompt_categories"_s, u"x2"_s, u, u"o2"_s, u"Mine"_s, kTime1);
        QStringList ids{u"x1"_s, u"x2"_s};
        const auto stored = test::awaitTask(mergewrites::existingIds(*db, u"prompt_categories"_s, ids, u));
        QCOMPARE(stored, QSet<QString>{u"x2"_s});
        QJsonArray rows;
        for (int i = 0; i < 1001; ++i) {
            rows.append(QJsonObject{{u"id"_s, u"k%1"_s.arg(1000 - i, 4, 10, QLatin1Char('0'))},
                                    {u"user_id"_s, u},
                                    {u"origin_id"_s, u"o"_s},
                                    {u"name"_s, u"n"_s},
                                    {u"color"_s, 1},
                                    {u"icon"_s, 1},
                                    {u"created_at"_s, kTime1},
                                    {u"updated_at"_s, kTime1},
                                    {u"sort_order"_s, i},
                                    {u"deleted_at"_s, i == 0 ? QJsonValue(kTime1) : QJsonValue()}});
        }
        test::awaitTask(backend->client()->upsert(u"prompt_categories"_s, rows));
        StagingRemoteReads reads(*db, *backend, Logger(u"PowerSyncService"_s));
        const int before = fx.backend->requestCount();
        // Another device edits a row of the first page before the second page is read;
        // in storage order the edited row would come again and another one never.
        fx.backend->faults().add(
            devbackend::Fault{u"/rest/v1/prompt_categories"_s, 0, {}, {}, false, false, 1});
        fx.backend->faults().add(
            devbackend::Fault{u"/rest/v1/prompt_categories"_s, 0, {}, {}, false, false, 300});
        QTimer edit;
        QObject::connect(&edit, &QTimer::timeout, [&] {
            if (fx.backend->requestCount() - before < 2)
                return;
            edit.stop();
            fx.db->connection().exec(
                u"UPDATE public.prompt_categories SET name = 'edited' WHERE id = 'k0999'"_s, {});
        });
        edit.start(2);
        const auto entries = test::awaitTask(reads.fetchRemoteSortEntries(u"prompt_categories"_s, u));
        QVERIFY(!edit.isActive());
        QCOMPARE(fx.backend->requestCount() - before, 2);
        QCOMPARE(entries.size(), 1000);
        QSet<QString> seen;
        for (const SortEntry& e : entries)
            seen.insert(e.id);
        QCOMPARE(seen.size(), 1000);
        QVERIFY(seen.contains(u"k0000"_s));
        QVERIFY(!seen.contains(u"k1000"_s));
    }

    // Normalisation: merged rows in front of the account's rows, or everything
    // renumbered when the merge saw no account rows.
    void normalization() {
        const QString u = signInNew();
        for (int i = 0; i < 10; ++i)
            addCategory(u"prompt_categories"_s, u"r%1"_s.arg(i), u, u"o"_s, u"n"_s, kTime1, i);
        for (int i = 0; i < 3; ++i)
            addCategory(u"prompt_categories"_s, u"m%1"_s.arg(i), u, u"o"_s, u"n"_s, kTime1, i);
        StagingMergeResult result;
        result.preserveIds = true;
        result.categoryIds = {u"m0"_s, u"m1"_s, u"m2"_s};
        result.remoteOnlyCategorySort = {SortEntry{u"r0"_s, std::nullopt, 0, DateTime()}};
        test::awaitTask(sw->normalizer().normalizeSortOrderAfterSync(u, result));
        const QueryResult merged = test::awaitTask(
            db->getAll(u"SELECT sort_order FROM prompt_categories WHERE id LIKE 'm%' ORDER BY id"_s));
        QCOMPARE(merged.rows, (QList<QVariantList>{{-3.0}, {-2.0}, {-1.0}}));
        QCOMPARE(one(u"SELECT SUM(sort_order) AS s FROM prompt_categories WHERE id LIKE 'r%'"_s)
                     .value(u"s"_s)
                     .toDouble(),
                 45.0);

        CapturedLog log;
        result.remoteOnlyCategorySort.clear();
        test::awaitTask(sw->normalizer().normalizeSortOrderAfterSync(u, result));
        const QueryResult all =
            test::awaitTask(db->getAll(u"SELECT id FROM prompt_categories ORDER BY sort_order"_s));
        QCOMPARE(all.rows.first().first().toString(), u"m0"_s);
        QCOMPARE(all.rows.at(3).first().toString(), u"r0"_s);
        QVERIFY(log.contains(u"compactLocalThenRemote"_s));
        test::awaitTask(sw->normalizer().normalizeSortOrderAfterSync(u, result));
        QVERIFY(log.contains(u"totalUpdated: 0"_s));

        // After a cross-user import with a download running, the pass waits for rows.
        CapturedLog waitLog;
        host->status.downloading = true;
        result.preserveIds = false;
        test::awaitTask(sw->normalizer().normalizeSortOrderAfterSync(u, result));
        QVERIFY(waitLog.contains(u"Post-sync normalization wait: "_s));
        QVERIFY(waitLog.contains(u"remoteCategoryCount: 10"_s));
    }
};

QTEST_GUILESS_MAIN(TestAccountSwitch)
#include "tst_accountswitch.moc"
