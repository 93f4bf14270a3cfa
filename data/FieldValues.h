// SPDX-License-Identifier: MIT
#pragma once

#include "data/Value.h"
#include "engine/time/DateTime.h"
#include "engine/time/DateTimeTextConverter.h"

#include <QHashFunctions>
#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <optional>

// Per-kind conversions of row and companion fields (text, 64-bit integer, real, time,
// optional), shared by every table.
namespace lw::fieldvalues {

inline QVariant toSql(const QString& v) {
    return v.isNull() ? QVariant(QStringLiteral("")) : QVariant(v);
}
inline QVariant toSql(qint64 v) {
    return QVariant::fromValue<qint64>(v);
}
inline QVariant toSql(double v) {
    return QVariant::fromValue<double>(v);
}
inline QVariant toSql(const DateTime& v) {
    return DateTimeTextConverter::toText(v);
}

inline QJsonValue toJson(const QString& v) {
    return v;
}
inline QJsonValue toJson(qint64 v) {
    return v;
}
inline QJsonValue toJson(double v) {
    return v;
}
inline QJsonValue toJson(const DateTime& v) {
    return v.millisecondsSinceEpoch();
}
template <typename T> QJsonValue toJson(const std::optional<T>& v) {
    return v ? toJson(*v) : QJsonValue(QJsonValue::Null);
}

inline QString toText(const QString& v) {
    return v;
}
inline QString toText(qint64 v) {
    return QString::number(v);
}
inline QString toText(double v) {
    QString text = QString::number(v, 'g', 17);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}
inline QString toText(const DateTime& v) {
    return v.toString();
}
template <typename T> QString toText(const std::optional<T>& v) {
    return v ? toText(*v) : QStringLiteral("null");
}

inline size_t hash(const QString& v, size_t seed) {
    return qHash(v, seed);
}
inline size_t hash(qint64 v, size_t seed) {
    return qHash(v, seed);
}
// -0.0 == 0.0, so both must hash alike.
inline size_t hash(double v, size_t seed) {
    return qHash(v == 0.0 ? 0.0 : v, seed);
}
inline size_t hash(const DateTime& v, size_t seed) {
    return qHash(v, seed);
}
template <typename T> size_t hash(const std::optional<T>& v, size_t seed) {
    return v ? hash(*v, seed) : qHash(0x9e3779b9u, seed);
}

// The text form of a companion field: Value(…) or Value.absent().
template <typename T> QString stateText(const Value<T>& v) {
    if (v.isAbsent())
        return QStringLiteral("Value.absent()");
    if (v.isNull())
        return QStringLiteral("Value(null)");
    return QStringLiteral("Value(") + toText(v.value()) + QStringLiteral(")");
}

// The SQL value of a present companion field; present NULL is an invalid QVariant.
template <typename T> QVariant presentToSql(const Value<T>& v) {
    return v.hasValue() ? toSql(v.value()) : QVariant();
}

} // namespace lw::fieldvalues
