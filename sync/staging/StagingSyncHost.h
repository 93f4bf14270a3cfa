// SPDX-License-Identifier: MIT
#pragma once

#include "db/SyncStatus.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

#include <chrono>

namespace lw {

// What the account switch and the post-sync pass need of the sync service that owns
// them.
class StagingSyncHost {
  public:
    StagingSyncHost() = default;
    StagingSyncHost(const StagingSyncHost&) = delete;
    StagingSyncHost& operator=(const StagingSyncHost&) = delete;
    virtual ~StagingSyncHost() = default;

    [[nodiscard]] virtual bool isSyncEnabled() const = 0;
    [[nodiscard]] virtual SyncStatus currentStatus() const = 0;
    // Starts the sync connection when sync is enabled and nothing holds it back.
    virtual QCoro::Task<> connectIfPossible(QString reason) = 0;
    // While busy, no sync connection starts (staging, a merge, an import or a discard
    // runs). Calls nest: every setBusy(true) is matched by one setBusy(false).
    virtual void setBusy(bool busy) = 0;
    // Disconnects and empties the synced tables and the upload queue; the local-only
    // tables stay.
    virtual QCoro::Task<> clearSyncedCache(QString reason) = 0;
    // Uploads what the queue holds, giving up after `bound`; yields the number of changes
    // still queued (0 when the queue was emptied). Never fails.
    virtual QCoro::Task<qint64> uploadPendingWithin(std::chrono::milliseconds bound) = 0;
    // The service's flag of an open import choice (it tells listeners of changes) and
    // its sets of merged ids.
    [[nodiscard]] virtual bool pendingLocalImport() const = 0;
    virtual void setPendingLocalImport(bool pending) = 0;
    virtual void setMergedIds(QSet<QString> categoryIds, QSet<QString> promptIds) = 0;
};

} // namespace lw
