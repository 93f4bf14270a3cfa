// SPDX-License-Identifier: MIT
#include "sync/ui/AccountSignOut.h"

#include "sync/backend/SupabaseService.h"

namespace lw {

QCoro::Task<> signOutOfThisDevice() {
    co_await SupabaseService::signOut();
}

} // namespace lw
