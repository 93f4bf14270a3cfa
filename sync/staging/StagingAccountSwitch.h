// SPDX-License-Identifier: MIT
#pragma once

#include "engine/log/Logger.h"
#include "sync/service/AccountSwitch.h"
#include "sync/staging/LocalStaging.h"
#include "sync/staging/RemoteReads.h"
#include "sync/staging/SortOrderNormalizer.h"
#include "sync/staging/StagingMerge.h"
#include "sync/staging/StagingSnapshotStore.h"

#include <QObject>
#include <QSet>

#include <chrono>
#include <functional>
#include <optional>

namespace lw {

class BackendAccess;
class StagingSyncHost;
class SyncDatabase;
class SyncPreferences;

// Decides, each time sync is to start for a signed-in account, what becomes of the
// data on the device that is not yet that account's: the staging of the account that
// left, or rows made while signed out. Unchanged staging is dropped; the same
// account's staging, and a device's signed-out data where no account synced before,
// are merged at once; changed staging of another account waits for the user to
// import or discard it (pendingLocalImport). Also stages the leaving account's rows
// at sign-out and account switch.
class StagingAccountSwitch : public QObject, public AccountSwitch {
    Q_OBJECT

  public:
    // `backend`: the session whose signed-in account the device follows, and whose rows
    // the merges read.
    StagingAccountSwitch(SyncDatabase& database, SyncPreferences& preferences, StagingSyncHost& host,
                         BackendAccess& backend, QObject* parent = nullptr,
                         std::chrono::milliseconds pollInterval = std::chrono::seconds(1));
    ~StagingAccountSwitch() override;

    // True: sync may start for the signed-in account; false: it stays off. Errors
    // while dropping queued uploads or reading the staging reach the caller.
    QCoro::Task<bool> enableSyncForUser() override;
    QCoro::Task<> clearPendingUploads(QString fromUserId, QString toUserId) override;
    // Stages the leaving account's rows; throws when that failed, and then remembers
    // the account: the synced tables keep its rows until a retry has staged them.
    QCoro::Task<> snapshotToLocalStaging(QString userId) override;
    // The user's answers. Import: false when the merge failed (the choice stays
    // pending). Discard: throws when the staging could not be removed; the choice
    // then stays pending and the last account unchanged, so the rejected data is
    // never imported by a later sign-in.
    QCoro::Task<bool> importLocalStaging();
    QCoro::Task<> discardLocalStaging();

    // Stages the leaving account's rows. False (logged) when that failed: the caller
    // must then keep the synced tables and the upload queue, and the staging is tried
    // again by retryUnstagedAccount.
    QCoro::Task<bool> stageLeavingAccount(QString userId);
    // The sign-out steps between clearing syncAllowed and telling the signed-in value:
    // stages the active account's rows when sync ran for it (and no import choice is
    // open), lowers pendingLocalImport and clears the synced cache, unless staging
    // failed: then the synced tables keep the account's rows (and queued changes)
    // until a retry has staged them. Returns whether the cache was cleared.
    QCoro::Task<bool> leaveAccountOnSignOut(QString activeUserId, bool wasSyncAllowed);
    // The same for another account signing in (from `lastUserId` to `userId`): also
    // drops the queued uploads of the previous account, only once its rows (with the
    // queued changes recorded) are staged.
    QCoro::Task<bool> leaveAccountOnSwitch(QString lastUserId, QString userId, QString activeUserId,
                                           bool wasSyncAllowed);
    // Gives queued changes a bounded chance to reach the account before a sign-out the
    // user asked for; what stays queued is still recorded by the staging.
    QCoro::Task<qint64> uploadBeforeSignOut(std::chrono::milliseconds bound = std::chrono::seconds(5));
    QCoro::Task<qint64> beforeSignOut() override;
    // Stages and clears an account whose staging failed earlier, when no account is
    // signed in now or another one is. Never fails.
    QCoro::Task<> retryUnstagedAccount();
    [[nodiscard]] QString unstagedUserId() const { return m_store.readUnstagedUserId(); }

    [[nodiscard]] bool pendingLocalImport() const;
    void setPendingLocalImport(bool pending);
    [[nodiscard]] const QSet<QString>& mergedCategoryIds() const { return m_mergedCategoryIds; }
    [[nodiscard]] const QSet<QString>& mergedPromptIds() const { return m_mergedPromptIds; }
    // A post-sync pass started by a merge is still running.
    [[nodiscard]] bool isNormalizing() const { return m_normalizing > 0; }
    [[nodiscard]] QString readLastSignedInUserId() const { return m_store.readLastSignedInUserId(); }

    [[nodiscard]] LocalStaging& staging() { return m_staging; }
    [[nodiscard]] StagingMerge& merge() { return m_merge; }
    [[nodiscard]] SortOrderNormalizer& normalizer() { return m_normalizer; }
    [[nodiscard]] StagingSnapshotStore& store() { return m_store; }

  Q_SIGNALS:
    void mergedIdsChanged();
    // The post-sync pass of the last merge has ended.
    void normalizationFinished();

  private:
    // The account becomes the active and the last one; the choice is settled.
    QCoro::Task<> adoptStagingFor(QString userId, std::optional<StagingMergeResult> result);
    QCoro::Task<> applyMergeResult(QString userId, StagingMergeResult result);
    QCoro::Task<> runNormalization(QString userId, StagingMergeResult result);
    std::function<QCoro::Task<>(SyncTransaction&)> clearQueueBody();
    std::function<QCoro::Task<>(SyncTransaction&)> deleteStagingBody(QString deviceId);
    void setMergedIds(QSet<QString> categories, QSet<QString> prompts);
    // A failed staging is tried again after a while (and before sync starts).
    void scheduleStagingRetry();

    SyncDatabase& m_database;
    StagingSyncHost& m_host;
    BackendAccess& m_backend;
    Logger m_log;
    StagingSnapshotStore m_store;
    LocalStaging m_staging;
    StagingRemoteReads m_reads;
    SortOrderNormalizer m_normalizer;
    StagingMerge m_merge;
    int m_normalizing = 0;
    bool m_retryScheduled = false;
    std::chrono::milliseconds m_retryDelay = std::chrono::seconds(30);
    QSet<QString> m_mergedCategoryIds;
    QSet<QString> m_mergedPromptIds;
};

} // namespace lw
