// SPDX-License-Identifier: MIT
#include "sync/staging/RowFingerprint.h"

#include "data/DateTime.h"
#include "data/DateTimeTextConverter.h"
#include "data/JsonText.h"
#include "sync/staging/EcmaNumberText.h"
#include "sync/staging/RowRules.h"

#include <QCryptographicHash>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace lw {

void OrderedTextMap::insert(const QString& key, const QString& value) {
    const auto found = m_index.constFind(key);
    if (found != m_index.constEnd()) {
        m_entries[*found].second = value;
        return;
    }
    m_index.insert(key, m_entries.size());
    m_entries.append({key, value});
}

QString OrderedTextMap::value(const QString& key) const {
    const auto found = m_index.constFind(key);
    return found == m_index.constEnd() ? QString() : m_entries.at(*found).second;
}

QStringList OrderedTextMap::keys() const {
    QStringList keys;
    keys.reserve(m_entries.size());
    for (const auto& [key, value] : m_entries)
        keys.append(key);
    return keys;
}

const QStringList& categoryFingerprintColumns() {
    static const QStringList columns{u"id"_s,         u"origin_id"_s,  u"name"_s,       u"color"_s,
                                     u"icon"_s,       u"created_at"_s, u"updated_at"_s, u"deleted_at"_s,
                                     u"sort_order"_s, u"last_modified_by"_s};
    return columns;
}

const QStringList& promptFingerprintColumns() {
    static const QStringList columns{u"id"_s,         u"origin_id"_s,  u"category_id"_s, u"title"_s,
                                     u"prompt"_s,     u"created_at"_s, u"updated_at"_s,  u"deleted_at"_s,
                                     u"sort_order"_s, u"last_modified_by"_s};
    return columns;
}

namespace {

void appendRealNumber(QByteArray& out, double value) {
    if (!std::isfinite(value)) {
        // JSON has no form for these; they print as JSON.stringify prints them.
        out.append("null");
        return;
    }
    QString text = ecmaNumberText(value);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    out.append(text.toLatin1());
}

void appendValue(QByteArray& out, const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        out.append("null");
        return;
    }
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
        out.append(QByteArray::number(value.toLongLong()));
        return;
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    case QMetaType::ULong: {
        const qulonglong v = value.toULongLong();
        // Beyond 64-bit signed range a number is written as the text of its digits.
        if (v > qulonglong(std::numeric_limits<qint64>::max()))
            appendJsonString(out, QString::number(v));
        else
            out.append(QByteArray::number(v));
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        appendRealNumber(out, value.toDouble());
        return;
    case QMetaType::Bool:
        out.append(value.toBool() ? "true" : "false");
        return;
    case QMetaType::QDateTime:
        appendJsonString(out, DateTimeTextConverter::toText(DateTime::fromQDateTime(value.toDateTime()).toUtc()));
        return;
    case QMetaType::QByteArray:
        appendJsonString(out, QString::fromUtf8(value.toByteArray()));
        return;
    default:
        appendJsonString(out, value.toString());
    }
}

} // namespace

QByteArray fingerprintJson(const QVariantMap& row, const QStringList& columns) {
    QByteArray out;
    out.append('[');
    bool first = true;
    for (const QString& column : columns) {
        if (!first)
            out.append(',');
        first = false;
        appendValue(out, row.value(column));
    }
    out.append(']');
    return out;
}

QString rowFingerprint(const QVariantMap& row, const QStringList& columns) {
    return QString::fromLatin1(QCryptographicHash::hash(fingerprintJson(row, columns), QCryptographicHash::Sha256).toHex());
}

OrderedTextMap rowFingerprints(const QueryResult& rows, const QStringList& columns) {
    OrderedTextMap out;
    for (qsizetype i = 0; i < rows.rows.size(); ++i) {
        const QVariantMap row = rows.rowMap(i);
        if (const auto id = nonEmptyText(row.value(u"id"_s)))
            out.insert(*id, rowFingerprint(row, columns));
    }
    return out;
}

namespace {

// id → value(row) for the rows with a non-empty text id where value gives one.
template<typename Value>
OrderedTextMap textMapOf(const QueryResult& rows, Value value) {
    OrderedTextMap out;
    for (qsizetype i = 0; i < rows.rows.size(); ++i) {
        const QVariantMap row = rows.rowMap(i);
        const auto id = nonEmptyText(row.value(u"id"_s));
        if (!id)
            continue;
        if (const std::optional<QString> text = value(row))
            out.insert(*id, *text);
    }
    return out;
}

} // namespace

OrderedTextMap updatedAtMap(const QueryResult& rows) {
    return textMapOf(rows, [](const QVariantMap& row) -> std::optional<QString> {
        const auto time = parseRowTime(row.value(u"updated_at"_s));
        return time ? std::optional<QString>(utcTimeText(*time)) : std::nullopt;
    });
}

OrderedTextMap originIdMap(const QueryResult& rows) {
    return textMapOf(rows, [](const QVariantMap& row) { return nonEmptyText(row.value(u"origin_id"_s)); });
}

} // namespace lw
