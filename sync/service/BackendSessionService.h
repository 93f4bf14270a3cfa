// SPDX-License-Identifier: MIT
#pragma once

#include "data/BackendSession.h"

namespace lw {

class BackendAccess;

// The backend session of the sync service's session client, for the pages.
class BackendSessionService final : public BackendSession {
  public:
    explicit BackendSessionService(BackendAccess& backend) : m_backend(backend) {}

    [[nodiscard]] std::optional<QString> currentUserId() const override;
    QCoro::Task<bool> userHasLivePrompts(QString userId) override;

  private:
    BackendAccess& m_backend;
};

} // namespace lw
