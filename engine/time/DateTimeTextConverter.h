// SPDX-License-Identifier: MIT
#pragma once

#include "engine/time/DateTime.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <optional>

namespace lw {

// The text form of times in the tables: UTC ISO-8601 with three millisecond digits,
// three more microsecond digits only when they are not zero, and "Z"
// (2024-03-01T08:15:30.000Z, 2024-03-01T08:15:30.123456Z).
class DateTimeTextConverter {
  public:
    [[nodiscard]] static QString toText(const DateTime& time);

    // ISO-8601: "T" or a blank between date and time, optional seconds and fraction
    // (up to microseconds; further digits are ignored), "Z" or a numeric offset
    // (+02, +0200, +02:00) giving a UTC time, no zone giving a local time. Field values
    // out of range are refused. Throws DateTimeFormatError.
    [[nodiscard]] static DateTime fromText(QStringView text);
    [[nodiscard]] static std::optional<DateTime> tryFromText(QStringView text);
    // The same for UTF-8 text, as SQLite hands it over.
    [[nodiscard]] static std::optional<DateTime> tryFromUtf8(QByteArrayView text);

    // The null-aware form: none is SQL NULL both ways.
    [[nodiscard]] static QVariant toSql(const std::optional<DateTime>& time);
    [[nodiscard]] static std::optional<DateTime> fromSql(const QVariant& value);
};

} // namespace lw
