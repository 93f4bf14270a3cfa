// SPDX-License-Identifier: MIT
#include "app/settings/LocalDataDeletion.h"

#include "app/preferences/PersistenceService.h"
#include "app/settings/SettingsPageServices.h"
#include "data/AppDatabase.h"
#include "data/DatabaseSession.h"
#include "data/Filter.h"
#include "data/Tables.h"
#include "data/state/PromptUiPreferences.h"

namespace lw {

QStringList stagingSnapshotKeys() {
    return {QStringLiteral("local_staging_snapshot_user_id"),
            QStringLiteral("local_staging_snapshot_categories"),
            QStringLiteral("local_staging_snapshot_prompts"),
            QStringLiteral("local_staging_snapshot_category_updated_ats"),
            QStringLiteral("local_staging_snapshot_prompt_updated_ats"),
            QStringLiteral("local_staging_snapshot_category_origin_ids"),
            QStringLiteral("local_staging_snapshot_prompt_origin_ids")};
}

namespace {

// Prompts go before categories, as in every write that changes both tables.
QCoro::Task<> deleteUserRows(DatabaseSession& session, QString userId) {
    co_await session.deleteWhere<PromptEntriesLocalTable>(userIdEquals(userId));
    co_await session.deleteWhere<PromptCategoriesLocalTable>(userIdEquals(userId));
}

// Built outside the coroutine: GCC 12 mishandles capturing lambdas created inside one.
auto deleteUserRowsOf(QString userId) {
    return [userId = std::move(userId)](DatabaseSession& session) { return deleteUserRows(session, userId); };
}

} // namespace

QCoro::Task<> LocalDataDeletion::deleteLocalData() {
    co_await m_database.transaction(deleteUserRowsOf(m_persistence.getOrCreateDeviceId()));
    // Each removal is awaited before the next: a failure leaves that key and the later ones.
    for (const QString& key : stagingSnapshotKeys())
        co_await m_persistence.store().remove(key);
    co_await promptui::clearPromptUiPreferences(m_preferences);
    co_await m_account.clearSyncedCacheUnlessSyncing();
}

} // namespace lw
