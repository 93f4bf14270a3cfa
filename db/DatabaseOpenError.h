// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>

#include <QString>

namespace lw {

// The database file could not be opened; the message names the file and the reason.
class DatabaseOpenError : public std::runtime_error {
  public:
    explicit DatabaseOpenError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

} // namespace lw
