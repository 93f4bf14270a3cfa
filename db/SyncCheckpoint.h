// SPDX-License-Identifier: MIT
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lw {

struct BucketChecksum {
    QString bucket;
    quint32 checksum = 0;
    qint64 count = 0;
    int priority = 3;

    friend bool operator==(const BucketChecksum&, const BucketChecksum&) = default;
};

// The state the sync service is sending the client towards: the last op id, the write
// checkpoint it covers and the expected checksum of every bucket.
struct SyncCheckpoint {
    qint64 lastOpId = 0;
    std::optional<qint64> writeCheckpoint;
    QList<BucketChecksum> buckets;

    // The body of a "checkpoint" line. Throws SyncProtocolError when it is malformed.
    [[nodiscard]] static SyncCheckpoint fromJson(const QJsonObject& body);
    // This checkpoint changed by the body of a "checkpoint_diff" line; `removed` gets
    // the names of the buckets the diff drops.
    [[nodiscard]] SyncCheckpoint withDiff(const QJsonObject& diff, QStringList* removed = nullptr) const;
    [[nodiscard]] QStringList bucketNames() const;

    friend bool operator==(const SyncCheckpoint&, const SyncCheckpoint&) = default;
};

// Op ids travel as decimal texts (older services send numbers).
[[nodiscard]] std::optional<qint64> parseOpId(const QJsonValue& value);
// Any JSON integer (negative, or up to 2^32 - 1, or a float without fraction) reduced to
// an unsigned 32-bit checksum.
[[nodiscard]] quint32 parseChecksum(const QJsonValue& value);

} // namespace lw
