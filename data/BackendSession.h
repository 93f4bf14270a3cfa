// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Errors.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace lw {

// The session has ended (or there is none): the user must sign in again.
class SessionEndedError : public AppError {
  public:
    using AppError::AppError;
};

// The hosted backend's session as the pages read it: who is signed in, and what the
// server holds of them. The sync service implements it over its session; the
// application hands that implementation to the pages at start-up, tests give fakes.
class BackendSession {
  public:
    BackendSession() = default;
    BackendSession(const BackendSession&) = delete;
    BackendSession& operator=(const BackendSession&) = delete;
    virtual ~BackendSession() = default;

    // The signed-in user's id; none when nobody is signed in.
    [[nodiscard]] virtual std::optional<QString> currentUserId() const = 0;
    // Whether that user has a prompt outside the trash on the server. Throws on failure,
    // a SessionEndedError when the session has ended.
    virtual QCoro::Task<bool> userHasLivePrompts(QString userId) = 0;
};

} // namespace lw
