// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Errors.h"

namespace lw {

// An upload held back because the account's backend is older than the change needs: the
// transaction stays queued (nothing is dropped) until the backend has its update, and
// the refusal is what the sync status reports as its upload error.
class BackendOutdatedError : public AppError {
  public:
    using AppError::AppError;
};

} // namespace lw
