// SPDX-License-Identifier: MIT
#include "data/Filter.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace lw {

// Builds row conditions as three parts kept in step: SQL text with ? placeholders, the values in
// placeholder order, and the columns named. The factories each make a condition on one column, and
// the && operator joins conditions into larger ones. Values are bound, while column names go into
// the text as given.
Filter Filter::equals(const QString& column, const QVariant& value) {
    return Filter(column + u" = ?"_s, {value}, {column});
}

Filter Filter::isNull(const QString& column) {
    return Filter(column + u" IS NULL"_s, {}, {column});
}

Filter Filter::isNotNull(const QString& column) {
    return Filter(column + u" IS NOT NULL"_s, {}, {column});
}

Filter Filter::inList(const QString& column, const QStringList& values) {
    // One JSON parameter instead of one per value keeps long lists within SQLite's
    // parameter limit.
    return inJsonArray(column, jsonArrayText(values));
}

Filter Filter::inJsonArray(const QString& column, const QString& jsonArray) {
    return Filter(column + u" IN (SELECT value FROM json_each(?))"_s, {jsonArray}, {column});
}

Filter Filter::operator&&(const Filter& other) const {
    // A side without text adds no condition; joining it would leave empty parentheses, which SQL
    // rejects.
    if (matchesAll())
        return other;
    if (other.matchesAll())
        return *this;
    // Placeholders are positional, so the left side's values must come first, as its text does.
    // The parentheses keep each side whole.
    return Filter(u"(%1) AND (%2)"_s.arg(m_sql, other.m_sql), m_params + other.m_params,
                  m_columns + other.m_columns);
}

QString jsonArrayText(const QStringList& values) {
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(values)).toJson(QJsonDocument::Compact));
}

Filter idEquals(const QString& id) {
    return Filter::equals(u"id"_s, id);
}

Filter userIdEquals(const QString& userId) {
    return Filter::equals(u"user_id"_s, userId);
}

Filter idInListTrashed(const QStringList& ids) {
    return Filter::inList(u"id"_s, ids) && Filter::isNotNull(u"deleted_at"_s);
}

} // namespace lw
