// SPDX-License-Identifier: MIT
#include "tools/devbackend/AuthService.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

namespace lw::devbackend {

namespace {

// Answers the sign-in endpoints of the development backend from rows in the auth schema. A request
// enters through handle, and its handler checks the input, queries the shared connection in m_ctx
// and builds JSON, a small HTML page or a redirect. Password sign-in, automatic confirmation at
// sign-up and the provider flow all end in newSession, which stores a session with its first
// refresh token before signing an access token. The provider flow needs its steps in order: page,
// consent, then code exchange within the seconds set here. Endpoints for a signed-in user pass
// requireUser first, which looks up the session row, so deleting that row ends access before the
// token expires.
constexpr int flowStateSeconds = 300;

// The braces QUuid adds by default are left off because session ids travel inside access tokens
// and are later compared with id::text, which PostgreSQL prints without braces. With braces that
// comparison would never match.
QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// An empty body counts as an empty object, so ok is true and the caller's own checks report the
// absent fields. Malformed JSON, or valid JSON that is not an object such as [1], sets ok to false
// and returns an empty object. Reading fields before testing ok therefore gives empty strings,
// which recover relies on.
QJsonObject parseObject(const QByteArray& body, bool* ok) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body.isEmpty() ? QByteArray("{}") : body, &error);
    *ok = error.error == QJsonParseError::NoError && doc.isObject();
    return doc.object();
}

bool validEmail(const QString& email) {
    static const QRegularExpression pattern(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"));
    return pattern.match(email).hasMatch();
}

bool allowedRedirect(const QString& target) {
    // The application's callback, with or without a query of its own (its state value).
    const QUrl url(target);
    if (url.scheme() == QLatin1String("lanternwise") && url.host() == QLatin1String("login-callback") &&
        url.path().isEmpty() && url.userInfo().isEmpty() && url.port() == -1 && !url.hasFragment())
        return true;
    // Loopback targets may use any port and path, which suits a listener that picks a free port at
    // run time. The host is compared whole, so localhost.example does not pass, and neither does
    // https.
    return url.scheme() == QLatin1String("http") &&
           (url.host() == QLatin1String("127.0.0.1") || url.host() == QLatin1String("localhost"));
}

// Text that does not parse, or is not an object, becomes an empty object; there is no error to
// catch.
QJsonObject jsonObjectOf(const QString& text) {
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

// Draws each character from the operating system's generator. The alphabet has 62 characters and
// bounded(62) yields 0 to 61, so the array's closing null is never picked. The 24 characters of a
// refresh token carry about 143 bits, so a clash between two tokens is not checked for. Changing
// the alphabet means changing the 62 as well.
QString randomToken(int length) {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString out;
    out.reserve(length);
    for (int i = 0; i < length; ++i)
        out.append(QLatin1Char(alphabet[QRandomGenerator::system()->bounded(62)]));
    return out;
}

// The body has two shapes, chosen by the API version the client sends. From 2024-01-01 on, "code"
// is the error name; before that "code" is the HTTP status as a number and the name moves to
// "error_code". The error name is in the x-sb-error-code header in both cases.
HttpResponse AuthService::error(const HttpRequest& request, int status, const QString& code,
                                const QString& message, const QJsonObject& extra) const {
    QJsonObject body;
    HeaderList headers{{"x-sb-error-code", code.toUtf8()}};
    // ISO dates sort the same way as text and as dates, so a plain string comparison is enough:
    // "2023-12-31" is below the limit, and so is an empty value.
    if (request.header("X-Supabase-Api-Version") >= "2024-01-01") {
        body = {{"code", code}, {"message", message}};
        headers.emplaceBack("X-Supabase-Api-Version", "2024-01-01");
    } else {
        body = {{"code", status}, {"error_code", code}, {"msg", message}};
    }
    // Merged last, so an extra field replaces a standard one of the same name.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        body.insert(it.key(), it.value());
    return HttpResponse::json(status, body, headers);
}

// The path is compared whole, so the caller must pass it without the /auth/v1 prefix that the
// links and the form action carry. A known path with the wrong method falls through to the same
// 404 as an unknown path.
HttpResponse AuthService::handle(const HttpRequest& request, const QString& path) {
    const QByteArray& m = request.method;
    if (path == QLatin1String("/signup") && m == "POST")
        return signUp(request);
    if (path == QLatin1String("/token") && m == "POST")
        return token(request);
    if (path == QLatin1String("/authorize") && m == "GET")
        return authorizePage(request);
    if (path == QLatin1String("/authorize") && m == "POST")
        return authorizeConsent(request);
    if (path == QLatin1String("/verify") && m == "GET")
        return verify(request);
    if (path == QLatin1String("/recover") && m == "POST")
        return recover(request);
    if (path == QLatin1String("/logout") && m == "POST")
        return logout(request);
    if (path == QLatin1String("/user") && m == "GET")
        return user(request);
    if (path == QLatin1String("/health") && m == "GET")
        return HttpResponse::json(200, QJsonObject{{"name", "devbackend-auth"}});
    return error(request, 404, QStringLiteral("not_found"), QStringLiteral("Not Found"));
}

// PostgreSQL builds the whole object in one query. Stripping nulls makes an unset time disappear
// instead of showing as null: an unconfirmed user has no email_confirmed_at key. There is one
// identity per entry in the stored providers list, and its identity_id is an md5 of user id and
// provider, so it stays the same from call to call without being stored. An id with no row gives
// an empty object.
QJsonObject AuthService::userObject(const QString& userId) const {
    const PgResult r = m_ctx.db.connection().exec(QStringLiteral(R"SQL(
        SELECT jsonb_strip_nulls(jsonb_build_object(
            'id', u.id, 'aud', 'authenticated', 'role', 'authenticated', 'email', u.email, 'phone', '',
            'email_confirmed_at', u.email_confirmed_at, 'confirmed_at', u.email_confirmed_at,
            'confirmation_sent_at', u.confirmation_sent_at, 'recovery_sent_at', u.recovery_sent_at,
            'last_sign_in_at', u.last_sign_in_at,
            'app_metadata', u.raw_app_meta_data, 'user_metadata', u.raw_user_meta_data,
            'identities', (SELECT coalesce(jsonb_agg(jsonb_build_object(
                    'identity_id', md5(u.id::text || p.provider)::uuid, 'id', u.id, 'user_id', u.id,
                    'identity_data', jsonb_build_object('sub', u.id, 'email', u.email, 'email_verified',
                                                        u.email_confirmed_at IS NOT NULL, 'phone_verified', false)
                                     || u.raw_user_meta_data,
                    'provider', p.provider, 'email', u.email, 'created_at', u.created_at,
                    'updated_at', u.updated_at, 'last_sign_in_at', u.last_sign_in_at)), '[]'::jsonb)
                FROM jsonb_array_elements_text(coalesce(u.raw_app_meta_data -> 'providers', '[]'::jsonb)) AS p(provider)),
            'created_at', u.created_at, 'updated_at', u.updated_at, 'is_anonymous', false))::text
        FROM auth.users u WHERE u.id = $1::uuid)SQL"),
                                                  {userId});
    return jsonObjectOf(r.text());
}

// Writes nothing: the session and refresh token must already be stored by the caller. The user is
// read anew here, and the e-mail and metadata copied into the claims stay as they were at signing
// until the next token is issued. The method ends up in the "amr" claim, telling a password
// sign-in from a refresh.
QJsonObject AuthService::sessionResponse(const QString& userId, const QString& sessionId,
                                         const QString& refreshToken, const QString& method) const {
    const QJsonObject user = userObject(userId);
    const qint64 iat = DevBackendContext::now();
    // One value feeds both the "exp" claim and expires_at, so the client and the token agree on
    // the end. With iat 1000 and a lifetime of 3600 seconds, both are 4600.
    const qint64 exp = iat + m_ctx.settings.accessTokenSeconds;
    const QJsonObject claims{
        {"iss", m_ctx.baseUrl + QStringLiteral("/auth/v1")},
        {"sub", userId},
        {"aud", "authenticated"},
        {"exp", exp},
        {"iat", iat},
        {"role", "authenticated"},
        {"email", user.value("email")},
        {"phone", ""},
        {"app_metadata", user.value("app_metadata")},
        {"user_metadata", user.value("user_metadata")},
        {"aal", "aal1"},
        {"amr", QJsonArray{QJsonObject{{"method", method}, {"timestamp", iat}}}},
        {"session_id", sessionId},
        {"is_anonymous", false},
    };
    return {{"access_token", QString::fromLatin1(m_ctx.jwt.sign(claims))},
            {"token_type", "bearer"},
            {"expires_in", m_ctx.settings.accessTokenSeconds},
            {"expires_at", exp},
            {"refresh_token", refreshToken},
            {"user", user}};
}

// The session row goes in before the refresh token that refers to it. Callers must have proved who
// the user is beforehand, since no password or confirmation is checked here.
QJsonObject AuthService::newSession(const QString& userId, const QString& method) {
    PgConnection& c = m_ctx.db.connection();
    const QString sessionId = newUuid();
    const QString refresh = randomToken(24);
    c.exec(QStringLiteral("INSERT INTO auth.sessions (id, user_id) VALUES ($1, $2)"), {sessionId, userId});
    c.exec(QStringLiteral("INSERT INTO auth.refresh_tokens (token, session_id) VALUES ($1, $2)"),
           {refresh, sessionId});
    // Done before sessionResponse, which reads the user row again; otherwise the reply would show
    // the previous sign-in time.
    c.exec(QStringLiteral("UPDATE auth.users SET last_sign_in_at = now() WHERE id = $1"), {userId});
    return sessionResponse(userId, sessionId, refresh, method);
}

// Validates the input, then splits on whether the address is known. A new address is inserted, and
// the reply is a full session with automatic confirmation or the bare user object without it.
HttpResponse AuthService::signUp(const HttpRequest& request) {
    bool ok = false;
    const QJsonObject body = parseObject(request.body, &ok);
    if (!ok)
        return error(request, 400, "bad_json", "Could not parse request body as JSON");
    // Sign-in, consent, recovery and confirmEmail normalise addresses in the same way. The lookups
    // compare text exactly, so a differently written address would otherwise become a second
    // account.
    const QString email = body.value("email").toString().trimmed().toLower();
    const QString password = body.value("password").toString();
    if (!validEmail(email))
        return error(request, 400, "validation_failed", "Unable to validate email address: invalid format");
    if (password.isEmpty())
        return error(request, 400, "validation_failed", "Signup requires a valid password");
    // Counts UTF-8 bytes, not characters, because bcrypt takes at most 72 bytes of input. Forty
    // letters of two bytes each make 80 and are refused.
    if (password.toUtf8().size() > 72)
        return error(request, 400, "validation_failed", "Password cannot be longer than 72 characters");
    // The lower limit counts UTF-16 units of the string, unlike the byte count above, and answers
    // 422 with a machine-readable reason in place of 400.
    if (password.size() < 6)
        return error(request, 422, "weak_password", "Password should be at least 6 characters.",
                     {{"weak_password", QJsonObject{{"reasons", QJsonArray{"length"}}}}});

    PgConnection& c = m_ctx.db.connection();
    const PgResult existing =
        c.exec(QStringLiteral("SELECT id, email_confirmed_at IS NOT NULL FROM auth.users WHERE email = $1"),
               {email});
    if (!existing.rows.empty()) {
        const QString id = existing.text(0, 0);
        const bool confirmed = existing.text(0, 1) == QLatin1String("t");
        // With automatic confirmation a confirmed address is refused openly. An unconfirmed one
        // goes past both branches to the update below, whatever the setting.
        if (confirmed && m_ctx.settings.autoConfirm)
            return error(request, 422, "user_already_exists", "User already registered");
        if (confirmed) {
            // Does not reveal that the address is taken.
            const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
            // No row is written on this path, so the id in the reply is a fresh one that belongs
            // to no account.
            return HttpResponse::json(
                200, QJsonObject{{"id", newUuid()},
                                 {"aud", "authenticated"},
                                 {"role", "authenticated"},
                                 {"email", email},
                                 {"phone", ""},
                                 {"app_metadata",
                                  QJsonObject{{"provider", "email"}, {"providers", QJsonArray{"email"}}}},
                                 {"user_metadata", QJsonObject{}},
                                 {"identities", QJsonArray{}},
                                 {"created_at", now},
                                 {"updated_at", now},
                                 {"is_anonymous", false}});
        }
        // Only the time changes. The password and data just posted are not stored, and the reply
        // describes the row from the first sign-up.
        c.exec(QStringLiteral("UPDATE auth.users SET confirmation_sent_at = now() WHERE id = $1"), {id});
        return HttpResponse::json(200, userObject(id));
    }

    const QString id = newUuid();
    const QString confirmation = randomToken(32);
    // The fourth parameter drives three columns, and a CASE without ELSE gives NULL. "yes" sets
    // the confirmation time and leaves the sent time and token null; "no" does the reverse. The
    // password is hashed in the database with a new bcrypt salt, which is kept inside the hash. A
    // "data" field that is not an object is stored as an empty one.
    c.exec(
        QStringLiteral(R"SQL(
        INSERT INTO auth.users (id, email, encrypted_password, email_confirmed_at, confirmation_sent_at,
                                confirmation_token, raw_app_meta_data, raw_user_meta_data)
        VALUES ($1, $2, extensions.crypt($3, extensions.gen_salt('bf')),
                CASE WHEN $4 = 'yes' THEN now() END, CASE WHEN $4 = 'no' THEN now() END,
                CASE WHEN $4 = 'no' THEN $5 END,
                '{"provider": "email", "providers": ["email"]}', $6::jsonb))SQL"),
        {id, email, password, m_ctx.settings.autoConfirm ? QStringLiteral("yes") : QStringLiteral("no"),
         confirmation,
         QString::fromUtf8(compactJson(body.value("data").isObject() ? body.value("data") : QJsonObject{}))});
    if (m_ctx.settings.autoConfirm)
        return HttpResponse::json(200, newSession(id, QStringLiteral("password")));
    // The link an e-mail would carry; printed without the address.
    qInfo("devbackend: confirmation link %s/auth/v1/verify?type=signup&token=%s", qPrintable(m_ctx.baseUrl),
          qPrintable(confirmation));
    return HttpResponse::json(200, userObject(id));
}

// Confirms an address without its link. The result is true only when a row changed, so an unknown
// or already confirmed address gives false. Clearing the token also makes the printed link stop
// working.
bool AuthService::confirmEmail(const QString& email) {
    return m_ctx.db.connection()
               .exec(QStringLiteral(
                         "UPDATE auth.users SET email_confirmed_at = now(), confirmation_token = NULL "
                         "WHERE email = $1 AND email_confirmed_at IS NULL"),
                     {email.trimmed().toLower()})
               .affectedRows == 1;
}

// An unknown id deletes nothing and is not reported. An access token still unexpired for the
// deleted user is then refused by requireUser with user_not_found.
void AuthService::deleteUser(const QString& userId) {
    m_ctx.db.connection().exec(QStringLiteral("DELETE FROM auth.users WHERE id = $1"), {userId});
}

// A single UPDATE both finds and uses up the token, so opening the link a second time matches no
// row and gets the 403 page. Confirmed accounts hold NULL there, which equals no value, so they
// cannot match.
HttpResponse AuthService::verify(const HttpRequest& request) {
    const PgResult r = m_ctx.db.connection().exec(
        QStringLiteral("UPDATE auth.users SET email_confirmed_at = now(), confirmation_token = NULL "
                       "WHERE confirmation_token = $1 AND email_confirmed_at IS NULL RETURNING id"),
        {request.queryValue("token")});
    if (r.rows.empty())
        return {403,
                {{"Content-Type", "text/html; charset=utf-8"}},
                "<p>Email link is invalid or has expired</p>"};
    return {
        200, {{"Content-Type", "text/html; charset=utf-8"}}, "<p>Email confirmed. You can sign in now.</p>"};
}

// The grant type comes from the query string and the credentials from the JSON body. The body is
// parsed first, so broken JSON is reported as bad_json even when the grant type is unknown too.
HttpResponse AuthService::token(const HttpRequest& request) {
    bool ok = false;
    const QJsonObject body = parseObject(request.body, &ok);
    if (!ok)
        return error(request, 400, "bad_json", "Could not parse request body as JSON");
    const QString grant = request.queryValue("grant_type");
    if (grant == QLatin1String("password"))
        return passwordGrant(request, body);
    if (grant == QLatin1String("refresh_token"))
        return refreshGrant(request, body);
    if (grant == QLatin1String("pkce"))
        return pkceGrant(request, body);
    return error(request, 400, "invalid_credentials", "unsupported_grant_type");
}

HttpResponse AuthService::passwordGrant(const HttpRequest& request, const QJsonObject& body) {
    const QString email = body.value("email").toString().trimmed().toLower();
    const QString password = body.value("password").toString();
    if (email.isEmpty())
        return error(request, 400, "validation_failed", "missing email or phone");
    // Passing the stored hash to crypt as the salt repeats the original hashing, so equal output
    // means an equal password. An unknown address, a wrong password and an account made through a
    // provider, which has no password, all return no row and get the same answer.
    const PgResult r = m_ctx.db.connection().exec(
        QStringLiteral("SELECT id, email_confirmed_at IS NOT NULL FROM auth.users WHERE email = $1 "
                       "AND encrypted_password IS NOT NULL AND encrypted_password = extensions.crypt($2, "
                       "encrypted_password)"),
        {email, password});
    if (r.rows.empty())
        return error(request, 400, "invalid_credentials", "Invalid login credentials");
    // PostgreSQL sends a boolean as "t" or "f". This test comes after the password matched, so the
    // unconfirmed state is told only to someone who knows the password.
    if (r.text(0, 1) != QLatin1String("t"))
        return error(request, 400, "email_not_confirmed", "Email not confirmed");
    return HttpResponse::json(200, newSession(r.text(0, 0), QStringLiteral("password")));
}

// Each refresh replaces the token within the same session. Presenting A revokes it and stores B
// with A as parent. Presenting A again while B is unused returns B once more, which lets a client
// retry after a lost reply. Once B has been exchanged for C, A has no active child left and gets
// refresh_token_already_used.
HttpResponse AuthService::refreshGrant(const HttpRequest& request, const QJsonObject& body) {
    const QString presented = body.value("refresh_token").toString();
    if (presented.isEmpty())
        return HttpResponse::json(
            400, QJsonObject{{"error", "invalid_request"}, {"error_description", "refresh_token required"}});
    PgConnection& c = m_ctx.db.connection();
    // The join makes a token depend on its session: after logout has deleted the session row, the
    // token counts as not found.
    const PgResult r =
        c.exec(QStringLiteral("SELECT t.session_id, t.revoked, s.user_id FROM auth.refresh_tokens t "
                              "JOIN auth.sessions s ON s.id = t.session_id WHERE t.token = $1"),
               {presented});
    if (r.rows.empty())
        return error(request, 400, "refresh_token_not_found",
                     "Invalid Refresh Token: Refresh Token Not Found");
    const QString sessionId = r.text(0, 0);
    const QString userId = r.text(0, 2);
    if (r.text(0, 1) == QLatin1String("t")) {
        // A used token still answers while it is the parent of the active one.
        const PgResult active =
            c.exec(QStringLiteral("SELECT token FROM auth.refresh_tokens WHERE parent = $1 AND NOT revoked"),
                   {presented});
        if (active.rows.empty())
            return error(request, 400, "refresh_token_already_used", "Invalid Refresh Token: Already Used");
        // No row is added: the reply carries the child that already exists, with a newly signed
        // access token.
        return HttpResponse::json(
            200, sessionResponse(userId, sessionId, active.text(), QStringLiteral("token_refresh")));
    }
    const QString next = randomToken(24);
    c.exec(QStringLiteral("UPDATE auth.refresh_tokens SET revoked = true WHERE token = $1"), {presented});
    // The parent column is what the lookup above searches when the old token comes back, so
    // leaving it out would turn every retry into an error.
    c.exec(QStringLiteral("INSERT INTO auth.refresh_tokens (token, session_id, parent) VALUES ($1, $2, $3)"),
           {next, sessionId, presented});
    return HttpResponse::json(200, sessionResponse(userId, sessionId, next, QStringLiteral("token_refresh")));
}

// Exchanges the code from the redirect for a session, provided the caller holds the verifier
// behind the challenge given at the start. The code alone is not enough.
HttpResponse AuthService::pkceGrant(const HttpRequest& request, const QJsonObject& body) {
    const QString code = body.value("auth_code").toString();
    const QString verifier = body.value("code_verifier").toString();
    if (code.isEmpty() || verifier.isEmpty())
        return error(request, 400, "validation_failed",
                     "invalid request: both auth code and code verifier should be non-empty");
    // The query casts the code to uuid, and text of another form would raise a database error
    // there. Testing it first turns that into the ordinary 404.
    if (QUuid::fromString(code).isNull())
        return error(request, 404, "flow_state_not_found", "invalid flow state, no valid flow state found");
    PgConnection& c = m_ctx.db.connection();
    // Reading and deleting in one statement lets a code be used once. It is spent even when a
    // later check fails, so after a wrong verifier or an expired flow the client must start over.
    const PgResult r =
        c.exec(QStringLiteral("DELETE FROM auth.flow_state WHERE auth_code = $1::uuid RETURNING user_id, "
                              "code_challenge, method, extract(epoch from now() - created_at)::bigint"),
               {code});
    if (r.rows.empty())
        return error(request, 404, "flow_state_not_found", "invalid flow state, no valid flow state found");
    // The age is in whole seconds: 300 still passes and 301 does not.
    if (r.text(0, 3).toLongLong() > flowStateSeconds)
        return error(request, 400, "flow_state_expired", "flow state has expired");
    // The length range is that of PKCE; 43 characters is 32 bytes in unpadded base64url. The
    // pattern admits ASCII only, so the Latin-1 conversions below lose nothing.
    static const QRegularExpression verifierForm(QStringLiteral("^[A-Za-z0-9._~-]{43,128}$"));
    if (!verifierForm.match(verifier).hasMatch())
        return error(request, 400, "bad_code_verifier",
                     "code verifier should be between 43 and 128 characters of [A-Za-z0-9-._~]");
    const QString method = r.text(0, 2).toLower();
    // For "plain" the challenge is the verifier itself. Any other stored method is handled as
    // SHA-256 in base64url, and lower-casing makes S256 and s256 the same.
    const QByteArray computed =
        method == QLatin1String("plain")
            ? verifier.toLatin1()
            : base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256));
    if (computed != r.text(0, 1).toLatin1())
        return error(request, 400, "bad_code_verifier",
                     "code challenge does not match previously saved code verifier");
    return HttpResponse::json(200, newSession(r.text(0, 0), QStringLiteral("oauth")));
}

// Stands in for the provider's sign-in page. Nothing is stored yet: the request's parameters
// travel through the browser as hidden fields and return in the post to authorizeConsent.
HttpResponse AuthService::authorizePage(const HttpRequest& request) {
    const QString provider = request.queryValue("provider").toLower();
    if (provider != QLatin1String("google") && provider != QLatin1String("apple"))
        return error(request, 400, "validation_failed",
                     QStringLiteral("Unsupported provider: provider is not enabled"));
    const QString redirect = request.queryValue("redirect_to");
    if (!allowedRedirect(redirect))
        return error(request, 400, "validation_failed", "redirect_to is not on the allow list");
    const QString challenge = request.queryValue("code_challenge");
    const QString method = request.queryValue("code_challenge_method");
    // Both values are required. The first half catches one without the other, the second catches
    // both being absent; with both present the two halves are false and the request goes on.
    if (challenge.isEmpty() != method.isEmpty() || challenge.isEmpty())
        return error(request, 400, "validation_failed",
                     "PKCE flow requires code_challenge and code_challenge_method");
    // Values come from the query string, so they are escaped; a double quote in one would
    // otherwise close the attribute and break the form.
    const auto hidden = [](const char* name, const QString& value) {
        return QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">")
            .arg(QLatin1String(name), value.toHtmlEscaped());
    };
    const QString page =
        QStringLiteral(
            "<!doctype html><html><head><meta charset=\"utf-8\"><title>Dev sign-in</title></head><body>"
            "<h1>Sign in with %1 (development backend)</h1><form method=\"post\" "
            "action=\"/auth/v1/authorize\">")
            .arg(provider.toHtmlEscaped()) +
        hidden("provider", provider) + hidden("redirect_to", redirect) + hidden("code_challenge", challenge) +
        hidden("code_challenge_method", method) +
        QStringLiteral("<p><label>E-mail <input name=\"email\" type=\"email\" required></label></p>"
                       "<p><label>Name <input name=\"name\"></label></p>"
                       "<p><button type=\"submit\">Continue</button></p></form></body></html>");
    return {200, {{"Content-Type", "text/html; charset=utf-8"}}, page.toUtf8()};
}

// Creates or updates the account for the typed address, stores a one-time code tied to the
// challenge, and sends the browser back to the application with that code. No password is asked
// for.
HttpResponse AuthService::authorizeConsent(const HttpRequest& request) {
    // Forms encode a space as a plus sign, which QUrlQuery leaves alone. The replacement must come
    // before percent-decoding so that a real plus survives: "a%2Bb+c" becomes "a+b c".
    const QUrlQuery form(QString::fromUtf8(request.body).replace(QLatin1Char('+'), QLatin1Char(' ')));
    const auto field = [&](const char* key) {
        return form.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
    };
    const QString provider = field("provider").toLower();
    const QString redirect = field("redirect_to");
    const QString email = field("email").trimmed().toLower();
    // The page's checks are repeated because the fields come from the browser and can differ from
    // what the page sent.
    if ((provider != QLatin1String("google") && provider != QLatin1String("apple")) ||
        !allowedRedirect(redirect) || !validEmail(email) || field("code_challenge").isEmpty())
        return error(request, 400, "validation_failed", "invalid authorize request");
    PgConnection& c = m_ctx.db.connection();
    const QString name = field("name").trimmed();
    // Without a name the metadata is empty, and merging it into an existing account leaves the
    // stored name as it was.
    const QJsonObject metadata =
        name.isEmpty() ? QJsonObject{} : QJsonObject{{"full_name", name}, {"name", name}};
    // For a known address the row is updated and its existing id returned, not the new one passed
    // in. The provider joins the list without duplicates: "email" plus "google" holds both, and a
    // second Google sign-in changes nothing there. The original "provider" value and an earlier
    // confirmation time are kept. ON CONFLICT needs a unique index on email.
    const PgResult r = c.exec(QStringLiteral(R"SQL(
        INSERT INTO auth.users (id, email, email_confirmed_at, raw_app_meta_data, raw_user_meta_data)
        VALUES ($1, $2, now(), jsonb_build_object('provider', $3::text, 'providers', jsonb_build_array($3::text)), $4::jsonb)
        ON CONFLICT (email) DO UPDATE SET
            raw_app_meta_data = auth.users.raw_app_meta_data || jsonb_build_object('providers',
                (SELECT jsonb_agg(DISTINCT p) FROM jsonb_array_elements(coalesce(auth.users.raw_app_meta_data -> 'providers', '[]')
                     || jsonb_build_array($3::text)) AS p)),
            raw_user_meta_data = auth.users.raw_user_meta_data || $4::jsonb,
            email_confirmed_at = coalesce(auth.users.email_confirmed_at, now())
        RETURNING id)SQL"),
                              {QUuid::createUuid().toString(QUuid::WithoutBraces), email, provider,
                               QString::fromUtf8(compactJson(metadata))});
    const QString code = newUuid();
    c.exec(
        QStringLiteral("INSERT INTO auth.flow_state (auth_code, user_id, code_challenge, method, provider) "
                       "VALUES ($1, $2, $3, $4, $5)"),
        {code, r.text(), field("code_challenge"), field("code_challenge_method"), provider});
    // The code is appended to the query already there, so the application gets its own state back:
    // ?state=x becomes ?state=x&code= followed by the code.
    QUrl target(redirect);
    QUrlQuery query(target);
    query.addQueryItem(QStringLiteral("code"), code);
    target.setQuery(query);
    return {302, {{"Location", target.toEncoded()}}, {}};
}

// The reply is the same whether or not the account exists, since an unknown address merely updates
// no row. Only the time is recorded; no recovery link is produced.
HttpResponse AuthService::recover(const HttpRequest& request) {
    bool ok = false;
    const QJsonObject body = parseObject(request.body, &ok);
    const QString email = body.value("email").toString().trimmed().toLower();
    if (!ok || email.isEmpty())
        return error(request, 400, "validation_failed", "Password recovery requires an email");
    if (!validEmail(email))
        return error(request, 400, "validation_failed", "Unable to validate email address: invalid format");
    m_ctx.db.connection().exec(
        QStringLiteral("UPDATE auth.users SET recovery_sent_at = now() WHERE email = $1"), {email});
    return HttpResponse::json(200, QJsonObject{});
}

// Checks the token itself, then that its session still exists for the same user. The failure
// pointer may be null and is left untouched on success. A vanished session is reported as
// Malformed.
std::optional<QJsonObject> AuthService::verifyAccessToken(const QByteArray& token,
                                                          Jwt::Failure* failure) const {
    const Jwt::Verified verified = m_ctx.jwt.verify(token, DevBackendContext::now());
    if (!verified.claims) {
        if (failure)
            *failure = verified.failure;
        return std::nullopt;
    }
    // The columns are cast to text instead of the claims to uuid, so a claim that is missing or
    // not a UUID finds no row and raises no database error.
    const PgResult r = m_ctx.db.connection().exec(
        QStringLiteral("SELECT 1 FROM auth.sessions WHERE id::text = $1 AND user_id::text = $2"),
        {verified.claims->value("session_id").toString(), verified.claims->value("sub").toString()});
    if (r.rows.empty()) {
        if (failure)
            *failure = Jwt::Failure::Malformed;
        return std::nullopt;
    }
    return verified.claims;
}

// An empty result means the request may go on, and claims is filled only then; otherwise the
// returned response is to be sent as it is.
std::optional<HttpResponse> AuthService::requireUser(const HttpRequest& request, QJsonObject& claims) const {
    const QByteArray token = request.authorization({"Bearer"});
    if (token.isEmpty())
        return error(request, 401, "no_authorization", "This endpoint requires a Bearer token");
    const Jwt::Verified verified = m_ctx.jwt.verify(token, DevBackendContext::now());
    if (!verified.claims) {
        return error(
            request, 403, "bad_jwt",
            verified.failure == Jwt::Failure::Expired
                ? QStringLiteral("invalid JWT: unable to parse or verify signature, token has invalid "
                                 "claims: token is expired")
                : QStringLiteral("invalid JWT: unable to parse or verify signature, signature is invalid"));
    }
    const QString sub = verified.claims->value("sub").toString();
    // Looked up before the session so that a deleted account is reported as user_not_found;
    // verifyAccessToken alone could not tell the two cases apart.
    if (m_ctx.db.connection()
            .exec(QStringLiteral("SELECT 1 FROM auth.users WHERE id::text = $1"), {sub})
            .rows.empty())
        return error(request, 403, "user_not_found", "User from sub claim in JWT does not exist");
    if (!verifyAccessToken(token))
        return error(request, 403, "session_not_found",
                     "Session from session_id claim in JWT does not exist");
    claims = *verified.claims;
    return std::nullopt;
}

// Ends sessions by deleting their rows, which stops their access tokens at verifyAccessToken and
// their refresh tokens at the join in refreshGrant. A bad scope is answered before the token is
// looked at.
HttpResponse AuthService::logout(const HttpRequest& request) {
    const QString scope = request.hasQuery("scope") ? request.queryValue("scope") : QStringLiteral("global");
    if (scope != QLatin1String("local") && scope != QLatin1String("global") &&
        scope != QLatin1String("others"))
        return error(request, 400, "validation_failed",
                     QStringLiteral("Unsupported logout scope \"%1\"").arg(scope));
    QJsonObject claims;
    if (auto refused = requireUser(request, claims))
        return *refused;
    const QString sessionId = claims.value("session_id").toString();
    const QString userId = claims.value("sub").toString();
    PgConnection& c = m_ctx.db.connection();
    // "local" ends the calling session, "global" every session of the user, and "others" all but
    // the calling one. With sessions A and B and a call from A, these remove A, both, and B.
    if (scope == QLatin1String("local"))
        c.exec(QStringLiteral("DELETE FROM auth.sessions WHERE id::text = $1"), {sessionId});
    else if (scope == QLatin1String("global"))
        c.exec(QStringLiteral("DELETE FROM auth.sessions WHERE user_id::text = $1"), {userId});
    else
        c.exec(QStringLiteral("DELETE FROM auth.sessions WHERE user_id::text = $1 AND id::text <> $2"),
               {userId, sessionId});
    return HttpResponse::empty(204);
}

// The reply is read from the database and not from the claims, so changes made since the token was
// signed show up.
HttpResponse AuthService::user(const HttpRequest& request) {
    QJsonObject claims;
    if (auto refused = requireUser(request, claims))
        return *refused;
    return HttpResponse::json(200, userObject(claims.value("sub").toString()));
}

} // namespace lw::devbackend
