// SPDX-License-Identifier: MIT
#include "sync/service/AccountGoneCheck.h"

#include "sync/backend/BackendErrors.h"
#include "sync/backend/SupabaseService.h"

namespace lw {

bool AccountGoneCheck::mayMeanAccountGone(const RestError& error) {
    return error.code().value_or(QString()) == QStringLiteral("23503");
}

QCoro::Task<bool> AccountGoneCheck::signOutIfGone() {
    BackendClient* client = SupabaseService::client();
    if (!client)
        co_return false;
    const bool gone = co_await client->endSessionIfAccountGone();
    co_return gone;
}

} // namespace lw
