// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <optional>

namespace lw::devbackend {

// HS256 JSON web tokens with the backend's signing secret.
class Jwt {
  public:
    explicit Jwt(QByteArray secret) : m_secret(std::move(secret)) {}

    [[nodiscard]] QByteArray sign(const QJsonObject& claims) const;

    enum class Failure { Malformed, BadSignature, Expired };
    struct Verified {
        std::optional<QJsonObject> claims;
        Failure failure = Failure::Malformed;
    };
    // Checks form, algorithm, signature and "exp" (against now, in seconds).
    [[nodiscard]] Verified verify(const QByteArray& token, qint64 now) const;

  private:
    QByteArray m_secret;
};

[[nodiscard]] QByteArray base64Url(const QByteArray& data);

} // namespace lw::devbackend
