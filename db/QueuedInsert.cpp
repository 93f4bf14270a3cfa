// SPDX-License-Identifier: MIT
#include "db/QueuedInsert.h"

#include "db/SchemaStatements.h"
#include "db/SqliteConnection.h"

#include <QHash>

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Rows per queue statement: a power of two up to this many, so a few statement texts
// serve every batch.
constexpr qsizetype maxQueuedRows = 256;

// Between an entry's id and its row's columns.
constexpr QStringView dataKey = u",\"data\":{";

// The texts of the queue statements for `rows` rows, made once per thread (a batch
// runs the same few, each for up to maxQueuedRows rows).
const QString& queuePutsText(qsizetype rows) {
    thread_local QHash<qsizetype, QString> texts;
    auto it = texts.find(rows);
    if (it == texts.end())
        it = texts.insert(rows, SchemaStatements::queuePuts(rows));
    return *it;
}

const QString& markUpdatedRowsText(const QString& table, qsizetype rows) {
    thread_local QHash<std::pair<QString, qsizetype>, QString> texts;
    const std::pair key(table, rows);
    auto it = texts.find(key);
    if (it == texts.end())
        it = texts.insert(key, SchemaStatements::markUpdatedRows(table, rows));
    return *it;
}

bool isNull(const QVariant& value) {
    return sqlBindKind(value.typeId()) == SqlBindKind::Null;
}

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

bool isReal(const QVariant& value) {
    return sqlBindKind(value.typeId()) == SqlBindKind::Real;
}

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

// Writes queue entries into a buffer sized up front, unit by unit: the entries of a
// batch are a few megabytes of text, and appending them to growing strings cost more
// than the rows' inserts.
class EntryWriter {
  public:
    explicit EntryWriter(char16_t* out) : m_out(out) {}

    [[nodiscard]] char16_t* end() const { return m_out; }

    // The most units `text` takes as a JSON string.
    static qsizetype stringBound(qsizetype size) { return size * 6 + 2; }
    // The most units an integer or a real takes.
    static constexpr qsizetype numberBound = 32;

    void append(QStringView text) {
        std::memcpy(m_out, text.utf16(), text.size() * sizeof(char16_t));
        m_out += text.size();
    }
    void appendAscii(const char* text, qsizetype size) {
        for (qsizetype i = 0; i < size; ++i)
            *m_out++ = char16_t(uchar(text[i]));
    }

    // A JSON string as SQLite's JSON functions write text: only the quote, the backslash
    // and control characters are escaped, the latter by their short form where JSON has
    // one.
    void appendString(const QString& text) {
        *m_out++ = u'"';
        const char16_t* chars = reinterpret_cast<const char16_t*>(text.constData());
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
            const char16_t c = chars[i];
            if (!needsEscape(c))
                continue;
            append(QStringView(chars + plain, i - plain));
            plain = i + 1;
            *m_out++ = u'\\';
            switch (c) {
            case u'"':
            case u'\\':
                *m_out++ = c;
                break;
            case u'\b':
                *m_out++ = u'b';
                break;
            case u'\t':
                *m_out++ = u't';
                break;
            case u'\n':
                *m_out++ = u'n';
                break;
            case u'\f':
                *m_out++ = u'f';
                break;
            case u'\r':
                *m_out++ = u'r';
                break;
            default:
                appendAscii("u00", 3);
                *m_out++ = char16_t("0123456789abcdef"[c >> 4]);
                *m_out++ = char16_t("0123456789abcdef"[c & 0xf]);
            }
        }
        append(QStringView(chars + plain, size - plain));
        *m_out++ = u'"';
    }

    void appendInteger(qint64 value) {
        char text[24];
        const auto result = std::to_chars(text, text + sizeof text, value);
        appendAscii(text, result.ptr - text);
    }

    // A REAL as SQLite's JSON functions write it ("%!.15g"). A NaN is bound as NULL; a
    // zero is stored as the integer 0, so a negative zero reads back as 0.0.
    void appendReal(double value) {
        if (std::isnan(value)) {
            appendAscii("null", 4);
            return;
        }
        // Whole numbers below 10^15 have at most 15 digits, all of them printed, and the
        // "!" adds ".0".
        if (std::trunc(value) == value && std::fabs(value) < 1e15) {
            appendInteger(qint64(value));
            appendAscii(".0", 2);
            return;
        }
        char text[numberBound];
        sqlite3_snprintf(int(sizeof text), text, "%!.15g", value);
        appendAscii(text, qsizetype(std::strlen(text)));
    }

  private:
    char16_t* m_out;
};

} // namespace

QueuedInsert::QueuedInsert(const SyncTable& table, const QStringList& columns)
    : m_table(table.name), m_head(uR"({"op":"PUT","type":"%1","id":)"_s.arg(table.name)),
      m_idValue(int(columns.indexOf(u"id"_s))), m_valueCount(int(columns.size())) {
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

qsizetype QueuedInsert::entryBound(const QVariant* row) const {
    const auto bound = [](const QVariant* value, SyncColumnType type) -> qsizetype {
        if (value && type == SyncColumnType::Text && value->typeId() == QMetaType::QString)
            return EntryWriter::stringBound(static_cast<const QString*>(value->constData())->size());
        return EntryWriter::numberBound;
    };
    qsizetype size = m_head.size() + dataKey.size() + 2 +
                     bound(m_idValue >= 0 ? row + m_idValue : nullptr, SyncColumnType::Text);
    for (const Column& column : m_columns)
        size += column.key.size() + bound(column.value >= 0 ? row + column.value : nullptr, column.type);
    return size;
}

char16_t* QueuedInsert::writeEntry(char16_t* out, const QVariant* row) const {
    EntryWriter writer(out);
    const auto append = [&writer](const QVariant* value, SyncColumnType type) {
        if (!value || isNull(*value)) {
            writer.appendAscii("null", 4);
            return;
        }
        switch (type) {
        case SyncColumnType::Text:
            writer.appendString(*static_cast<const QString*>(value->constData()));
            break;
        case SyncColumnType::Integer:
            writer.appendInteger(value->toLongLong());
            break;
        case SyncColumnType::Real:
            writer.appendReal(value->toDouble());
            break;
        }
    };
    writer.append(m_head);
    append(m_idValue >= 0 ? row + m_idValue : nullptr, SyncColumnType::Text);
    writer.append(dataKey);
    for (const Column& column : m_columns) {
        writer.append(column.key);
        append(column.value >= 0 ? row + column.value : nullptr, column.type);
    }
    writer.appendAscii("}}", 2);
    return writer.end();
}

void QueuedInsert::dropInsertTrigger(SqliteConnection& c, const SyncTable& table) {
    c.execute(u"DROP TRIGGER "_s + SchemaStatements::uploadTriggerNames(table).first());
}

void QueuedInsert::createInsertTrigger(SqliteConnection& c, const SyncTable& table) {
    c.execute(SchemaStatements::uploadTriggers(table).first().sql);
}

QList<qsizetype> QueuedInsert::insert(SqliteConnection& c, const QString& sql, const QVariantList& values,
                                      bool ignoresExisting) const {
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

void QueuedInsert::queue(SqliteConnection& c, const QVariantList& values,
                         const QList<qsizetype>& rows) const {
    if (rows.isEmpty() || m_idValue < 0)
        return;
    c.execute(SchemaStatements::takeTransactionId());
    const QueryResult current = c.select(SchemaStatements::currentTransactionId());
    // Without its counter row the trigger queues nothing either.
    if (current.rows.isEmpty())
        return;
    const QVariant transactionId = current.rows.first().first();
    // The entries of a run are written one after the other into one buffer, which
    // the statement's values view until it has run; it is kept for the thread's next
    // batch.
    thread_local QString text;
    for (qsizetype first = 0; first < rows.size();) {
        qsizetype count = 1;
        while (count * 2 <= rows.size() - first && count * 2 <= maxQueuedRows)
            count *= 2;
        qsizetype bound = 0;
        for (qsizetype i = first; i < first + count; ++i)
            bound += entryBound(values.constData() + rows.at(i) * m_valueCount);
        if (text.size() < bound)
            text.resize(bound);
        char16_t* const start = reinterpret_cast<char16_t*>(text.data());
        char16_t* end = start;
        QList<qsizetype> ends;
        ends.reserve(count);
        for (qsizetype i = first; i < first + count; ++i) {
            end = writeEntry(end, values.constData() + rows.at(i) * m_valueCount);
            ends.append(end - start);
        }
        QVariantList entries;
        entries.reserve(count * 2);
        QVariantList ids;
        ids.reserve(count);
        qsizetype entryStart = 0;
        for (qsizetype i = 0; i < count; ++i) {
            entries.append(transactionId);
            entries.append(QString::fromRawData(text.constData() + entryStart, ends.at(i) - entryStart));
            entryStart = ends.at(i);
            ids.append(values.at(rows.at(first + i) * m_valueCount + m_idValue));
        }
        c.execute(queuePutsText(count), entries);
        c.execute(markUpdatedRowsText(m_table, count), ids);
        first += count;
    }
}

} // namespace lw
