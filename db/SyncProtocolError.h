// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Errors.h"

namespace lw {

// The sync service sent something the client cannot follow, or answered with an error.
class SyncProtocolError : public AppError {
  public:
    explicit SyncProtocolError(const QString& message, int status = 0)
        : AppError(message), m_status(status) {}
    // The HTTP status of a refused request, 0 otherwise.
    [[nodiscard]] int status() const { return m_status; }

  private:
    int m_status;
};

} // namespace lw
