// SPDX-License-Identifier: MIT
// Times the staging copy an account's sign-out makes: 20,000 prompts in 20 categories
// copied into the local-only tables, fingerprinted and remembered in the preference file.
// Target: at most 1 s. Then the dev backend under ten large accounts (see BackendLoad).
#include "app/preferences/PersistenceService.h"
#include "app/preferences/PersistenceSyncPreferences.h"
#include "bench/sync/BackendLoad.h"
#include "data/AppSchema.h"
#include "db/SyncDatabase.h"
#include "db/SyncTransaction.h"
#include "engine/log/Logger.h"
#include "sync/staging/LocalStaging.h"
#include "sync/staging/StagingSnapshotStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <cstdio>

using namespace lw;

namespace {

constexpr int kPrompts = 20000;
constexpr int kCategories = 20;
constexpr double kTargetMs = 1000;
const QString kUser = QStringLiteral("5f0c2d1e-0000-4000-8000-000000000001");

QCoro::Task<> fill(SyncTransaction& tx) {
    const QVariantList user{kUser};
    co_await tx.execute(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO prompt_categories (id, user_id, origin_id, name, color, icon, created_at, "
            "updated_at, sort_order) "
            "SELECT printf('c%02d', i), ?, printf('c%02d', i), 'Category ' || i, 4278228903, 57344, "
            "'2024-05-01T10:00:00.000Z', '2024-05-01T10:00:00.000Z', i FROM n")
            .arg(kCategories - 1),
        user);
    co_await tx.execute(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO prompt_entries (id, user_id, origin_id, category_id, title, prompt, "
                       "created_at, updated_at, sort_order) "
                       "SELECT printf('p%05d', i), ?, printf('p%05d', i), printf('c%02d', i % 20), 'Prompt "
                       "title ' || i, "
                       "'Summarise {{text}} in the tone of a prompt of moderate length, number ' || i, "
                       "'2024-05-01T10:00:00.000Z', '2024-05-02T10:00:00.123Z', i FROM n")
            .arg(kPrompts - 1),
        user);
    // Everything was uploaded: the queue is empty, as at an ordinary sign-out.
    co_await tx.execute(QStringLiteral("DELETE FROM ps_crud"));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    LogRoot::setThreshold(LogLevel::Warning);
    QTemporaryDir dir;
    PersistenceService persistence(
        std::make_unique<PreferenceStore>(dir.filePath(QStringLiteral("preferences.json"))),
        [] { return true; });
    (void)persistence.store().open();
    PersistenceSyncPreferences preferences(persistence);
    SyncDatabase database(dir.filePath(QStringLiteral("lantern_wise.db")), syncSchema(),
                          syncDatabaseOptions());
    QCoro::waitFor(database.open());
    QCoro::waitFor(database.writeTransaction(fill));
    StagingSnapshotStore store(preferences);
    LocalStaging staging(database, store, Logger(QStringLiteral("PowerSyncService")));

    QElapsedTimer timer;
    timer.start();
    QCoro::waitFor(staging.snapshotToLocalStaging(kUser));
    const double ms = timer.nsecsElapsed() / 1e6;
    const qint64 bytes = QFileInfo(dir.filePath(QStringLiteral("preferences.json"))).size();
    std::printf(
        "staging copy on sign-out, %d prompts (preference file %lld bytes): %.0f ms, target <= %.0f ms: %s\n",
        kPrompts, static_cast<long long>(bytes), ms, kTargetMs, ms <= kTargetMs ? "met" : "NOT MET");
    // Its two halves on their own: reading the staged rows back into a snapshot, and
    // storing that snapshot.
    timer.restart();
    const LocalStagingSnapshot snapshot =
        QCoro::waitFor(staging.readStagingSnapshot(database, preferences.getOrCreateDeviceId()));
    const double readMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    QCoro::waitFor(store.writeStagingSnapshot(kUser, snapshot));
    const double storeMs = timer.nsecsElapsed() / 1e6;
    std::printf("  of which: snapshot of the staged rows %.0f ms, storing it %.0f ms\n", readMs, storeMs);
    // What the next sign-in of an account reads back to tell what changed meanwhile.
    timer.restart();
    const LocalStagingSnapshot stored = store.readStoredSnapshot();
    std::printf("  reading the stored snapshot back: %.0f ms%s\n", timer.nsecsElapsed() / 1e6,
                stored == snapshot ? "" : " (DIFFERS from the one stored)");
    bench::runBackendLoad();
    return 0;
}
