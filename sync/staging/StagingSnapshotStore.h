// SPDX-License-Identifier: MIT
#pragma once

#include "sync/service/SyncPreferences.h"
#include "sync/staging/LocalStagingSnapshot.h"

#include <QCoro/QCoroTask>

namespace lw::stagingkeys {
inline const QString snapshotUserId = QStringLiteral("local_staging_snapshot_user_id");
inline const QString categories = QStringLiteral("local_staging_snapshot_categories");
inline const QString prompts = QStringLiteral("local_staging_snapshot_prompts");
inline const QString categoryUpdatedAts = QStringLiteral("local_staging_snapshot_category_updated_ats");
inline const QString promptUpdatedAts = QStringLiteral("local_staging_snapshot_prompt_updated_ats");
inline const QString categoryOriginIds = QStringLiteral("local_staging_snapshot_category_origin_ids");
inline const QString promptOriginIds = QStringLiteral("local_staging_snapshot_prompt_origin_ids");
inline const QString categoryQueuedColumns = QStringLiteral("local_staging_snapshot_category_queued_columns");
inline const QString promptQueuedColumns = QStringLiteral("local_staging_snapshot_prompt_queued_columns");
inline const QString categoryColumnPrints = QStringLiteral("local_staging_snapshot_category_column_prints");
inline const QString promptColumnPrints = QStringLiteral("local_staging_snapshot_prompt_column_prints");
inline const QString lastSignedInUserId = QStringLiteral("last_signed_in_user_id");
inline const QString activeUserId = QStringLiteral("active_user_id");
// The account whose rows could not be staged when it left; the synced tables still
// hold them until a later attempt stages them.
inline const QString unstagedUserId = QStringLiteral("local_staging_pending_user_id");
} // namespace lw::stagingkeys

namespace lw {

// The staging snapshot and the two user ids in the preference store. Reads answer at
// once; every write and removal is awaited before the next one starts.
class StagingSnapshotStore {
  public:
    explicit StagingSnapshotStore(SyncPreferences& preferences) : m_preferences(preferences) {}

    [[nodiscard]] QString readStagingSnapshotUserId() const;
    [[nodiscard]] QString readLastSignedInUserId() const;
    [[nodiscard]] QString readUnstagedUserId() const;
    [[nodiscard]] OrderedTextMap readSnapshotMap(const QString& key) const;
    // The six maps as stored.
    [[nodiscard]] LocalStagingSnapshot readStoredSnapshot() const;

    QCoro::Task<> saveLastSignedInUserId(QString userId);
    QCoro::Task<> saveActiveUserId(QString userId);
    // Empty text removes the key.
    QCoro::Task<> saveUnstagedUserId(QString userId);
    QCoro::Task<> writeStagingSnapshot(QString userId, LocalStagingSnapshot snapshot);
    QCoro::Task<> clearStagingSnapshot();

    [[nodiscard]] SyncPreferences& preferences() { return m_preferences; }

    // A JSON object of texts; anything else (none, no object, broken JSON) is empty.
    // Numbers become their decimal text, null the text "null".
    [[nodiscard]] static OrderedTextMap decodeSnapshotMap(const std::optional<QString>& text);
    // Compact JSON object in member order.
    [[nodiscard]] static QString encodeSnapshotMap(const OrderedTextMap& map);

  private:
    SyncPreferences& m_preferences;
};

} // namespace lw
