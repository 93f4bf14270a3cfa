// SPDX-License-Identifier: MIT
#include "sync/staging/RowFingerprint.h"

#include "db/SqlCursor.h"
#include "engine/text/JsonText.h"
#include "engine/time/DateTime.h"
#include "engine/time/DateTimeTextConverter.h"
#include "sync/staging/EcmaNumberText.h"
#include "sync/staging/RowRules.h"

#include <QCryptographicHash>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace lw {

// Turns database rows into compact JSON arrays and hashes them, so that rows can be compared by a
// fixed list of columns. rowFingerprint() works from a value map and RowPrints::add() straight
// from a cursor; both must write the same bytes, so a change to appendValue has to be matched in
// appendColumn. The results of add() go into OrderedTextMap objects, where a list holds the pairs
// and a hash gives each key's position. Inserting a known key replaces its text in place and keeps
// its position.
void OrderedTextMap::insert(const QString& key, const QString& value) {
    const auto found = m_index.constFind(key);
    if (found != m_index.constEnd()) {
        m_entries[*found].second = value;
        return;
    }
    m_index.insert(key, m_entries.size());
    m_entries.append({key, value});
}

// An unknown key gives a null string; contains() tells it from a key stored with an empty text.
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

// The order is part of the fingerprint: moving, adding or dropping a name changes the JSON and
// with it the digests, which then no longer match stored ones.
const QStringList& categoryFingerprintColumns() {
    static const QStringList columns{u"id"_s,         u"origin_id"_s,       u"name"_s,       u"color"_s,
                                     u"icon"_s,       u"created_at"_s,      u"updated_at"_s, u"deleted_at"_s,
                                     u"sort_order"_s, u"last_modified_by"_s};
    return columns;
}

const QStringList& promptFingerprintColumns() {
    static const QStringList columns{u"id"_s,         u"origin_id"_s,       u"category_id"_s, u"title"_s,
                                     u"prompt"_s,     u"created_at"_s,      u"updated_at"_s,  u"deleted_at"_s,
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
    // Keeps a real apart from an integer: the real 3 is written "3.0", the integer 3 as "3". A
    // text with a point or an exponent, such as 1.5, stays as it is.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    out.append(text.toLatin1());
}

void appendValue(QByteArray& out, const QVariant& value) {
    // A null variant can still report a type, so this test comes before the switch; otherwise a
    // null integer would be written as 0.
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
        // 9223372036854775807 is still written as bare digits, 9223372036854775808 as a quoted
        // string.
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
        appendJsonString(out,
                         DateTimeTextConverter::toText(DateTime::fromQDateTime(value.toDateTime()).toUtc()));
        return;
    case QMetaType::QByteArray:
        appendJsonString(out, QString::fromUtf8(value.toByteArray()));
        return;
    default:
        appendJsonString(out, value.toString());
    }
}

// The cursor's column as appendValue writes the value SqlCursor::value gives for it.
void appendColumn(QByteArray& out, const SqlCursor& row, int column) {
    switch (row.type(column)) {
    case SqlCursor::Type::Integer:
        out.append(QByteArray::number(row.integer(column)));
        return;
    case SqlCursor::Type::Real:
        appendRealNumber(out, row.real(column));
        return;
    case SqlCursor::Type::Text: {
        // ASCII bytes need no decoding, so they reach the JSON writer without a QString being
        // built.
        const QByteArrayView utf8 = row.utf8(column);
        // Other text goes the way of its QString, which replaces malformed UTF-8.
        if (isAsciiUtf8(utf8))
            appendJsonUtf8(out, utf8);
        else
            appendJsonString(out, row.text(column));
        return;
    }
    case SqlCursor::Type::Blob:
        appendValue(out, row.value(column));
        return;
    case SqlCursor::Type::Null:
        out.append("null");
        return;
    }
}

// A non-empty text, as nonEmptyText() reads the column's value.
std::optional<QString> nonEmptyColumnText(const SqlCursor& row, int column) {
    if (row.type(column) != SqlCursor::Type::Text)
        return std::nullopt;
    QString text = row.text(column);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Lower-case hexadecimal digits, straight into the one string.
QString hexText(QByteArrayView bytes) {
    static const char16_t digits[] = u"0123456789abcdef";
    QString out(bytes.size() * 2, Qt::Uninitialized);
    QChar* d = out.data();
    for (const char byte : bytes) {
        // char may be signed; without the cast a byte such as 0xAF could give a negative index.
        // With it, 0xAF gives "af".
        const auto b = static_cast<unsigned char>(byte);
        *d++ = QChar(digits[b >> 4]);
        *d++ = QChar(digits[b & 0xF]);
    }
    return out;
}

} // namespace

// Positions are looked up once, so column i of the cursor must be columns[i]. indexOf gives -1 for
// an absent name and add() does not test for it: the list must hold id, origin_id and updated_at.
RowPrints::RowPrints(const QStringList& columns)
    : m_columns(int(columns.size())), m_id(int(columns.indexOf(u"id"_s))),
      m_originId(int(columns.indexOf(u"origin_id"_s))), m_updatedAt(int(columns.indexOf(u"updated_at"_s))) {}

void RowPrints::add(const SqlCursor& row) {
    // A row without a usable id is dropped before any map is touched, so fingerprints and
    // columnPrints hold the same keys.
    const std::optional<QString> id = nonEmptyColumnText(row, m_id);
    if (!id)
        return;
    m_json.clear();
    m_json.append('[');
    QString columnHashes;
    // Nine characters a column: up to eight hexadecimal digits of a 32-bit hash and a comma.
    columnHashes.reserve(m_columns * 9);
    for (int column = 0; column < m_columns; ++column) {
        if (column > 0) {
            m_json.append(',');
            columnHashes.append(u',');
        }
        // Marks where this value's bytes begin, so its hash leaves out the comma and the earlier
        // columns.
        const qsizetype start = m_json.size();
        appendColumn(m_json, row, column);
        const auto hash =
            quint32(qHashBits(m_json.constData() + start, size_t(m_json.size() - start), 0x5a17));
        // Leading zeros are not written, so 0x1f gives "1f"; a reader has to split at the commas,
        // not at fixed widths.
        columnHashes.append(QString::number(hash, 16));
    }
    m_json.append(']');
    columnPrints.insert(*id, columnHashes);
    // The hash object is reused; without the reset a digest would also cover the rows before. The
    // view it returns is turned into text before the next reset.
    m_hash.reset();
    m_hash.addData(m_json);
    fingerprints.insert(*id, hexText(m_hash.resultView()));
    if (row.type(m_updatedAt) == SqlCursor::Type::Text) {
        const QByteArrayView utf8 = row.utf8(m_updatedAt);
        const auto time = isAsciiUtf8(utf8) ? DateTimeTextConverter::tryFromUtf8(utf8)
                                            : DateTimeTextConverter::tryFromText(row.text(m_updatedAt));
        if (time)
            updatedAts.insert(*id, utcTimeText(*time));
    }
    if (const std::optional<QString> origin = nonEmptyColumnText(row, m_originId))
        originIds.insert(*id, *origin);
}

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

// toHex() writes lower-case digits as hexText does, so results of both paths compare as plain
// text.
QString rowFingerprint(const QVariantMap& row, const QStringList& columns) {
    return QString::fromLatin1(
        QCryptographicHash::hash(fingerprintJson(row, columns), QCryptographicHash::Sha256).toHex());
}

} // namespace lw
