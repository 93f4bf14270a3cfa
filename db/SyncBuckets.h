// SPDX-License-Identifier: MIT
#pragma once

#include "db/SyncCheckpoint.h"
#include "db/SyncSchema.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace lw {

class SqliteConnection;

// A downloaded row that could not be written: `column` must not be NULL in the local
// table, yet the sync service sent none.
struct SkippedRow {
    QString table;
    QString id;
    QString column;

    friend bool operator==(const SkippedRow&, const SkippedRow&) = default;
};

struct CheckpointOutcome {
    // Buckets whose local checksum differs from the checkpoint's; they were deleted and
    // must be downloaded again from the start. Nothing was applied.
    QStringList failedBuckets;
    // The rows became visible. False: local changes are still waiting for upload or
    // for their write checkpoint; the checkpoint stays pending.
    bool applied = false;
    qint64 rowsWritten = 0;
    qint64 rowsDeleted = 0;
    QList<SkippedRow> skipped;
};

// The download side of the sync database: the operation log of each bucket with its
// checksums, and turning it into rows of the synced tables. Every function runs on the
// database's worker thread, inside the caller's transaction.
namespace SyncBuckets {

inline constexpr qint64 maxOpId = 9223372036854775807LL;
// The pseudo bucket that holds the write checkpoint local changes wait for.
inline const QString localBucket = QStringLiteral("$local");

// Writes one downloaded row into its synced table; the caller has marked the writes as
// downloads. A row that leaves a required column without a value is not written: the
// column is returned.
std::optional<QString> writeRow(SqliteConnection& c, const SyncTable& table, const QString& id,
                                const QVariantMap& data);

// (name, last op id) of every bucket the client holds, for the stream request.
[[nodiscard]] QList<std::pair<QString, qint64>> requestBuckets(SqliteConnection& c);
// Stores the operations of one "data" line and keeps the bucket's checksums.
void storeData(SqliteConnection& c, const QJsonObject& data);
// Drops buckets with their operations; the rows they held are worked out again at the
// next apply.
void deleteBuckets(SqliteConnection& c, const QStringList& names);
// Deletes the buckets the client holds that `checkpoint` does not list.
void keepOnly(SqliteConnection& c, const QStringList& names);
// At checkpoint_complete: validates the checksums (when `validate`), records the op
// ids and applies the rows when no local change is waiting.
[[nodiscard]] CheckpointOutcome completeCheckpoint(SqliteConnection& c, const SyncCheckpoint& checkpoint,
                                                   const SyncSchema& schema, bool validate = true);

// After an upload: removes the queue entries up to `lastClientId` and makes downloads
// wait for a new write checkpoint.
void completeUpload(SqliteConnection& c, qint64 lastClientId);
// When the queue is empty and downloads wait for a write checkpoint still to be
// requested: the queue's sequence number; none otherwise.
[[nodiscard]] std::optional<qint64> writeCheckpointNeeded(SqliteConnection& c);
// Records the write checkpoint unless a local change came in since `sequence`.
bool setWriteCheckpoint(SqliteConnection& c, qint64 sequence, qint64 checkpoint);

} // namespace SyncBuckets

} // namespace lw
