// SPDX-License-Identifier: MIT
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace lw {

// The backend's user record as it arrives (GET /user, session.user).
struct BackendUser {
    QJsonObject raw;

    [[nodiscard]] QString id() const { return raw.value(QStringLiteral("id")).toString(); }
    [[nodiscard]] std::optional<QString> email() const {
        const QJsonValue v = raw.value(QStringLiteral("email"));
        return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
    }
    [[nodiscard]] QJsonObject appMetadata() const {
        return raw.value(QStringLiteral("app_metadata")).toObject();
    }
    [[nodiscard]] std::optional<QJsonObject> userMetadata() const {
        const QJsonValue v = raw.value(QStringLiteral("user_metadata"));
        return v.isObject() ? std::optional<QJsonObject>(v.toObject()) : std::nullopt;
    }
    [[nodiscard]] QJsonArray identities() const { return raw.value(QStringLiteral("identities")).toArray(); }
};

// A signed-in session: the access token (a JWT), the single-use refresh token, the
// expiry in seconds since the epoch of the server's clock and the user. Whether it has
// expired is the client's judgement (BackendClient::isExpired), never the device's clock.
struct Session {
    QString accessToken;
    QString refreshToken;
    qint64 expiresAt = 0;
    BackendUser user;
    // For a session received in this run: when it expires on the elapsed clock
    // (SessionClock), from the lifetime the server gave it. Not stored.
    std::optional<qint64> expiresAtElapsedMs;

    [[nodiscard]] QJsonObject toJson() const;
    // A session answer of the auth service (or a stored one); none without both tokens.
    [[nodiscard]] static std::optional<Session> fromJson(const QJsonObject& json);
};

} // namespace lw
