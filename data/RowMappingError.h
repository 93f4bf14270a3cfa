// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>

#include <QString>

namespace lw {

// A result row that does not make a row of its table: a required column is NULL or
// missing, or a time text does not parse.
class RowMappingError : public std::runtime_error {
  public:
    explicit RowMappingError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

} // namespace lw
