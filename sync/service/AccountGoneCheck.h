// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>

namespace lw {

class BackendAccess;
class RestError;

// An account deleted on another device or online while this one runs: the token still
// opens requests until it expires, but every write is refused because the rows' owner
// is gone (a foreign key violation, 23503). Such a refusal is checked with the auth
// service; when the account is gone, this device signs out as a device that starts
// after the deletion does (its rows, unsent changes included, stay as local data and
// the user is told), instead of retrying the writes and then dropping them.
class AccountGoneCheck {
  public:
    AccountGoneCheck() = delete;

    // The refusal is one that a deleted account explains.
    [[nodiscard]] static bool mayMeanAccountGone(const RestError& error);
    // True when the account is gone and `backend` has signed out.
    static QCoro::Task<bool> signOutIfGone(BackendAccess& backend);
};

} // namespace lw
