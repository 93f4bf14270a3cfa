// SPDX-License-Identifier: MIT
#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace lw {

// The row helpers of the upload.
namespace UploadRows {

// created_at, updated_at and deleted_at as UTC ISO-8601 texts: a date-time value is
// converted to UTC, whole seconds since the epoch (integer, the integer part of a
// floating-point number, a decimal integer text) become the instant's text with
// milliseconds and "Z"; anything else (ISO texts included) stays. Throws
// std::range_error for a number outside the representable dates.
[[nodiscard]] QVariantMap normalizeRowTimestamps(const QVariantMap& row);
// A text that reads as an ISO-8601 date-time (a space instead of "T" is accepted).
[[nodiscard]] bool isIsoDateTime(const QVariant& value);
// The first row of every non-empty text "id", in order; rows without one are dropped.
[[nodiscard]] QList<QVariantMap> dedupeById(const QList<QVariantMap>& rows);
// Consecutive pieces of at most `size`.
template <typename T> [[nodiscard]] QList<QList<T>> chunked(const QList<T>& items, qsizetype size) {
    QList<QList<T>> chunks;
    for (qsizetype start = 0; start < items.size(); start += size)
        chunks.append(items.mid(start, size));
    return chunks;
}
// The number of rows a guarded procedure reports: an integer, the integer part of
// another number, an integer text, or a one-element list of those; none otherwise.
[[nodiscard]] std::optional<qint64> affectedRowCount(const QJsonValue& result);

} // namespace UploadRows

} // namespace lw
