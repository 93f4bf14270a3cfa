// SPDX-License-Identifier: MIT
#include "db/SqlCursor.h"

#include <sqlite3.h>

#include <cstring>

namespace lw {

// Reads the columns of the row a SQLite statement currently stands on and turns them into Qt
// values. The accessors go through one statement handle, which the cursor itself neither steps nor
// finalizes. textEquals() builds on utf8() and isAsciiUtf8() to compare without decoding where it
// can, while value() picks the accessor that matches the column's storage class.
int SqlCursor::columnCount() const {
    return sqlite3_column_count(m_statement);
}

SqlCursor::Type SqlCursor::type(int column) const {
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return Type::Integer;
    case SQLITE_FLOAT:
        return Type::Real;
    case SQLITE_TEXT:
        return Type::Text;
    case SQLITE_BLOB:
        return Type::Blob;
    default:
        return Type::Null;
    }
}

QString SqlCursor::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(m_statement, column));
}

bool SqlCursor::isNull(int column) const {
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

QString SqlCursor::text(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    // Asked for after the text: sqlite3_column_text() may convert the value to UTF-8, and the size
    // must be that of the converted form.
    const int size = sqlite3_column_bytes(m_statement, column);
    return data ? QString::fromUtf8(data, size) : QString();
}

QByteArrayView SqlCursor::utf8(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return data ? QByteArrayView(data, sqlite3_column_bytes(m_statement, column)) : QByteArrayView();
}

bool isAsciiUtf8(QByteArrayView bytes) {
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    // Eight bytes at a time: of 19 bytes this loop tests 0 to 15, the next one 16 to 18.
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        // Copied because the text may start at an address not aligned for a quint64.
        std::memcpy(&word, data + i, sizeof word);
        // The mask holds the top bit of each byte, so the machine's byte order does not matter.
        if (word & 0x8080808080808080ull)
            return false;
    }
    for (; i < size; ++i) {
        if (static_cast<uchar>(data[i]) >= 0x80)
            return false;
    }
    return true;
}

bool SqlCursor::textEquals(int column, QStringView text) const {
    const QByteArrayView bytes = utf8(column);
    // Decoding never makes more UTF-16 units than there are bytes.
    if (bytes.size() < text.size())
        return false;
    // ASCII text decodes to one UTF-16 unit per byte, so it compares as Latin-1 (which
    // Qt does with SIMD); anything else is decoded exactly as text() would decode it.
    if (isAsciiUtf8(bytes))
        return bytes.size() == text.size() && QLatin1StringView(bytes) == text;
    return QString::fromUtf8(bytes) == text;
}

// A NULL column reads as 0 here; isNull() tells the two apart.
qint64 SqlCursor::integer(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

double SqlCursor::real(int column) const {
    return sqlite3_column_double(m_statement, column);
}

QVariant SqlCursor::value(int column) const {
    // The type is read before an accessor runs, as SQLite leaves it undefined after a conversion.
    switch (type(column)) {
    case Type::Integer:
        return QVariant::fromValue<qint64>(integer(column));
    case Type::Real:
        return QVariant::fromValue<double>(real(column));
    case Type::Text:
        return text(column);
    case Type::Blob: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
        return QByteArray(data, sqlite3_column_bytes(m_statement, column));
    }
    case Type::Null:
        break;
    }
    return {};
}

} // namespace lw
