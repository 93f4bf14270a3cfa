// SPDX-License-Identifier: MIT
#include "sync/service/AccountGoneCheck.h"

#include "sync/backend/BackendAccess.h"
#include "sync/backend/BackendErrors.h"

namespace lw {

// Picks out a refusal by its error code alone, where no code means no match, and leaves the
// verdict to the client; without a client the answer is false.
bool AccountGoneCheck::mayMeanAccountGone(const RestError& error) {
    return error.code().value_or(QString()) == QStringLiteral("23503");
}

QCoro::Task<bool> AccountGoneCheck::signOutIfGone(BackendAccess& backend) {
    BackendClient* client = backend.client();
    if (!client)
        co_return false;
    const bool gone = co_await client->endSessionIfAccountGone();
    co_return gone;
}

} // namespace lw
