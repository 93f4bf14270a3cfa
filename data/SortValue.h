// SPDX-License-Identifier: MIT
#pragma once

#include "db/SqlCursor.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <optional>

namespace lw {

// A value of an ORDER BY column as SQLite stored it, compared the way SQLite's ORDER
// BY compares values of the BINARY collation: NULL first, then numbers (integers and
// reals by value), then texts by their UTF-8 bytes, which is their code point order.
// Keeping these instead of the mapped fields lets a list be patched in exactly the
// order a fresh read would give, whatever form a time's text has.
class SortValue {
  public:
    // The cursor's value, sharing `known` when it holds the same text; none for a blob,
    // which this does not compare.
    [[nodiscard]] static std::optional<SortValue> read(const SqlCursor& cursor, int column,
                                                       const QString* known) {
        SortValue value;
        switch (cursor.type(column)) {
        case SqlCursor::Type::Null:
            return value;
        case SqlCursor::Type::Integer:
            value.m_kind = Kind::Integer;
            value.m_integer = cursor.integer(column);
            return value;
        case SqlCursor::Type::Real:
            value.m_kind = Kind::Real;
            value.m_real = cursor.real(column);
            return value;
        case SqlCursor::Type::Text:
            value.m_kind = Kind::Text;
            value.m_text = known && cursor.textEquals(column, *known) ? *known : cursor.text(column);
            return value;
        case SqlCursor::Type::Blob:
            break;
        }
        return std::nullopt;
    }

    // The text, when the value is one.
    [[nodiscard]] const QString* text() const { return m_kind == Kind::Text ? &m_text : nullptr; }

    // < 0, 0 or > 0 as `a` sorts before, with or after `b` in ascending order.
    [[nodiscard]] friend int compare(const SortValue& a, const SortValue& b) {
        const int rankA = a.rank();
        const int rankB = b.rank();
        if (rankA != rankB)
            return rankA < rankB ? -1 : 1;
        switch (a.m_kind) {
        case Kind::Null:
            return 0;
        case Kind::Text:
            return compareCodePoints(a.m_text, b.m_text);
        case Kind::Integer:
        case Kind::Real:
            break;
        }
        if (a.m_kind == Kind::Integer && b.m_kind == Kind::Integer)
            return a.m_integer < b.m_integer ? -1 : a.m_integer > b.m_integer ? 1 : 0;
        // long double holds every 64-bit integer exactly, so mixed pairs compare exactly
        // as SQLite compares them. SQLite stores no NaN.
        const long double x = a.m_kind == Kind::Integer ? static_cast<long double>(a.m_integer) : a.m_real;
        const long double y = b.m_kind == Kind::Integer ? static_cast<long double>(b.m_integer) : b.m_real;
        return x < y ? -1 : x > y ? 1 : 0;
    }

    // UTF-16 code units compare like code points except that surrogates (which stand
    // for code points above U+FFFF) must sort after U+E000…U+FFFF.
    [[nodiscard]] static int compareCodePoints(QStringView a, QStringView b) {
        const qsizetype size = std::min(a.size(), b.size());
        for (qsizetype i = 0; i < size; ++i) {
            char16_t x = a[i].unicode();
            char16_t y = b[i].unicode();
            if (x == y)
                continue;
            if (x >= 0xd800 && y >= 0xd800) {
                x = x >= 0xe000 ? char16_t(x - 0x800) : char16_t(x + 0x2000);
                y = y >= 0xe000 ? char16_t(y - 0x800) : char16_t(y + 0x2000);
            }
            return x < y ? -1 : 1;
        }
        return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    }

  private:
    enum class Kind : quint8 { Null, Integer, Real, Text };

    [[nodiscard]] int rank() const {
        switch (m_kind) {
        case Kind::Null:
            return 0;
        case Kind::Integer:
        case Kind::Real:
            return 1;
        case Kind::Text:
            return 2;
        }
        return 0;
    }

    Kind m_kind = Kind::Null;
    // A watch keeps one value per ORDER BY column of each row (three for 50,000
    // prompts make 150,000), so a number takes the room of one.
    union {
        qint64 m_integer = 0;
        double m_real;
    };
    QString m_text;
};

} // namespace lw
