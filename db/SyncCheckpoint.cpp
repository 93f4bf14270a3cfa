// SPDX-License-Identifier: MIT
#include "db/SyncCheckpoint.h"

#include "db/SyncProtocolError.h"

#include <QJsonArray>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Turns the sync service's checkpoint JSON into a SyncCheckpoint, either from a full body with
// fromJson() or by applying a diff to an earlier one with withDiff(). Both read the head through
// readHead() and the buckets through this function, and throw SyncProtocolError when a bucket
// name, a checksum or last_op_id is unusable.
BucketChecksum bucketFromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    BucketChecksum bucket;
    bucket.bucket = object.value(u"bucket"_s).toString();
    if (bucket.bucket.isEmpty())
        throw SyncProtocolError(u"Checkpoint bucket without a name"_s);
    bucket.checksum = parseChecksum(object.value(u"checksum"_s));
    bucket.count = static_cast<qint64>(object.value(u"count"_s).toDouble());
    bucket.priority = object.value(u"priority"_s).toInt(3);
    return bucket;
}

// Overwrites both fields, so a diff without write_checkpoint clears the one copied from the
// earlier checkpoint.
void readHead(const QJsonObject& body, SyncCheckpoint& checkpoint) {
    const std::optional<qint64> lastOp = parseOpId(body.value(u"last_op_id"_s));
    if (!lastOp)
        throw SyncProtocolError(u"Checkpoint without last_op_id"_s);
    checkpoint.lastOpId = *lastOp;
    checkpoint.writeCheckpoint = parseOpId(body.value(u"write_checkpoint"_s));
}

} // namespace

// Strings keep all 64 bits, while a JSON number read as a double is exact only up to 2^53.
// Unparsable text gives none instead of 0.
std::optional<qint64> parseOpId(const QJsonValue& value) {
    if (value.isString()) {
        bool ok = false;
        const qint64 id = value.toString().toLongLong(&ok);
        return ok ? std::optional<qint64>(id) : std::nullopt;
    }
    if (value.isDouble())
        return static_cast<qint64>(value.toDouble());
    return std::nullopt;
}

// Keeps the low 32 bits, so signed and unsigned spellings agree: -1 and 4294967295 give the same
// checksum.
quint32 parseChecksum(const QJsonValue& value) {
    const double number = value.toDouble();
    if (!value.isDouble() || std::floor(number) != number)
        throw SyncProtocolError(u"Checksum is not an integer"_s);
    return static_cast<quint32>(static_cast<qint64>(number) & 0xffffffffLL);
}

SyncCheckpoint SyncCheckpoint::fromJson(const QJsonObject& body) {
    SyncCheckpoint checkpoint;
    readHead(body, checkpoint);
    for (const QJsonValue& bucket : body.value(u"buckets"_s).toArray())
        checkpoint.buckets.append(bucketFromJson(bucket));
    return checkpoint;
}

// Works on a copy. Removals come after updates, so a bucket named in both lists ends up removed.
SyncCheckpoint SyncCheckpoint::withDiff(const QJsonObject& diff, QStringList* removed) const {
    SyncCheckpoint next = *this;
    readHead(diff, next);
    for (const QJsonValue& value : diff.value(u"updated_buckets"_s).toArray()) {
        const BucketChecksum bucket = bucketFromJson(value);
        auto it = std::find_if(next.buckets.begin(), next.buckets.end(),
                               [&](const BucketChecksum& b) { return b.bucket == bucket.bucket; });
        if (it == next.buckets.end())
            next.buckets.append(bucket);
        else
            *it = bucket;
    }
    for (const QJsonValue& value : diff.value(u"removed_buckets"_s).toArray()) {
        const QString name =
            value.isString() ? value.toString() : value.toObject().value(u"bucket"_s).toString();
        next.buckets.removeIf([&](const BucketChecksum& b) { return b.bucket == name; });
        // Appends to the caller's list without clearing it, and also names buckets that the
        // checkpoint did not hold.
        if (removed)
            removed->append(name);
    }
    return next;
}

QStringList SyncCheckpoint::bucketNames() const {
    QStringList names;
    for (const auto& bucket : buckets)
        names.append(bucket.bucket);
    return names;
}

} // namespace lw
