// SPDX-License-Identifier: MIT
#pragma once

#include "engine/log/Logger.h"
#include "sync/staging/LocalStaging.h"
#include "sync/staging/RemoteReads.h"
#include "sync/staging/RowRules.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace lw {

class SortOrderNormalizer;
class SyncTransaction;

// Moves the device user's staging into the signed-in account's synced tables, from
// where the sync client uploads it. Same account (preserveIds): only rows changed
// since the snapshot and newer than the account's copy are written, under their own
// ids unless the origin finds them under another one; rows deleted offline become
// soft deletes. Another user's staging: live rows are matched by origin alone and
// written under the account's ids or new ones. The account is read first, then all
// local work runs in one write transaction, so a failure leaves staging and the
// synced tables as they were.
class StagingMerge {
  public:
    StagingMerge(LocalStaging& staging, StagingRemoteReads& reads, SortOrderNormalizer& normalizer,
                 Logger log);

    // None when there was nothing to merge. Errors reach the caller.
    QCoro::Task<std::optional<StagingMergeResult>> mergeLocalStaging(bool preserveIds, QString toUserId,
                                                                     std::optional<LocalStagingDiff> diff);

    [[nodiscard]] static QList<QVariantList> categorySoftDeleteRows(const SameUserRemoteRows& remote,
                                                                    const QString& deviceId,
                                                                    const QString& toUserId,
                                                                    const QString& mergeTime);
    [[nodiscard]] static QList<QVariantList> promptSoftDeleteRows(const SameUserRemoteRows& remote,
                                                                  const QString& deviceId,
                                                                  const QString& toUserId,
                                                                  const QString& mergeTime);

  private:
    struct MergeInput {
        bool preserveIds = false;
        QString stagedUserId;
        QString toUserId;
        QString mergeTime;
        std::optional<LocalStagingDiff> diff;
        SameUserRemoteRows sameUser;
        CrossUserRemoteRows crossUser;
    };

    std::function<QCoro::Task<StagingMergeResult>(SyncTransaction&)> mergeBody(MergeInput input);
    QCoro::Task<StagingMergeResult> runStagingMerge(SyncTransaction& tx, MergeInput input);
    QCoro::Task<StagingMergeResult> importCrossUserByOrigin(SyncTransaction& tx, QString stagedUserId,
                                                            QString toUserId, QString mergeTime,
                                                            CrossUserRemoteRows remote);
    QCoro::Task<StagingMergeResult> mergeSameUserDelta(SyncTransaction& tx, QString stagedUserId,
                                                       QString toUserId, QString mergeTime,
                                                       std::optional<LocalStagingDiff> diff,
                                                       SameUserRemoteRows remote);

    LocalStaging& m_staging;
    StagingRemoteReads& m_reads;
    SortOrderNormalizer& m_normalizer;
    Logger m_log;
};

} // namespace lw
