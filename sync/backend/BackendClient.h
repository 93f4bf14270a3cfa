// SPDX-License-Identifier: MIT
#pragma once

#include "sync/backend/BackendSettings.h"
#include "sync/backend/PkceFlow.h"
#include "sync/backend/Session.h"
#include "sync/backend/SessionClock.h"
#include "sync/backend/SessionStore.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <exception>
#include <memory>
#include <optional>

namespace lw {

// One filter of a table query, as column and PostgREST operator text ("eq.x",
// "in.(\"a\",\"b\")", "is.null").
struct RestFilter {
    QString column;
    QString value;
};

struct FunctionResponse {
    int status = 0;
    QJsonValue data;
};

// The client of the hosted backend over its public HTTP API: auth (session kept in
// the session store and refreshed by itself while the application runs), REST tables
// and procedures, functions. Every request carries the publishable key; tokens and the
// key never reach a log.
class BackendClient : public QObject {
    Q_OBJECT

  public:
    enum class AuthEvent { SignedIn, SignedOut, TokenRefreshed };
    Q_ENUM(AuthEvent)

    // Fails with StateError when the project address is neither https nor loopback http.
    // `clock`: the device's clocks (a test gives each simulated device its own).
    BackendClient(BackendSettings settings, std::unique_ptr<SessionStore> store, QObject* parent = nullptr,
                  SessionClock clock = {});
    ~BackendClient() override;

    // Restores the stored session and starts the automatic refresh. A restored session
    // is shown to the server beside the start (at most a few seconds; not awaited here),
    // whose answer tells its time.
    QCoro::Task<> initialize();
    // Completes once a restored session was shown to the server (its answer, or none in
    // time): its expiry is judged only after that. At once without a restored session.
    QCoro::Task<> startCheck();
    // The start's judgement of the restored session (refreshed, kept or ended) is done;
    // startJudgement() completes once it is (at once without a restored session).
    void noteStartJudged();
    QCoro::Task<> startJudgement();

    // How long `session` has left, and whether it has expired (with the 30 s margin the
    // client refreshes ahead of), by the server's clock (see SessionClock).
    [[nodiscard]] qint64 secondsLeft(const Session& session) const;
    [[nodiscard]] bool isExpired(const Session& session) const;
    [[nodiscard]] const SessionClock& clock() const { return m_clock; }

    [[nodiscard]] const std::optional<Session>& currentSession() const { return m_session; }
    [[nodiscard]] const BackendSettings& settings() const { return m_settings; }

    // Sign-up: a session when the project confirms addresses itself, none when the
    // address must be confirmed first.
    QCoro::Task<std::optional<Session>> signUp(QString email, QString password);
    QCoro::Task<Session> signInWithPassword(QString email, QString password);
    // Rotates the refresh token. A refusal (4xx) drops the session, announces the
    // sign-out and fails with AuthError; a network or server failure keeps the session
    // and fails with AuthRetryableFetchError. Concurrent callers share one request.
    QCoro::Task<std::optional<Session>> refreshSession();
    // Drops the session here first (signed out), then ends it on the server. Until the
    // server has ended it, its tokens stay in the session store as a pending revocation.
    QCoro::Task<> signOut();
    // Ends the sessions signed out here that the server has not ended yet: each one is
    // forgotten once the server ended it (or answers that it is gone already); one that
    // cannot be ended now stays for the next try. Tried at start, at a sign-out, when
    // the backend answers again after a failed try and, while any remain, on the
    // refresh timer with a growing wait.
    QCoro::Task<> revokePendingSessions();
    [[nodiscard]] qsizetype pendingRevokeCount() const { return m_pendingRevokes.size(); }
    // Asked when the backend refused a write in a way that a deleted account explains:
    // when the auth service no longer knows the session's user, the session ends here as
    // it does when its refresh is refused for that reason (signed out, then
    // accountDeleted), and true. False while the account exists, or when the auth
    // service cannot be asked now.
    QCoro::Task<bool> endSessionIfAccountGone();
    QCoro::Task<BackendUser> getUser();
    QCoro::Task<> resetPasswordForEmail(QString email);
    // The address to open in the browser for an OAuth sign-in with PKCE; the verifier
    // stays here (in memory, at most ten minutes, one exchange) until the callback link
    // arrives. A new sign-in replaces a waiting one.
    QUrl oauthSignInUrl(const QString& provider);
    // An OAuth sign-in started here waits for its callback link.
    [[nodiscard]] bool hasPendingOAuthSignIn() const { return m_pkce.isPending(); }
    // Completes the sign-in from lanternwise://login-callback?code=… with the waiting
    // verifier, which is used up whatever the answer.
    QCoro::Task<Session> exchangeCodeForSession(QUrl callback);

    QCoro::Task<QJsonArray> select(QString table, QString columns, QList<RestFilter> filters,
                                   std::optional<int> offset = std::nullopt,
                                   std::optional<int> limit = std::nullopt);
    QCoro::Task<> upsert(QString table, QJsonArray rows, QString onConflict = QStringLiteral("id"));
    QCoro::Task<> update(QString table, QJsonObject values, QList<RestFilter> filters);
    QCoro::Task<> remove(QString table, QList<RestFilter> filters);
    QCoro::Task<QJsonValue> rpc(QString function, QJsonObject params = {});
    QCoro::Task<FunctionResponse> invokeFunction(QString name, QMap<QString, QString> headers);

    // "in.(" + each value double-quoted (with \" and \\ escaped) + ")".
    [[nodiscard]] static QString inList(const QStringList& values);

  Q_SIGNALS:
    void authEvent(lw::BackendClient::AuthEvent event);
    // The session ended because its account no longer exists (deleted on another device
    // or online); follows the SignedOut event.
    void accountDeleted();
    void refreshFinished();
    // An answer of the backend showed this device's clock far off the server's
    // (SessionClock::farOffSeconds); emitted again only after it was right meanwhile.
    void clockFarOff();
    void startCheckDone();
    void startJudged();

  private:
    // A signed-out session's tokens, until the server has ended it.
    struct PendingRevoke {
        QString accessToken;
        QString refreshToken;
    };
    struct RevokeResult {
        bool ended = false;
        // Refreshing rotated the refresh token: these replace the entry's.
        std::optional<PendingRevoke> rotated;
        int failedStatus = 0;
    };

    struct Answer {
        // When the request left, on the elapsed clock.
        qint64 sentAtElapsedMs = 0;
        int status = 0;
        QByteArray body;
        QByteArray contentType;
        QString reason;
        QString transportError;
    };

    static constexpr int requestTimeoutMs = 30000;
    QCoro::Task<Answer> send(QByteArray method, QUrl url, QByteArray body,
                             QList<QPair<QByteArray, QByteArray>> headers, int timeoutMs = requestTimeoutMs);
    QCoro::Task<Answer> sendAuth(QByteArray method, QString pathAndQuery, QByteArray body, QString bearer,
                                 int timeoutMs = requestTimeoutMs);
    QCoro::Task<Answer> sendRest(QByteArray method, QString pathAndQuery, QByteArray body, QByteArray prefer);
    [[noreturn]] static void throwAuthError(const Answer& answer);
    // The auth service's error code of a refusal ("user_not_found", …).
    [[nodiscard]] static QString authErrorCode(const Answer& answer);
    // Asked when the session was refused: true when the auth service no longer knows its user.
    QCoro::Task<bool> accountIsGone();
    // Signs out for an account that no longer exists, and says so.
    QCoro::Task<> endForGoneAccount();
    [[noreturn]] static void throwRestError(const Answer& answer);
    QCoro::Task<Session> takeSession(Answer answer, AuthEvent event);
    QCoro::Task<> storeSession();
    QCoro::Task<> dropSession();
    QCoro::Task<> autoRefreshTick();
    QCoro::Task<RevokeResult> revokeOne(PendingRevoke entry);
    QCoro::Task<> storePendingRevokes();
    QCoro::Task<> loadPendingRevokes();
    QCoro::Task<> checkRestoredSession();
    // Starts revokePendingSessions() from the event loop, when any wait and none runs.
    void revokeSoon();
    // The backend answered a request: the network is there again.
    void noteBackendAnswered();
    [[nodiscard]] QUrl url(const QString& pathAndQuery) const;
    // Learns the server's time from an answer's Date header.
    void noteServerTime(const QByteArray& date);
    // When a session of `answer` expires on the elapsed clock.
    [[nodiscard]] std::optional<qint64> elapsedExpiry(const Answer& answer, const Session& session) const;

    BackendSettings m_settings;
    std::unique_ptr<SessionStore> m_store;
    SessionClock m_clock;
    bool m_clockFarOffTold = false;
    bool m_startCheckPending = false;
    bool m_startJudged = true;
    QNetworkAccessManager m_network;
    std::optional<Session> m_session;
    QTimer m_autoRefresh;
    PkceFlow m_pkce;
    bool m_refreshing = false;
    std::exception_ptr m_refreshError;
    QList<PendingRevoke> m_pendingRevokes;
    bool m_revoking = false;
    int m_revokeFailures = 0;
    bool m_revokeFailedOnNetwork = false;
    qint64 m_revokeRetryAt = 0;
    // False once the client is gone: a revocation under way stops at its next step.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace lw
