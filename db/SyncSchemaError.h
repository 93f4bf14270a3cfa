// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>

#include <QString>

namespace lw {

// A schema description the sync client refuses to open a database with.
class SyncSchemaError : public std::runtime_error {
  public:
    explicit SyncSchemaError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

} // namespace lw
