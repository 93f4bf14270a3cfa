// SPDX-License-Identifier: MIT
#include "sync/ui/AccountSignOut.h"

#include "sync/backend/BackendAccess.h"

namespace lw {

// Ends the session through the backend and completes when that call does.
QCoro::Task<> signOutOfThisDevice(BackendAccess& backend) {
    co_await backend.signOut();
}

} // namespace lw
