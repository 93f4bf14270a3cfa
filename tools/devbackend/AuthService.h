// SPDX-License-Identifier: MIT
#pragma once

#include "tools/devbackend/DevBackendSettings.h"
#include "tools/devbackend/HttpMessage.h"

#include <QJsonObject>
#include <optional>

namespace lw::devbackend {

// The auth routes under /auth/v1: sign-up (with and without confirmation), password,
// refresh with rotation, PKCE with a test authorize page, recover, logout, user.
// Users, sessions and refresh tokens live in the auth schema of the database.
class AuthService {
  public:
    explicit AuthService(DevBackendContext& context) : m_ctx(context) {}

    // path is the part after /auth/v1.
    HttpResponse handle(const HttpRequest& request, const QString& path);

    // The claims of a valid access token whose session still exists, else none.
    [[nodiscard]] std::optional<QJsonObject> verifyAccessToken(const QByteArray& token,
                                                               Jwt::Failure* failure = nullptr) const;

    // Test and by-hand helpers: confirm an address as its confirmation link would.
    bool confirmEmail(const QString& email);
    // Removes a user with everything that cascades from it.
    void deleteUser(const QString& userId);

  private:
    HttpResponse signUp(const HttpRequest& request);
    HttpResponse token(const HttpRequest& request);
    HttpResponse passwordGrant(const HttpRequest& request, const QJsonObject& body);
    HttpResponse refreshGrant(const HttpRequest& request, const QJsonObject& body);
    HttpResponse pkceGrant(const HttpRequest& request, const QJsonObject& body);
    HttpResponse authorizePage(const HttpRequest& request);
    HttpResponse authorizeConsent(const HttpRequest& request);
    HttpResponse verify(const HttpRequest& request);
    HttpResponse recover(const HttpRequest& request);
    HttpResponse logout(const HttpRequest& request);
    HttpResponse user(const HttpRequest& request);

    [[nodiscard]] QJsonObject userObject(const QString& userId) const;
    QJsonObject newSession(const QString& userId, const QString& method);
    [[nodiscard]] QJsonObject sessionResponse(const QString& userId, const QString& sessionId,
                                              const QString& refreshToken, const QString& method) const;
    HttpResponse error(const HttpRequest& request, int status, const QString& code, const QString& message,
                       const QJsonObject& extra = {}) const;
    std::optional<HttpResponse> requireUser(const HttpRequest& request, QJsonObject& claims) const;

    DevBackendContext& m_ctx;
};

[[nodiscard]] QString randomToken(int length);

} // namespace lw::devbackend
