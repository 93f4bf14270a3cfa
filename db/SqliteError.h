// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>

#include <QString>

namespace lw {

// A statement the database refused; carries SQLite's extended result code.
class SqliteError : public std::runtime_error {
  public:
    SqliteError(int code, const QString& message) : std::runtime_error(message.toStdString()), m_code(code) {}

    [[nodiscard]] int code() const { return m_code; }

  private:
    int m_code;
};

} // namespace lw
