// SPDX-License-Identifier: MIT
#pragma once

#include "engine/log/Diagnostics.h"
#include "sync/staging/RowFingerprint.h"

#include <QStringList>

namespace lw {

// What the staging tables hold for one user: per row a fingerprint of its contents,
// its updated_at and its origin_id.
struct LocalStagingSnapshot {
    OrderedTextMap categoryFingerprints;
    OrderedTextMap promptFingerprints;
    OrderedTextMap categoryUpdatedAts;
    OrderedTextMap promptUpdatedAts;
    OrderedTextMap categoryOriginIds;
    OrderedTextMap promptOriginIds;
    // Per row with changes still queued when the account left: the columns they changed,
    // each with the time of its last change ("title@2024-…Z,…"; "*@time" for a row
    // written whole). The next merge of the same account writes those columns only, each
    // at its own time, so that a later change another device made meanwhile stays.
    OrderedTextMap categoryQueuedColumns;
    OrderedTextMap promptQueuedColumns;
    // RowPrints::columnPrints of the rows.
    OrderedTextMap categoryColumnPrints;
    OrderedTextMap promptColumnPrints;

    [[nodiscard]] bool isEmpty() const {
        return categoryFingerprints.isEmpty() && promptFingerprints.isEmpty();
    }
    friend bool operator==(const LocalStagingSnapshot&, const LocalStagingSnapshot&) = default;
};

// The stored snapshot compared with the current staging rows: ids added or changed
// (current order) and ids gone (stored order), with the stored times and origins of
// the gone ones.
struct LocalStagingDiff {
    QStringList changedCategoryIds;
    QStringList changedPromptIds;
    QStringList deletedCategoryIds;
    QStringList deletedPromptIds;
    OrderedTextMap deletedCategoryUpdatedAts;
    OrderedTextMap deletedPromptUpdatedAts;
    OrderedTextMap deletedCategoryOriginIds;
    OrderedTextMap deletedPromptOriginIds;
    // The stored snapshot's queued columns (see LocalStagingSnapshot) and its rows'
    // times (a staged row written since was edited while signed out).
    OrderedTextMap queuedCategoryColumns;
    OrderedTextMap queuedPromptColumns;
    OrderedTextMap storedCategoryUpdatedAts;
    OrderedTextMap storedPromptUpdatedAts;
    // Per changed row whose columns were both recorded: the fingerprint columns whose
    // values differ (comma-separated), what an edit made while signed out changed.
    OrderedTextMap changedCategoryColumns;
    OrderedTextMap changedPromptColumns;

    [[nodiscard]] bool hasChanges() const {
        return !changedCategoryIds.isEmpty() || !changedPromptIds.isEmpty() ||
               !deletedCategoryIds.isEmpty() || !deletedPromptIds.isEmpty();
    }
};

// The snapshot of the account whose rows were staged, compared with the staging now.
struct StoredStagingSnapshot {
    QString snapshotUserId;
    LocalStagingDiff diff;
};

[[nodiscard]] LocalStagingDiff diffStagingSnapshot(const LocalStagingSnapshot& stored,
                                                   const LocalStagingSnapshot& current);
// changedCategories, changedPrompts, deletedCategories, deletedPrompts.
void addStagingDiffSummary(Diagnostics& log, const LocalStagingDiff& diff);

// The fingerprint recorded for a row whose change had not been uploaded when its
// account was staged: it never equals a real fingerprint, so the row always counts as
// changed when the same account comes back.
[[nodiscard]] const QString& unsentChangeFingerprint();

} // namespace lw
