// SPDX-License-Identifier: MIT
#include "sync/backend/Session.h"

#include "sync/backend/SessionDiagnostics.h"

namespace lw {

// Turns a session into JSON and reads one back, keeping the user record as it arrived. The expiry
// on the elapsed clock is not written, so fromJson() returns it unset.
QJsonObject Session::toJson() const {
    return {{"access_token", accessToken},
            {"refresh_token", refreshToken},
            {"expires_at", expiresAt},
            {"user", user.raw}};
}

std::optional<Session> Session::fromJson(const QJsonObject& json) {
    Session s;
    s.accessToken = json.value(QStringLiteral("access_token")).toString();
    s.refreshToken = json.value(QStringLiteral("refresh_token")).toString();
    if (s.accessToken.isEmpty() || s.refreshToken.isEmpty())
        return std::nullopt;
    const QJsonValue expiresAt = json.value(QStringLiteral("expires_at"));
    // A value that is not a number, even digits in a string, falls through to the token's exp; if
    // that cannot be read either, expiresAt stays 0.
    if (expiresAt.isDouble()) {
        s.expiresAt = static_cast<qint64>(expiresAt.toDouble());
    } else if (const auto claims = decodeJwtClaims(s.accessToken)) {
        // Older servers send no expires_at: the token's own exp holds it.
        s.expiresAt = static_cast<qint64>(claims->value(QStringLiteral("exp")).toDouble());
    }
    s.user.raw = json.value(QStringLiteral("user")).toObject();
    return s;
}

} // namespace lw
