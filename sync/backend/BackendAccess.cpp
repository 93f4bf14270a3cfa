// SPDX-License-Identifier: MIT
#include "sync/backend/BackendAccess.h"

#include "engine/log/Logger.h"
#include "sync/backend/BackendErrors.h"
#include "sync/backend/SessionDiagnostics.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QPointer>

namespace lw {

namespace {

// Owns the backend client and makes sure of a usable session before the two server-side deletions.
// Initialising builds the client and starts the judgement of the restored session beside the
// caller; the deletions go through requireSession. Both paths meet in ensureFreshSession, which
// decides whether the session is kept, refreshed or signed out. The client or its session can
// change while a coroutine is suspended, so the session paths check them again after waiting for
// the start check.
const Logger& serviceLog() {
    static const Logger logger(QStringLiteral("SupabaseService"));
    return logger;
}

const QString sessionNotFound = QStringLiteral("Session not found. Please sign in again.");
const QString sessionExpired = QStringLiteral("Session expired. Please sign in again.");

// Makes one line of log text from the details of a function error: strings stay unquoted, objects
// and arrays become compact JSON, and a missing value reads "null".
QString dataText(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isNull() || value.isUndefined())
        return QStringLiteral("null");
    return value.toVariant().toString();
}

QString claimText(const QVariantMap& claims, const QString& key) {
    if (!claims.contains(key) || claims.value(key).isNull())
        return QStringLiteral("null");
    const QVariant v = claims.value(key);
    // A claim such as aud may be a list, which is logged with commas between its entries.
    if (v.typeId() == QMetaType::QVariantList)
        return v.toStringList().join(QLatin1Char(','));
    // Prints a whole number held as a double without decimals or an exponent: 1700000000.0 becomes
    // 1700000000. A value such as 1.5 differs from its rounded integer and is left to QVariant.
    if (v.typeId() == QMetaType::Double && v.toDouble() == static_cast<double>(v.toLongLong()))
        return QString::number(v.toLongLong());
    return v.toString();
}

} // namespace

BackendAccess::BackendAccess(BackendSettings settings) : m_settings(std::move(settings)) {}

BackendAccess::~BackendAccess() = default;

QCoro::Task<> BackendAccess::initialiseBackend() {
    // Without settings the object stays uninitialised: client() remains nullptr and
    // ensureFreshSession answers none instead of failing.
    if (!m_settings.isConfigured())
        co_return;
    std::unique_ptr<SessionStore> store = createDefaultSessionStore();
    co_await initialiseBackend(m_settings, std::move(store));
}

QCoro::Task<> BackendAccess::initialiseBackend(BackendSettings settings, std::unique_ptr<SessionStore> store,
                                               SessionClock clock) {
    if (m_initialised)
        co_return;
    // Copied before the settings are moved into the client, because authHeaders and
    // startupSanityLog read the key and the address from the member later.
    m_settings = settings;
    auto client =
        std::make_unique<BackendClient>(std::move(settings), std::move(store), nullptr, std::move(clock));
    // The client stays local until its initialisation has finished. Until then client() answers
    // nullptr, and if this throws, m_initialised is still false and a later call can try again.
    co_await client->initialize();
    m_client = std::move(client);
    m_initialised = true;
    // Not awaited: the start goes on while the server is asked.
    judgeRestoredSession(m_client.get());
}

QCoro::Task<> BackendAccess::judgeRestoredSession(BackendClient* backend) {
    const QPointer<BackendClient> client(backend);
    co_await backend->startCheck();
    // The order of the two tests matters. This object owns the client, so a null QPointer can mean
    // that this object is gone as well, and then client() must not be called on it.
    if (!client || client != this->client())
        co_return;
    try {
        // Refreshes only an expired session, and signs out when the refresh fails for reasons of
        // authentication.
        co_await ensureFreshSession(false, true);
    } catch (const AuthError&) {
        // Signed out by ensureFreshSession already.
    } catch (const std::exception& error) {
        // Network, time-out, server failure: the user stays signed in.
        serviceLog().warning(QStringLiteral("The restored session could not be refreshed at start"),
                             errorText(error));
    }
    // The refresh may have waited on the network, so the client is checked once more before
    // members of this object are used again.
    if (!client)
        co_return;
    startupSanityLog(QStringLiteral("supabase.initialize"));
    // Reached after a failed refresh too, since both handlers above end without throwing.
    client->noteStartJudged();
}

QCoro::Task<> BackendAccess::restoredSessionJudged() {
    const QPointer<BackendClient> backend(client());
    if (backend)
        co_await backend->startJudgement();
}

bool BackendAccess::isBackendConfigured() const {
    return m_settings.isConfigured();
}

bool BackendAccess::isBackendInitialised() const {
    return isBackendConfigured() && m_initialised;
}

// The pointer is borrowed: m_client keeps the ownership, so it must not be used after this object
// is gone.
BackendClient* BackendAccess::client() const {
    return m_initialised ? m_client.get() : nullptr;
}

bool BackendAccess::hasSession() const {
    return client() && client()->currentSession().has_value();
}

std::optional<BackendUser> BackendAccess::currentUser() const {
    if (!m_initialised || !hasSession())
        return std::nullopt;
    return client()->currentSession()->user;
}

std::optional<QString> BackendAccess::currentUserId() const {
    if (!hasSession())
        return std::nullopt;
    return client()->currentSession()->user.id();
}

// Gives a session that can be used now, or none when the backend is not initialised or nobody is
// signed in. When authentication fails, signOutOnFailure chooses between signing out with the
// result none and throwing AuthError with the session left in place. Other errors are thrown on in
// both cases.
QCoro::Task<std::optional<Session>> BackendAccess::ensureFreshSession(bool forceRefresh,
                                                                      bool signOutOnFailure) {
    if (!m_initialised)
        co_return std::nullopt;
    BackendClient* backend = client();
    if (!backend->currentSession())
        co_return std::nullopt;
    // A restored session is judged by the server's time, once its answer is in.
    const QPointer<BackendClient> alive(backend);
    co_await backend->startCheck();
    // The wait may have ended the session or the client, so what was checked above no longer
    // holds. Even a forced refresh needs a session to start from.
    if (!alive || !backend->currentSession())
        co_return std::nullopt;
    if (!forceRefresh && !backend->isExpired(*backend->currentSession())) {
        std::optional<Session> current = backend->currentSession();
        co_return current;
    }
    serviceLog().info(
        forceRefresh
            ? QStringLiteral("Refreshing session on demand")
            : QStringLiteral("Session is expired. Attempting refresh before authenticated server call"));
    // C++ does not allow co_await inside a catch handler, so the handler only sets this flag and
    // the sign-out follows after the try block.
    bool authFailure = false;
    std::optional<QString> failureText;
    try {
        const std::optional<Session> refreshed = co_await backend->refreshSession();
        // A refresh that returns without an error is not enough: a session that is already expired
        // by the client's judgement is treated like none.
        if (refreshed && !backend->isExpired(*refreshed)) {
            serviceLog().info(QStringLiteral("Session refresh succeeded"));
            co_return refreshed;
        }
        serviceLog().warning(QStringLiteral("refreshSession returned ") +
                             (refreshed ? QStringLiteral("expired") : QStringLiteral("null")) +
                             QStringLiteral(" session"));
        if (signOutOnFailure) {
            co_await backend->signOut();
            serviceLog().info(QStringLiteral("Signed out after unrecoverable session refresh failure"));
            co_return std::nullopt;
        }
        // Caught by the AuthError handler just below, which logs it and, as signOutOnFailure is
        // false here, throws it on to the caller.
        throw AuthError(sessionExpired);
    } catch (const AuthError& error) {
        serviceLog().warning(QStringLiteral("Session refresh failed"), error.message());
        if (!signOutOnFailure)
            throw;
        authFailure = true;
    } catch (const std::exception& error) {
        // Network, time-out, server failure: the user stays signed in.
        serviceLog().warning(QStringLiteral("Session refresh failed"), errorText(error));
        // Thrown on whatever signOutOnFailure says: a lost connection does not show that the
        // session is invalid, so it must not cost the user the sign-in.
        throw;
    }
    if (authFailure) {
        co_await backend->signOut();
        serviceLog().info(QStringLiteral("Signed out after auth refresh failure"));
    }
    co_return std::nullopt;
}

QCoro::Task<> BackendAccess::requireSession() {
    // Refreshes only when the session has expired and does not sign out on failure, so a failed
    // server call leaves that decision to the caller.
    const std::optional<Session> session = co_await ensureFreshSession(false, false);
    if (!session) {
        serviceLog().warning(QStringLiteral("No active session for authenticated server call"));
        throw AuthError(sessionNotFound);
    }
}

// Works like requireSession but refreshes a session that still looks valid here, for the case
// where the server has refused its token.
QCoro::Task<> BackendAccess::forceRefreshSession() {
    const std::optional<Session> session = co_await ensureFreshSession(true, false);
    if (!session) {
        serviceLog().warning(QStringLiteral("No active session for forced refresh"));
        throw AuthError(sessionNotFound);
    }
}

// Uses the token as it stands and refreshes nothing, so requireSession or forceRefreshSession
// should have completed first. The map is a snapshot: after a refresh it has to be built again.
QMap<QString, QString> BackendAccess::authHeaders() const {
    if (!hasSession())
        throw AuthError(sessionNotFound);
    return {{QStringLiteral("Authorization"),
             QStringLiteral("Bearer ") + client()->currentSession()->accessToken},
            {QStringLiteral("apikey"), m_settings.publishableKey}};
}

QCoro::Task<> BackendAccess::deleteUserDataRpc() {
    // Stands outside the try block, so a missing session reaches the caller as AuthError without
    // being logged as a failure of the RPC.
    co_await requireSession();
    try {
        const QString function = QStringLiteral("delete_user_data");
        const QJsonObject none;
        co_await client()->rpc(function, none);
    } catch (const std::exception& error) {
        serviceLog().warning(QStringLiteral("delete_user_data RPC failed"), errorText(error));
        throw;
    }
    serviceLog().info(QStringLiteral("delete_user_data RPC succeeded"));
}

// Calls the function once and, only if the answer is status 401, refreshes the session and calls
// it a second time. Other failures are logged and thrown on from the first attempt.
QCoro::Task<> BackendAccess::deleteAccountFunction() {
    co_await requireSession();
    const QString function = QStringLiteral("delete_account");
    bool retry = false;
    try {
        const QMap<QString, QString> headers = authHeaders();
        const FunctionResponse response = co_await client()->invokeFunction(function, headers);
        serviceLog().info(
            QStringLiteral("delete_account function succeeded. status=%1").arg(response.status));
    } catch (const FunctionError& error) {
        serviceLog().warning(QStringLiteral("delete_account function failed. status=%1 reason=%2 details=%3")
                                 .arg(error.status())
                                 .arg(error.reason(), dataText(error.details())),
                             error.message());
        if (error.status() != 401)
            throw;
        // The refresh has to be awaited, which a handler cannot do, so the retry is only noted
        // here.
        retry = true;
    } catch (const std::exception& error) {
        serviceLog().warning(QStringLiteral("delete_account function failed with unexpected error"),
                             errorText(error));
        throw;
    }
    if (!retry)
        co_return;
    serviceLog().info(QStringLiteral("Refreshing session and retrying delete_account after 401"));
    // Forced, because requireSession has already accepted this session and would return it
    // unchanged while it is not expired.
    co_await forceRefreshSession();
    // Built anew, since the earlier headers carry the token that was refused. An error of this
    // second call goes straight to the caller, even another 401, so there are at most two calls.
    const QMap<QString, QString> headers = authHeaders();
    const FunctionResponse response = co_await client()->invokeFunction(function, headers);
    serviceLog().info(
        QStringLiteral("delete_account function retry succeeded. status=%1").arg(response.status));
}

// Logs the state of the backend in stages and stops at the first thing that is missing: the
// client, the session or readable claims. The host and the sub claim are masked, and the token
// itself is only decoded, not written.
void BackendAccess::startupSanityLog(const QString& stage) const {
    const QString prefix = QStringLiteral("Startup sanity [") + stage + QStringLiteral("]: ");
    if (!m_initialised) {
        serviceLog().info(prefix + QStringLiteral("Supabase not initialized"));
        return;
    }
    const std::optional<QString> host = configuredHost(m_settings.projectUrl);
    serviceLog().info(prefix + QStringLiteral("host=") + maskHost(host) + QStringLiteral(" sessionPresent=") +
                      (hasSession() ? QStringLiteral("true") : QStringLiteral("false")));
    if (!hasSession())
        return;
    const std::optional<QVariantMap> claims = decodeJwtClaims(client()->currentSession()->accessToken);
    if (!claims) {
        serviceLog().warning(prefix + QStringLiteral("failed to decode JWT claims"));
        return;
    }
    // An absent claim gives an invalid QVariant, which is handed to maskText as none rather than
    // as an empty text.
    const QVariant sub = claims->value(QStringLiteral("sub"));
    const std::optional<QString> iss =
        claims->contains(QStringLiteral("iss")) && !claims->value(QStringLiteral("iss")).isNull()
            ? std::optional<QString>(claims->value(QStringLiteral("iss")).toString())
            : std::nullopt;
    serviceLog().info(
        prefix + QStringLiteral("iss=") + claimText(*claims, QStringLiteral("iss")) +
        QStringLiteral(" aud=") + claimText(*claims, QStringLiteral("aud")) + QStringLiteral(" exp=") +
        claimText(*claims, QStringLiteral("exp")) + QStringLiteral(" expIso=") +
        expiryIso(claims->value(QStringLiteral("exp"))) + QStringLiteral(" sub=") +
        maskText(sub.isNull() || !sub.isValid() ? std::nullopt : std::optional<QString>(sub.toString())));
    const std::optional<QString> issuer = issuerHost(iss);
    // Compared only when both hosts are known. They differ, for example, when the settings use a
    // custom domain while the tokens name the project's own host. This is only a warning; the
    // session stays in use.
    if (host && issuer && *host != *issuer) {
        serviceLog().warning(
            prefix + QStringLiteral("host/issuer mismatch configuredHost=") + *host +
            QStringLiteral(" issuerHost=") + *issuer +
            QStringLiteral(
                ". Edge Function JWT verification may fail. Consider using the project-ref Supabase URL."));
    }
}

QCoro::Task<> BackendAccess::signOut() {
    // client() is nullptr until then, so the call below depends on this check.
    if (!m_initialised)
        co_return;
    co_await client()->signOut();
}

} // namespace lw
