// SPDX-License-Identifier: MIT
#include "sync/client/QueuedInsert.h"

#include "sync/client/SchemaStatements.h"
#include "sync/client/SqliteConnection.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Rows per queue statement: a power of two up to this many, so a few statement texts
// serve every batch.
constexpr qsizetype maxQueuedRows = 256;

bool isNull(const QVariant& value) { return sqlBindKind(value.typeId()) == SqlBindKind::Null; }

bool isInteger(const QVariant& value) {
    switch (sqlBindKind(value.typeId())) {
    case SqlBindKind::Integer:
        return true;
    case SqlBindKind::UnsignedInteger:
        // Larger ones are refused when bound.
        return value.toULongLong() <= quint64(std::numeric_limits<qint64>::max());
    default:
        return false;
    }
}

bool isReal(const QVariant& value) { return sqlBindKind(value.typeId()) == SqlBindKind::Real; }

// Whether any of the four UTF-16 units in `w` is a control character, a quote or a
// backslash (may also answer yes for a unit above one that is).
bool needsEscape(quint64 w) {
    constexpr quint64 ones = 0x0001000100010001ULL;
    constexpr quint64 highs = 0x8000800080008000ULL;
    const quint64 quote = w ^ (ones * u'"');
    const quint64 backslash = w ^ (ones * u'\\');
    return (((w - ones * 0x20) & ~w) | ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash)) & highs;
}

bool needsEscape(char16_t c) {
    return c < 0x20 || c == u'"' || c == u'\\';
}

// A JSON string as SQLite's JSON functions write text: only the quote, the backslash
// and control characters are escaped, the latter by their short form where JSON has
// one.
void appendString(QString& out, const QString& text) {
    out += u'"';
    const QChar* chars = text.constData();
    const qsizetype size = text.size();
    qsizetype plain = 0;
    for (qsizetype i = 0; i < size; ++i) {
        // Four units at a time while none needs escaping.
        while (i + 4 <= size) {
            quint64 w;
            std::memcpy(&w, chars + i, sizeof w);
            if (needsEscape(w))
                break;
            i += 4;
        }
        if (i >= size)
            break;
        const char16_t c = chars[i].unicode();
        if (!needsEscape(c))
            continue;
        out.append(chars + plain, i - plain);
        plain = i + 1;
        out += u'\\';
        switch (c) {
        case u'"':
        case u'\\':
            out += QChar(c);
            break;
        case u'\b':
            out += u'b';
            break;
        case u'\t':
            out += u't';
            break;
        case u'\n':
            out += u'n';
            break;
        case u'\f':
            out += u'f';
            break;
        case u'\r':
            out += u'r';
            break;
        default:
            out += u"u00"_s;
            out += QLatin1Char("0123456789abcdef"[c >> 4]);
            out += QLatin1Char("0123456789abcdef"[c & 0xf]);
        }
    }
    out.append(chars + plain, size - plain);
    out += u'"';
}

// A REAL as SQLite's JSON functions write it ("%!.15g"). A NaN is bound as NULL; a zero
// is stored as the integer 0, so a negative zero reads back as 0.0.
void appendReal(QString& out, double value) {
    if (std::isnan(value)) {
        out += u"null"_s;
        return;
    }
    // Whole numbers below 10^15 have at most 15 digits, all of them printed, and the
    // "!" adds ".0".
    if (std::trunc(value) == value && std::fabs(value) < 1e15) {
        out += QString::number(qint64(value));
        out += u".0"_s;
        return;
    }
    char text[64];
    sqlite3_snprintf(int(sizeof text), text, "%!.15g", value);
    out += QLatin1StringView(text);
}

} // namespace

QueuedInsert::QueuedInsert(const SyncTable& table, const QStringList& columns)
    : m_table(table.name), m_head(uR"({"op":"PUT","type":"%1","id":)"_s.arg(table.name)), m_idValue(int(columns.indexOf(u"id"_s))),
      m_valueCount(int(columns.size())) {
    for (const SyncColumn& column : table.columns) {
        const QString key = (m_columns.isEmpty() ? u"\""_s : u",\""_s) + column.name + u"\":"_s;
        m_columns.append({key, int(columns.indexOf(column.name)), column.type});
    }
}

bool QueuedInsert::stored(const QVariant& value, SyncColumnType type) const {
    if (isNull(value))
        return true;
    switch (type) {
    case SyncColumnType::Text:
        return value.typeId() == QMetaType::QString;
    case SyncColumnType::Integer:
        return isInteger(value);
    case SyncColumnType::Real:
        return isReal(value);
    }
    return false;
}

bool QueuedInsert::writesEntries(const QVariantList& values) const {
    if (m_valueCount == 0 || values.size() % m_valueCount != 0)
        return false;
    for (qsizetype row = 0; row < values.size(); row += m_valueCount) {
        if (m_idValue >= 0 && !stored(values.at(row + m_idValue), SyncColumnType::Text))
            return false;
        for (const Column& column : m_columns) {
            if (column.value >= 0 && !stored(values.at(row + column.value), column.type))
                return false;
        }
    }
    return true;
}

QString QueuedInsert::putEntry(const QVariant* row) const {
    qsizetype size = m_head.size() + 16;
    for (const Column& column : m_columns) {
        size += column.key.size() + 24;
        if (column.value >= 0 && row[column.value].typeId() == QMetaType::QString)
            size += static_cast<const QString*>(row[column.value].constData())->size();
    }
    if (m_idValue >= 0 && row[m_idValue].typeId() == QMetaType::QString)
        size += static_cast<const QString*>(row[m_idValue].constData())->size();
    QString out;
    out.reserve(size);
    const auto append = [&out](const QVariant* value, SyncColumnType type) {
        if (!value || isNull(*value)) {
            out += u"null"_s;
            return;
        }
        switch (type) {
        case SyncColumnType::Text:
            appendString(out, *static_cast<const QString*>(value->constData()));
            break;
        case SyncColumnType::Integer:
            out += QString::number(value->toLongLong());
            break;
        case SyncColumnType::Real:
            appendReal(out, value->toDouble());
            break;
        }
    };
    out += m_head;
    append(m_idValue >= 0 ? row + m_idValue : nullptr, SyncColumnType::Text);
    out += uR"(,"data":{)"_s;
    for (const Column& column : m_columns) {
        out += column.key;
        append(column.value >= 0 ? row + column.value : nullptr, column.type);
    }
    out += u"}}"_s;
    return out;
}

void QueuedInsert::dropInsertTrigger(SqliteConnection& c, const SyncTable& table) {
    c.execute(u"DROP TRIGGER "_s + SchemaStatements::uploadTriggerNames(table).first());
}

void QueuedInsert::createInsertTrigger(SqliteConnection& c, const SyncTable& table) {
    c.execute(SchemaStatements::uploadTriggers(table).first().sql);
}

QList<qsizetype> QueuedInsert::insert(SqliteConnection& c, const QString& sql, const QVariantList& values, bool ignoresExisting) const {
    const qsizetype rowCount = values.size() / m_valueCount;
    QList<qsizetype> inserted;
    if (ignoresExisting && m_idValue >= 0) {
        // The ids of the rows inserted, in insert order. A row is skipped for its id
        // (missing, or that of a row inserted before; the integrity check lets no other
        // NULL through), so the rows matched in turn are the inserted ones.
        qsizetype next = 0;
        c.forEachRow(sql + u" RETURNING id"_s, values, [&](const SqlCursor& cursor) {
            while (next < rowCount) {
                const QVariant& id = values.at(next * m_valueCount + m_idValue);
                if (!isNull(id) && cursor.textEquals(0, *static_cast<const QString*>(id.constData())))
                    break;
                ++next;
            }
            if (next < rowCount)
                inserted.append(next++);
        });
        return inserted;
    }
    // A plain insert inserts every row or fails.
    c.execute(sql, values);
    inserted.reserve(rowCount);
    for (qsizetype i = 0; i < rowCount; ++i)
        inserted.append(i);
    return inserted;
}

void QueuedInsert::queue(SqliteConnection& c, const QVariantList& values, const QList<qsizetype>& rows) const {
    if (rows.isEmpty() || m_idValue < 0)
        return;
    c.execute(SchemaStatements::takeTransactionId());
    const QueryResult current = c.select(SchemaStatements::currentTransactionId());
    // Without its counter row the trigger queues nothing either.
    if (current.rows.isEmpty())
        return;
    const QVariant transactionId = current.rows.first().first();
    for (qsizetype first = 0; first < rows.size();) {
        qsizetype count = 1;
        while (count * 2 <= rows.size() - first && count * 2 <= maxQueuedRows)
            count *= 2;
        QVariantList entries;
        entries.reserve(count * 2);
        QVariantList ids;
        ids.reserve(count);
        for (qsizetype i = first; i < first + count; ++i) {
            const QVariant* row = values.constData() + rows.at(i) * m_valueCount;
            entries.append(transactionId);
            entries.append(putEntry(row));
            ids.append(row[m_idValue]);
        }
        c.execute(SchemaStatements::queuePuts(count), entries);
        c.execute(SchemaStatements::markUpdatedRows(m_table, count), ids);
        first += count;
    }
}

} // namespace lw
