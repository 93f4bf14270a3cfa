// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QVariant>

struct sqlite3_stmt;

namespace lw {

// Whether every byte is below 0x80: such UTF-8 decodes to one UTF-16 unit per byte.
[[nodiscard]] bool isAsciiUtf8(QByteArrayView bytes);

// The current row of a running statement; valid only inside a row callback on the
// connection's worker thread.
class SqlCursor {
  public:
    explicit SqlCursor(sqlite3_stmt* statement) : m_statement(statement) {}

    enum class Type { Integer, Real, Text, Blob, Null };

    [[nodiscard]] int columnCount() const;
    [[nodiscard]] Type type(int column) const;
    [[nodiscard]] QString columnName(int column) const;
    [[nodiscard]] bool isNull(int column) const;
    [[nodiscard]] QString text(int column) const;
    // The text as SQLite holds it, valid until the cursor moves on.
    [[nodiscard]] QByteArrayView utf8(int column) const;
    // Whether text(column) would equal `text`, without making a string: lets a reader
    // keep a string it already holds when the stored text has not changed.
    [[nodiscard]] bool textEquals(int column, QStringView text) const;
    [[nodiscard]] qint64 integer(int column) const;
    [[nodiscard]] double real(int column) const;
    // NULL as an invalid QVariant, else qint64, double, QString or QByteArray.
    [[nodiscard]] QVariant value(int column) const;

  private:
    sqlite3_stmt* m_statement;
};

} // namespace lw
