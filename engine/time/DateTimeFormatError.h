// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>

#include <QString>

namespace lw {

// A time text that is not ISO-8601.
class DateTimeFormatError : public std::runtime_error {
  public:
    explicit DateTimeFormatError(const QString& text)
        : std::runtime_error(QStringLiteral("Invalid date format: %1").arg(text).toStdString()) {}
};

} // namespace lw
