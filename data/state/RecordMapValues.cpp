// SPDX-License-Identifier: MIT
#include "data/state/RecordMapValues.h"

#include "data/state/RecordMappingError.h"
#include "engine/time/DateTimeTextConverter.h"

#include <QMetaType>

#include <cmath>

namespace lw::recordmap {

namespace {

// `value` is null when the key is missing.
const QVariant& required(const QVariant* value, const QString& key) {
    // A key with a null value counts as missing. The reference returned is to the caller's
    // QVariant, which must outlive its use.
    if (!value || value->isNull())
        throw RecordMappingError(QStringLiteral("Missing value for \"%1\"").arg(key));
    return *value;
}

// The pointer leads into `map` and holds only while the map lives unchanged.
const QVariant* find(const QVariantMap& map, const QString& key) {
    const auto it = map.constFind(key);
    return it == map.constEnd() ? nullptr : &*it;
}

[[noreturn]] void wrongKind(const QString& key, const char* kind) {
    throw RecordMappingError(QStringLiteral("Value of \"%1\" is not %2").arg(key, QLatin1StringView(kind)));
}

// Goes by the stored type, not by what could be converted: a bool or the text "12" is no number.
bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A whole number given as a real (JSON has no integers) is taken; a fraction is not.
std::optional<qint64> wholeNumber(const QVariant& value) {
    if (!isNumber(value))
        return std::nullopt;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        // The bound lies below the qint64 limit of about 9.22e18, so the cast cannot overflow; NaN
        // and infinities are refused before it. 3.0 gives 3, while 3.5 gives none.
        if (!std::isfinite(d) || d != std::floor(d) || std::abs(d) > 9.0e18)
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    return value.toLongLong();
}

DateTime timeFrom(const QVariant& value, const QString& key) {
    if (value.typeId() == QMetaType::QString) {
        const auto parsed = DateTimeTextConverter::tryFromText(value.toString());
        if (!parsed)
            wrongKind(key, "a time");
        return *parsed;
    }
    // Milliseconds become microseconds: 1500 is read as 1,500,000 µs after the epoch. A fraction
    // of a millisecond is refused as not a time.
    if (const auto ms = wholeNumber(value))
        return DateTime::fromMicrosecondsSinceEpoch(*ms * 1000, DateTime::Zone::Local);
    wrongKind(key, "a time");
}

QString textOf(const QVariant* found, const QString& key) {
    const QVariant& value = required(found, key);
    // Checked strictly, because toString() would also turn a number into text.
    if (value.typeId() != QMetaType::QString)
        wrongKind(key, "a text");
    return value.toString();
}

qint64 integerOf(const QVariant* found, const QString& key) {
    const auto number = wholeNumber(required(found, key));
    if (!number)
        wrongKind(key, "an integer");
    return *number;
}

std::optional<DateTime> optionalTimeOf(const QVariant* found, const QString& key) {
    // Only absence gives none; a value that is present but no time still throws.
    if (!found || found->isNull())
        return std::nullopt;
    return timeFrom(*found, key);
}

} // namespace

QString text(const QVariantMap& map, const QString& key) {
    return textOf(find(map, key), key);
}

qint64 integer(const QVariantMap& map, const QString& key) {
    return integerOf(find(map, key), key);
}

DateTime time(const QVariantMap& map, const QString& key) {
    return timeFrom(required(find(map, key), key), key);
}

std::optional<DateTime> optionalTime(const QVariantMap& map, const QString& key) {
    return optionalTimeOf(find(map, key), key);
}

// A missing key gives an undefined QJsonValue, whose QVariant is null: read as missing,
// as the map form leaves it out.
QString text(const QJsonObject& object, const QString& key) {
    // The local QVariant lives until the return, and textOf() hands back a copy, so no reference
    // to it escapes.
    const QVariant value = object.value(key).toVariant();
    return textOf(&value, key);
}

qint64 integer(const QJsonObject& object, const QString& key) {
    // The number may arrive as an integer or as a double; wholeNumber() takes both, so 5 and 5.0
    // read alike.
    const QVariant value = object.value(key).toVariant();
    return integerOf(&value, key);
}

DateTime time(const QJsonObject& object, const QString& key) {
    const QVariant value = object.value(key).toVariant();
    return timeFrom(required(&value, key), key);
}

std::optional<DateTime> optionalTime(const QJsonObject& object, const QString& key) {
    const QVariant value = object.value(key).toVariant();
    return optionalTimeOf(&value, key);
}

QString timeText(const DateTime& time) {
    // Converted to UTC first, so one instant gives the same text whatever zone the time carries.
    return DateTimeTextConverter::toText(time.toUtc());
}

} // namespace lw::recordmap
