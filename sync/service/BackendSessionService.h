// SPDX-License-Identifier: MIT
#pragma once

#include "data/BackendSession.h"

namespace lw {

// The backend session of the sync service's session client, for the pages.
class BackendSessionService final : public BackendSession {
  public:
    [[nodiscard]] std::optional<QString> currentUserId() const override;
    QCoro::Task<bool> userHasLivePrompts(QString userId) override;
};

} // namespace lw
