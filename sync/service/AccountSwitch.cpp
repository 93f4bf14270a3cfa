// SPDX-License-Identifier: MIT
#include "sync/service/AccountSwitch.h"

#include "db/SyncDatabase.h"
#include "sync/backend/BackendAccess.h"
#include "sync/service/AccountPowerSyncService.h"
#include "sync/service/SyncPreferences.h"

namespace lw {

// Handles an account change without copying rows: staging returns at once, so the service counts
// it as done and goes on to clear the cache. The other two steps work on the service's database
// and preferences and keep no state here.
QCoro::Task<> DirectAccountSwitch::snapshotToLocalStaging(QString) {
    co_return;
}

QCoro::Task<> DirectAccountSwitch::clearPendingUploads(QString, QString) {
    const QString sql = QStringLiteral("DELETE FROM ps_crud");
    co_await m_service.syncDatabase().execute(sql);
}

QCoro::Task<bool> DirectAccountSwitch::enableSyncForUser() {
    const std::optional<QString> user = m_service.backend().currentUserId();
    if (!user || user->isEmpty())
        co_return false;
    SyncPreferences& preferences = m_service.preferences();
    const QString lastKey = QString::fromLatin1(SyncPreferences::lastSignedInUserIdKey);
    const QString last = preferences.readString(lastKey).value_or(QString());
    // Runs before lastKey is overwritten: if the delete throws, the old id stays stored and the
    // next call clears the queue again.
    if (!last.isEmpty() && last != *user)
        co_await clearPendingUploads(last, *user);
    const QString activeKey = QString::fromLatin1(SyncPreferences::activeUserIdKey);
    co_await preferences.writeString(activeKey, *user);
    co_await preferences.writeString(lastKey, *user);
    m_service.setPendingLocalImport(false);
    co_return true;
}

} // namespace lw
