// SPDX-License-Identifier: MIT
#pragma once

#include "engine/time/DateTime.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace lw::recordmap {

// Readers of one key of a record's map form; each throws RecordMappingError naming the
// key when it is missing, null or of the wrong kind.
[[nodiscard]] QString text(const QVariantMap& map, const QString& key);
[[nodiscard]] qint64 integer(const QVariantMap& map, const QString& key);
// ISO-8601 text (with "Z" or an offset that instant, without a zone local time) or a
// number of milliseconds since the epoch, read as local time.
[[nodiscard]] DateTime time(const QVariantMap& map, const QString& key);
// None when the key is missing or null.
[[nodiscard]] std::optional<DateTime> optionalTime(const QVariantMap& map, const QString& key);

// The same over the JSON object a map form is read from: each value is taken as its
// QVariant (as QJsonObject::toVariantMap() gives it), so a record reads alike, or fails
// alike, either way. Only the keys asked for are converted.
[[nodiscard]] QString text(const QJsonObject& object, const QString& key);
[[nodiscard]] qint64 integer(const QJsonObject& object, const QString& key);
[[nodiscard]] DateTime time(const QJsonObject& object, const QString& key);
[[nodiscard]] std::optional<DateTime> optionalTime(const QJsonObject& object, const QString& key);

// UTC ISO-8601 text with milliseconds, as the tables store times.
[[nodiscard]] QString timeText(const DateTime& time);

// Equality by instant; two absent times are equal.
[[nodiscard]] inline bool sameInstant(const std::optional<DateTime>& a, const std::optional<DateTime>& b) {
    return a.has_value() == b.has_value() && (!a || a->isAtSameMomentAs(*b));
}

} // namespace lw::recordmap
