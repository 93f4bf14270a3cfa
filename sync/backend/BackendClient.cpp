// SPDX-License-Identifier: MIT
#include "sync/backend/BackendClient.h"

#include "engine/log/Diagnostics.h"
#include "engine/log/Logger.h"
#include "sync/backend/BackendErrors.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <QDateTime>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QSet>
#include <QUrlQuery>

#include <algorithm>

namespace lw {

namespace {

// The tick is shorter than the margin below, so a refresh that fails is tried again before the
// session really ends: with 30 seconds left, further ticks follow at about 20 and 10 seconds.
constexpr int autoRefreshTickMs = 10000;
constexpr qint64 autoRefreshMarginSeconds = 30;
// A restored session is shown to the server at start: an answer bounded this long, so
// that a start without network waits no longer.
constexpr int startCheckTimeoutMs = 5000;

// Built on first use, so the logger does not depend on the order in which static objects of
// different files are initialised.
const Logger& clientLog() {
    static const Logger logger(QStringLiteral("SupabaseService"));
    return logger;
}

// Awaited calls take named values only (no literals inside co_await expressions).
const QByteArray kGet("GET");
const QByteArray kPost("POST");
const QByteArray kPatch("PATCH");
const QByteArray kDelete("DELETE");
const QByteArray kNoBody;
// Null, not merely empty: sendRest() tests isNull() to decide whether a Prefer header goes out. A
// constant built from a literal is not null and therefore does send the header.
const QByteArray kNoPrefer;
const QByteArray kEmptyPrefer("");
const QByteArray kMergeDuplicates("resolution=merge-duplicates");
const QString kNoBearer;
const QString kLogoutPath = QStringLiteral("/logout?scope=local");
const QString kRefreshPath = QStringLiteral("/token?grant_type=refresh_token");
constexpr auto kPendingRevokes = SessionStore::Entry::PendingRevokes;
constexpr qint64 revokeFirstWaitSeconds = 15;
constexpr qint64 revokeLongestWaitSeconds = 600;

// No answer, a time-out, a throttle or a server failure: the session may still be alive.
bool isRetryableStatus(int status) {
    // Status 0 is how send() reports a failure without an answer. Everything that is not listed
    // here counts as a final word of the server, which lets revokeOne() settle an entry.
    return status == 0 || status == 408 || status == 429 || status >= 500;
}

QByteArray jsonBytes(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Tries the body as an object or array first, then wrapped in brackets. The body 42 becomes [42]
// and yields 42. An empty body becomes [] with no element, and "1,2" has two, so both give
// Undefined. Callers that go on with toObject() or toArray() then get an empty container instead
// of an exception.
QJsonValue parseJson(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error == QJsonParseError::NoError) {
        if (doc.isObject())
            return doc.object();
        if (doc.isArray())
            return doc.array();
    }
    // Scalars (a procedure's bare number or text) parse inside an array.
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + body + "]", &error);
    if (error.error == QJsonParseError::NoError && wrapped.array().size() == 1)
        return wrapped.array().at(0);
    return QJsonValue(QJsonValue::Undefined);
}

// Column lists travel without white space outside double quotes.
QString stripColumns(const QString& columns) {
    // Example: id, "full name" becomes id,"full name". The space after the comma goes, while the
    // one inside the quotes belongs to the column name and must stay.
    QString out;
    bool quoted = false;
    for (const QChar ch : columns) {
        if (ch == QLatin1Char('"'))
            quoted = !quoted;
        if (!quoted && ch.isSpace())
            continue;
        out.append(ch);
    }
    return out;
}

// QUrlQuery keeps the order and repeated keys, so two filters on the same column, such as a lower
// and an upper bound, both reach the server.
QString filterQuery(const QList<RestFilter>& filters) {
    QUrlQuery query;
    for (const RestFilter& f : filters)
        query.addQueryItem(f.column, f.value);
    return query.toString(QUrl::FullyEncoded);
}

} // namespace

BackendClient::BackendClient(BackendSettings settings, std::unique_ptr<SessionStore> store, QObject* parent,
                             SessionClock clock)
    : QObject(parent), m_settings(std::move(settings)), m_store(std::move(store)), m_clock(std::move(clock)) {
    // url() joins this base and a path by plain concatenation, and the paths bring their own
    // leading slash. A slash left here would give a double one, as in //auth/v1.
    while (m_settings.projectUrl.endsWith(QLatin1Char('/')))
        m_settings.projectUrl.chop(1);
    // Checked after the trimming, on the text that requests will really use. The throw leaves no
    // client object behind for a refused address.
    if (!isAcceptedEndpoint(QUrl(m_settings.projectUrl)))
        throw StateError(QStringLiteral(
            "Backend address refused: it must be an https address (plain http only for loopback addresses)"));
    // Only configured here. initialize() starts the timer once the stored session and the pending
    // revocations have been read.
    m_autoRefresh.setInterval(autoRefreshTickMs);
    connect(&m_autoRefresh, &QTimer::timeout, this, [this] { autoRefreshTick(); });
}

// The flag is shared with the coroutines that took a copy of the pointer. One that resumes after
// this object is gone reads false from its own copy and returns before it touches a member.
BackendClient::~BackendClient() {
    *m_alive = false;
}

QUrl BackendClient::url(const QString& pathAndQuery) const {
    return QUrl(m_settings.projectUrl + pathAndQuery);
}

// Restores the stored session, starts its check without waiting for it, then loads the revocations
// left from earlier runs. The timer comes last, so that the first tick finds all of this state in
// place.
QCoro::Task<> BackendClient::initialize() {
    const std::optional<QByteArray> stored = co_await m_store->load();
    if (stored) {
        // Malformed bytes parse to an empty object, so damaged JSON and an incomplete session take
        // the same way: no session is restored and the stored copy is removed.
        m_session = Session::fromJson(QJsonDocument::fromJson(*stored).object());
        if (!m_session)
            co_await m_store->clear();
    }
    // Without a session there is nothing to judge, and startJudgement() returns at once. With one,
    // its callers wait until noteStartJudged() is called.
    m_startJudged = !m_session;
    if (m_session) {
        // Beside the start, not before it: the library opens whether the backend
        // answers or not.
        m_startCheckPending = true;
        // A QCoro task runs at once up to its first suspension and goes on when the returned
        // object is dropped. The flag must therefore be set before this call, since it holds back
        // autoRefreshTick() and makes startCheck() wait.
        checkRestoredSession();
    }
    co_await loadPendingRevokes();
    m_autoRefresh.start();
    // Not awaited: the start goes on whether the backend answers or not.
    revokeSoon();
}

QCoro::Task<> BackendClient::checkRestoredSession() {
    const std::shared_ptr<bool> alive = m_alive;
    // The session's expiry is in the server's time: its answer (whatever it says of the
    // token) tells that time before anyone judges the session.
    const QString path = QStringLiteral("/user");
    const QString token = m_session->accessToken;
    try {
        // The answer is not looked at because send() has already handed its Date header to
        // noteServerTime(); a 401 serves as well as a 200. A time-out comes back as status 0, not
        // as an exception, so the steps below still run.
        co_await sendAuth(kGet, path, kNoBody, token, startCheckTimeoutMs);
    } catch (const std::exception& error) {
        clientLog().warning(QStringLiteral("The restored session could not be shown to the server"),
                            errorText(error));
    }
    if (!*alive)
        co_return;
    // Cleared before the signal, so that whoever the signal wakes already sees the check as
    // finished.
    m_startCheckPending = false;
    Q_EMIT startCheckDone();
}

// The flag is tested first because a signal that was already emitted would never wake a later
// waiter. When no check is running this returns without suspending.
QCoro::Task<> BackendClient::startCheck() {
    if (m_startCheckPending)
        co_await qCoro(this, &BackendClient::startCheckDone);
}

// A latch: the first call releases those waiting in startJudgement(), and later calls do nothing.
void BackendClient::noteStartJudged() {
    if (m_startJudged)
        return;
    m_startJudged = true;
    Q_EMIT startJudged();
}

QCoro::Task<> BackendClient::startJudgement() {
    if (!m_startJudged)
        co_await qCoro(this, &BackendClient::startJudged);
}

// A failed read is logged and the start goes on with an empty list, since these entries concern
// sessions the user has already left.
QCoro::Task<> BackendClient::loadPendingRevokes() {
    std::optional<QByteArray> stored;
    try {
        stored = co_await m_store->loadEntry(kPendingRevokes);
    } catch (const std::exception& error) {
        clientLog().warning(
            QStringLiteral("Could not read the signed-out sessions still to end on the server"),
            errorText(error));
    }
    if (!stored)
        co_return;
    // An array element that is not an object turns into an empty one and drops out below. An entry
    // without a refresh token is skipped as well, because that token is the key by which
    // revokePendingSessions() finds entries again.
    for (const QJsonValue& value : QJsonDocument::fromJson(*stored).array()) {
        const QJsonObject entry = value.toObject();
        PendingRevoke pending{entry.value(QStringLiteral("access_token")).toString(),
                              entry.value(QStringLiteral("refresh_token")).toString()};
        if (!pending.refreshToken.isEmpty())
            m_pendingRevokes.append(pending);
    }
}

// Writes the whole list each time, and removes the stored entry when the list is empty. A write
// failure is only logged: the list in memory stays valid and can still be worked off during this
// run.
QCoro::Task<> BackendClient::storePendingRevokes() {
    try {
        if (m_pendingRevokes.isEmpty()) {
            co_await m_store->clearEntry(kPendingRevokes);
        } else {
            QJsonArray list;
            for (const PendingRevoke& pending : m_pendingRevokes)
                list.append(QJsonObject{{QStringLiteral("access_token"), pending.accessToken},
                                        {QStringLiteral("refresh_token"), pending.refreshToken}});
            QByteArray data = QJsonDocument(list).toJson(QJsonDocument::Compact);
            co_await m_store->saveEntry(kPendingRevokes, std::move(data));
        }
    } catch (const std::exception& error) {
        clientLog().warning(
            QStringLiteral("Could not keep the signed-out sessions still to end on the server"),
            errorText(error));
    }
}

// The zero timer moves the work to the event loop. noteBackendAnswered() calls this from inside
// send(), and the answer in hand should reach its own caller first. Several timers may be queued;
// revokePendingSessions() checks the same conditions again and lets one run through.
void BackendClient::revokeSoon() {
    if (m_pendingRevokes.isEmpty() || m_revoking)
        return;
    QTimer::singleShot(0, this, [this] { revokePendingSessions(); });
}

// Called for each answered request. After a network failure any answer shows that the backend is
// reachable again, so the waiting time is skipped. After a throttle or server failure the time in
// m_revokeRetryAt still holds. The answers to the revocations themselves are ignored through
// m_revoking.
void BackendClient::noteBackendAnswered() {
    if (m_revoking || m_pendingRevokes.isEmpty())
        return;
    if (m_revokeFailedOnNetwork || m_clock.elapsedMs() / 1000 >= m_revokeRetryAt)
        revokeSoon();
}

QCoro::Task<> BackendClient::revokePendingSessions() {
    if (m_revoking || m_pendingRevokes.isEmpty())
        co_return;
    m_revoking = true;
    const std::shared_ptr<bool> alive = m_alive;
    // Refresh tokens handled in this run. The list is searched afresh in every round, because it
    // can change during the awaits, and this set keeps an entry from being taken twice.
    QSet<QString> tried;
    // Minus one means that nothing failed. Zero cannot serve for that, since it is the status of a
    // network failure.
    int failedStatus = -1;
    for (;;) {
        std::optional<PendingRevoke> next;
        for (const PendingRevoke& pending : m_pendingRevokes) {
            if (!tried.contains(pending.refreshToken)) {
                // A copy, not a reference: signOut() may append to the list while revokeOne() is
                // suspended, which can move the elements.
                next = pending;
                break;
            }
        }
        if (!next)
            break;
        tried.insert(next->refreshToken);
        const RevokeResult result = co_await revokeOne(*next);
        if (!*alive)
            co_return;
        // Found again by its token: a sign-out meanwhile may have added to the list.
        for (qsizetype i = 0; i < m_pendingRevokes.size(); ++i) {
            if (m_pendingRevokes.at(i).refreshToken != next->refreshToken)
                continue;
            // An ended session leaves the list. One that only got new tokens keeps its place with
            // those tokens, and one that failed without them stays unchanged for the next run.
            if (result.ended)
                m_pendingRevokes.removeAt(i);
            else if (result.rotated)
                m_pendingRevokes[i] = *result.rotated;
            break;
        }
        if (result.rotated)
            tried.insert(result.rotated->refreshToken);
        // Saved after each entry, not once at the end. If the program stops in between, a finished
        // entry is not repeated, and a rotated one is found with the refresh token that still
        // works.
        co_await storePendingRevokes();
        if (!*alive)
            co_return;
        if (!result.ended) {
            failedStatus = result.failedStatus;
            // The first failure ends the run; entries further down wait for the next one.
            break;
        }
        clientLog().info(QStringLiteral("A session signed out earlier is ended on the server"));
    }
    m_revoking = false;
    if (failedStatus < 0) {
        m_revokeFailures = 0;
        m_revokeFailedOnNetwork = false;
        m_revokeRetryAt = 0;
        co_return;
    }
    // Lets noteBackendAnswered() tell an unreachable backend, where any answer is reason to retry,
    // from one that answered with a failure and should be given time.
    m_revokeFailedOnNetwork = failedStatus == 0;
    // The wait doubles with each failed run: 15, 30, 60, 120, 240 and 480 seconds. The next would
    // be 15 << 6 = 960, which is cut to 600. The shift stops at 6, so a long outage cannot
    // overflow it. The counter is read here before it is raised.
    m_revokeRetryAt =
        m_clock.elapsedMs() / 1000 +
        std::min(revokeLongestWaitSeconds, revokeFirstWaitSeconds << std::min(m_revokeFailures, 6));
    ++m_revokeFailures;
    clientLog().warning(
        QStringLiteral(
            "A signed-out session could not be ended on the server yet; trying again later. status=%1")
            .arg(failedStatus));
}

// Tries to log out with the stored access token, and after a 401 or 403 renews the tokens and logs
// out once more. The outcome says whether the entry is settled, which new tokens replace it, and
// the status to report if it is not. Changing and saving the list is left to
// revokePendingSessions().
QCoro::Task<BackendClient::RevokeResult> BackendClient::revokeOne(PendingRevoke entry) {
    const std::shared_ptr<bool> alive = m_alive;
    RevokeResult result;
    const Answer logout = co_await sendAuth(kPost, kLogoutPath, kNoBody, entry.accessToken);
    if (!*alive || isRetryableStatus(logout.status)) {
        result.failedStatus = logout.status;
        co_return result;
    }
    // Only these two statuses speak about the access token and not about the session, so only they
    // lead on to the refresh token.
    if (logout.status != 401 && logout.status != 403) {
        // Ended now, or refused for a session the server does not know (any more).
        result.ended = true;
        co_return result;
    }
    // The access token no longer opens the session (it expired, most likely): a fresh
    // one from the refresh token ends it, and a refused refresh token means the server
    // has ended the session already.
    const QByteArray body = jsonBytes({{"refresh_token", entry.refreshToken}});
    const Answer refreshed = co_await sendAuth(kPost, kRefreshPath, body, kNoBearer);
    if (!*alive || isRetryableStatus(refreshed.status)) {
        result.failedStatus = refreshed.status;
        co_return result;
    }
    if (refreshed.status != 200) {
        result.ended = true;
        co_return result;
    }
    const std::optional<Session> session = Session::fromJson(parseJson(refreshed.body).toObject());
    // A 200 whose body holds no usable session proves nothing about the old one, so the entry is
    // kept and counted as failed.
    if (!session) {
        result.failedStatus = refreshed.status;
        co_return result;
    }
    // The old refresh token is used up: the new one is what ends the session now.
    result.rotated = PendingRevoke{session->accessToken, session->refreshToken};
    const QString bearer = session->accessToken;
    const Answer again = co_await sendAuth(kPost, kLogoutPath, kNoBody, bearer);
    // A second 401 counts as ended too, so there is no further round of refreshing. The status is
    // filled in even on success, but it is read only when ended is false.
    result.ended = *alive && !isRetryableStatus(again.status);
    result.failedStatus = again.status;
    co_return result;
}

// The one way to the network for auth, table and function calls. HTTP errors are returned, not
// thrown, and status 0 means that no complete answer came. The parameters are taken by value
// because the coroutine outlives the caller's temporaries once it suspends.
QCoro::Task<BackendClient::Answer> BackendClient::send(QByteArray method, QUrl target, QByteArray body,
                                                       QList<QPair<QByteArray, QByteArray>> headers,
                                                       int timeoutMs) {
    QNetworkRequest request(target);
    request.setTransferTimeout(timeoutMs);
    // Read before the request goes out. elapsedExpiry() counts the lifetime from here, so a slow
    // answer makes a session look shorter, never longer, than it is.
    const qint64 sentAt = m_clock.elapsedMs();
    // A redirect is handed back as an ordinary 3xx answer. The key and bearer headers are thus not
    // carried on to the address it names.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [key, value] : headers)
        request.setRawHeader(key, value);
    QNetworkReply* reply = m_network.sendCustomRequest(request, method, body);
    co_await reply;
    Answer answer;
    answer.sentAtElapsedMs = sentAt;
    // Without a status line the attribute is invalid and toInt() gives 0, which is the mark for a
    // network failure.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Done before the error check below: the header has arrived and tells the time even if the
    // body breaks off later.
    if (answer.status != 0)
        noteServerTime(reply->rawHeader("Date"));
    answer.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    answer.body = reply->readAll();
    answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    // A connection that breaks, even after the status line, is a network failure and
    // never an answer of the server.
    const QNetworkReply::NetworkError error = reply->error();
    // Qt numbers connection and proxy errors below ContentAccessDenied, while HTTP errors such as
    // 404 start there and keep their status. A connection lost after a 200 line still carries the
    // 200, and this test turns it into 0 so that half a body is not taken for an answer.
    if (answer.status == 0 ||
        (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
        error == QNetworkReply::ProtocolFailure) {
        answer.status = 0;
        answer.transportError = reply->errorString();
    }
    reply->deleteLater();
    // After the correction above, so that a broken connection does not pass for a sign that the
    // backend is reachable.
    if (answer.status != 0)
        noteBackendAnswered();
    co_return answer;
}

// Returns whatever status came, since the callers read it differently: revokeOne() sorts it,
// accountIsGone() looks for one case, and others pass it to throwAuthError(). An empty bearer
// leaves the Authorization header out.
QCoro::Task<BackendClient::Answer> BackendClient::sendAuth(QByteArray method, QString pathAndQuery,
                                                           QByteArray body, QString bearer, int timeoutMs) {
    QList<QPair<QByteArray, QByteArray>> headers{{"apikey", m_settings.publishableKey.toUtf8()},
                                                 {"Content-Type", "application/json"},
                                                 {"X-Supabase-Api-Version", "2024-01-01"},
                                                 {"X-Client-Info", "lanternwise/1.0"}};
    if (!bearer.isEmpty())
        headers.append({"Authorization", "Bearer " + bearer.toUtf8()});
    const QUrl target = url(QStringLiteral("/auth/v1") + pathAndQuery);
    Answer answer = co_await send(method, target, body, headers, timeoutMs);
    co_return answer;
}

QString BackendClient::authErrorCode(const Answer& answer) {
    const QJsonObject body = parseJson(answer.body).toObject();
    // The code field counts only when it is text. For {"code": 403, "error_code":
    // "user_not_found"} the number is passed over and user_not_found is returned, which
    // accountIsGone() compares with.
    QString code = body.value(QStringLiteral("code")).isString()
                       ? body.value(QStringLiteral("code")).toString()
                       : body.value(QStringLiteral("error_code")).toString();
    if (code.isEmpty())
        code = body.value(QStringLiteral("error")).toString();
    return code;
}

// Does not return: each path throws, and the callers rely on that by going on without a return of
// their own. Status 0 and 500 upwards become the retryable error type, the rest an AuthError with
// the server's code.
void BackendClient::throwAuthError(const Answer& answer) {
    if (answer.status == 0)
        throw AuthRetryableFetchError(answer.transportError, 0);
    if (answer.status >= 500)
        throw AuthRetryableFetchError(QStringLiteral("The auth service answered %1").arg(answer.status),
                                      answer.status);
    const QJsonObject body = parseJson(answer.body).toObject();
    const QString code = authErrorCode(answer);
    QString message;
    // The first key that holds text wins, in this order. Without one, the reason phrase of the
    // status line stands in.
    for (const char* key : {"msg", "message", "error_description", "error"}) {
        if (body.value(QLatin1String(key)).isString()) {
            message = body.value(QLatin1String(key)).toString();
            break;
        }
    }
    if (message.isEmpty())
        message = answer.reason.isEmpty() ? QStringLiteral("Unknown error") : answer.reason;
    throw AuthError(message, answer.status, code);
}

// The common end of sign-up, sign-in, code exchange and refresh. The event goes out last, so its
// listeners find the new session current and the attempt to store it done. Storing may fail
// without failing the sign-in, because storeSession() only logs it.
QCoro::Task<Session> BackendClient::takeSession(Answer answer, AuthEvent event) {
    if (answer.status != 200)
        throwAuthError(answer);
    std::optional<Session> session = Session::fromJson(parseJson(answer.body).toObject());
    if (!session)
        throw AuthError(QStringLiteral("The auth service sent no session"), answer.status);
    session->expiresAtElapsedMs = elapsedExpiry(answer, *session);
    m_session = session;
    co_await storeSession();
    Q_EMIT authEvent(event);
    Session taken = *session;
    co_return taken;
}

// Gives the expiry on the elapsed clock, which a change of the device's wall clock does not move.
// A request sent at 5000 ms with expires_in 3600 expires at 3605000 ms. Without that field the
// absolute expiry is converted, but only if the server's time is known.
std::optional<qint64> BackendClient::elapsedExpiry(const Answer& answer, const Session& session) const {
    // Counted from when the request left: the server's lifetime began after that.
    const QJsonValue expiresIn = parseJson(answer.body).toObject().value(QStringLiteral("expires_in"));
    if (expiresIn.isDouble() && expiresIn.toDouble() > 0)
        return answer.sentAtElapsedMs + static_cast<qint64>(expiresIn.toDouble() * 1000);
    if (session.expiresAt > 0 && m_clock.serverOffsetMs())
        return answer.sentAtElapsedMs + (session.expiresAt - m_clock.serverNowSeconds()) * 1000;
    return std::nullopt;
}

// Rounds downwards on both sides of zero: 1500 ms give 1, and -1 ms gives -1. Plain division would
// turn -1 ms into 0 and hide that the session has just ended.
qint64 BackendClient::secondsLeft(const Session& session) const {
    if (session.expiresAtElapsedMs) {
        const qint64 left = *session.expiresAtElapsedMs - m_clock.elapsedMs();
        return left >= 0 ? left / 1000 : -((-left + 999) / 1000);
    }
    // Without an expiry on the elapsed clock, the absolute one is compared with the estimated
    // server time.
    return session.expiresAt - m_clock.serverNowSeconds();
}

// Includes the refresh margin: a session with 30 seconds left already counts as expired, one with
// 31 does not.
bool BackendClient::isExpired(const Session& session) const {
    return secondsLeft(session) <= autoRefreshMarginSeconds;
}

// Every answer may correct the clock offset, but the warning and the signal come once per episode.
// The mark is cleared when the clock is close again, so a later jump is reported anew.
void BackendClient::noteServerTime(const QByteArray& date) {
    if (!m_clock.learnFromDateHeader(date, m_clock.wallMs()))
        return;
    if (!m_clock.isFarOff()) {
        m_clockFarOffTold = false;
        return;
    }
    if (m_clockFarOffTold)
        return;
    m_clockFarOffTold = true;
    clientLog().warning(
        QStringLiteral("This device's clock is far off the server's: ") +
        Diagnostics{{QStringLiteral("offsetSeconds"), *m_clock.serverOffsetMs() / 1000}}.toString());
    Q_EMIT clockFarOff();
}

// A failure to write costs only the restoration at the next start; the session in memory goes on
// working.
QCoro::Task<> BackendClient::storeSession() {
    if (!m_session)
        co_return;
    try {
        QByteArray data = jsonBytes(m_session->toJson());
        co_await m_store->save(std::move(data));
    } catch (const std::exception& error) {
        clientLog().warning(QStringLiteral("Could not keep the session for the next start"),
                            errorText(error));
    }
}

// The session is cleared in memory before the store is awaited, so other coroutines that run
// meanwhile already see none. A call without a session still clears the store but emits no event,
// so SignedOut is not repeated.
QCoro::Task<> BackendClient::dropSession() {
    const bool had = m_session.has_value();
    m_session.reset();
    try {
        co_await m_store->clear();
    } catch (const std::exception& error) {
        clientLog().warning(QStringLiteral("Could not remove the stored session"), errorText(error));
    }
    if (had)
        Q_EMIT authEvent(AuthEvent::SignedOut);
}

// An empty result is a success without a session. It has to be recognised before takeSession(),
// which would throw for an answer that carries none.
QCoro::Task<std::optional<Session>> BackendClient::signUp(QString email, QString password) {
    const QByteArray body = jsonBytes({{"email", email}, {"password", password}});
    const QString path = QStringLiteral("/signup");
    Answer answer = co_await sendAuth(kPost, path, body, kNoBearer);
    if (answer.status != 200)
        throwAuthError(answer);
    const QJsonObject json = parseJson(answer.body).toObject();
    if (!json.contains(QStringLiteral("access_token")))
        co_return std::nullopt; // the address must be confirmed first
    Session session = co_await takeSession(std::move(answer), AuthEvent::SignedIn);
    co_return session;
}

QCoro::Task<Session> BackendClient::signInWithPassword(QString email, QString password) {
    const QByteArray body = jsonBytes({{"email", email}, {"password", password}});
    const QString path = QStringLiteral("/token?grant_type=password");
    Answer answer = co_await sendAuth(kPost, path, body, kNoBearer);
    Session session = co_await takeSession(std::move(answer), AuthEvent::SignedIn);
    co_return session;
}

// At most one refresh is under way. A refresh token is used up by its use, so a second request
// with the same one could be refused and end a good session. Later callers wait for
// refreshFinished and share the result or the exception.
QCoro::Task<std::optional<Session>> BackendClient::refreshSession() {
    if (m_refreshing) {
        co_await qCoro(this, &BackendClient::refreshFinished);
        if (m_refreshError)
            std::rethrow_exception(m_refreshError);
        // A copy first: GCC 12 moves from a member named in co_return.
        std::optional<Session> shared = m_session;
        co_return shared;
    }
    if (!m_session)
        throw AuthError(QStringLiteral("Auth session missing!"));
    // No suspension lies between the test above and this line, so two callers cannot both get past
    // it.
    m_refreshing = true;
    m_refreshError = nullptr;
    try {
        const QByteArray body = jsonBytes({{"refresh_token", m_session->refreshToken}});
        const QString path = QStringLiteral("/token?grant_type=refresh_token");
        Answer answer = co_await sendAuth(kPost, path, body, kNoBearer);
        // No answer or a server failure says nothing about the token, so this throws before the
        // session is touched and a later try can still succeed.
        if (answer.status == 0 || answer.status >= 500)
            throwAuthError(answer);
        if (answer.status != 200) {
            // The server refused the refresh token: this session is over. When the account
            // itself is gone (deleted on another device), the user is told why.
            const bool gone = co_await accountIsGone();
            // The question had to be put before either branch: accountIsGone() uses the access
            // token in m_session, which both of them drop.
            if (gone)
                co_await endForGoneAccount();
            else
                co_await dropSession();
            throwAuthError(answer);
        }
        co_await takeSession(std::move(answer), AuthEvent::TokenRefreshed);
    } catch (...) {
        // Kept and not passed on at once. The flag must first be cleared and the signal sent, or
        // the waiting callers would hang and no further refresh could start.
        m_refreshError = std::current_exception();
    }
    m_refreshing = false;
    Q_EMIT refreshFinished();
    if (m_refreshError)
        std::rethrow_exception(m_refreshError);
    std::optional<Session> refreshed = m_session;
    co_return refreshed;
}

// Does two independent jobs: it retries revocations whose waiting time is over, which also helps
// when no other request is being sent, and it refreshes a session that is close to its end.
QCoro::Task<> BackendClient::autoRefreshTick() {
    if (!m_pendingRevokes.isEmpty() && m_clock.elapsedMs() / 1000 >= m_revokeRetryAt)
        revokeSoon();
    // A restored session waits for the server's time before its expiry is judged.
    if (!m_session || m_refreshing || m_startCheckPending ||
        secondsLeft(*m_session) > autoRefreshMarginSeconds)
        co_return;
    // Nobody awaits the task the timer starts, so an exception would be lost without this log. The
    // next tick tries again if a session is still there.
    try {
        co_await refreshSession();
    } catch (const std::exception& error) {
        clientLog().warning(QStringLiteral("Automatic session refresh failed"), errorText(error));
    }
}

// Works without a network: the tokens are queued and the local session is dropped before the
// server is asked. SignedOut is therefore emitted without waiting for an answer.
QCoro::Task<> BackendClient::signOut() {
    if (!m_session)
        co_return;
    // Kept first, so that no moment passes in which neither the session nor its
    // revocation is stored: a sign-out while the backend is unreachable must not leave
    // the session alive there.
    m_pendingRevokes.append(PendingRevoke{m_session->accessToken, m_session->refreshToken});
    co_await storePendingRevokes();
    co_await dropSession();
    // If a run is already going, this returns at once. That run searches the list again after each
    // entry and comes to the new one, unless a failure stops it first; then a later run takes it.
    co_await revokePendingSessions();
}

// Says yes only when status and error code agree. An expired token, a time-out or a server failure
// gives false, so an unclear answer is never taken as a deleted account.
QCoro::Task<bool> BackendClient::accountIsGone() {
    if (!m_session)
        co_return false;
    const QString path = QStringLiteral("/user");
    const QString token = m_session->accessToken;
    const Answer answer = co_await sendAuth(kGet, path, kNoBody, token);
    co_return (answer.status == 403 || answer.status == 404) &&
        authErrorCode(answer) == QStringLiteral("user_not_found");
}

// Listeners get SignedOut first and accountDeleted after it, when no session is left. Nothing is
// queued for revocation here, unlike in signOut().
QCoro::Task<> BackendClient::endForGoneAccount() {
    co_await dropSession();
    clientLog().info(QStringLiteral("Signed out: the account no longer exists"));
    Q_EMIT accountDeleted();
}

QCoro::Task<bool> BackendClient::endSessionIfAccountGone() {
    if (!m_session)
        co_return false;
    // Remembered before the request, because the user may sign out and another may sign in while
    // it runs. The ids then differ and the new session stays.
    const QString user = m_session->user.id();
    const bool gone = co_await accountIsGone();
    // Asked for the session that was current then: one that came meanwhile is not ended.
    if (!gone || !m_session || m_session->user.id() != user)
        co_return false;
    co_await endForGoneAccount();
    co_return true;
}

// Asks the server and does not answer from the user kept in the session. The session itself is
// left unchanged, even when the server refuses the token.
QCoro::Task<BackendUser> BackendClient::getUser() {
    if (!m_session)
        throw AuthError(QStringLiteral("Auth session missing!"));
    const QString path = QStringLiteral("/user");
    const QString token = m_session->accessToken;
    const Answer answer = co_await sendAuth(kGet, path, kNoBody, token);
    if (answer.status != 200)
        throwAuthError(answer);
    co_return BackendUser{parseJson(answer.body).toObject()};
}

// Needs no session and sends no bearer. Only a 200 counts as success, and the answer's body is not
// used.
QCoro::Task<> BackendClient::resetPasswordForEmail(QString email) {
    const QByteArray body = jsonBytes({{"email", email}});
    const QString path = QStringLiteral("/recover");
    const Answer answer = co_await sendAuth(kPost, path, body, kNoBearer);
    if (answer.status != 200)
        throwAuthError(answer);
}

// Builds the address and opens nothing. begin() must come before state(), since it starts the
// sign-in whose state and verifier exchangeCodeForSession() later asks for.
QUrl BackendClient::oauthSignInUrl(const QString& provider) {
    const QString challenge = m_pkce.begin();
    QUrl target = url(QStringLiteral("/auth/v1/authorize"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("provider"), provider);
    // The auth service keeps the query of the return address and adds the code to it, so
    // the state value comes back with the code.
    QUrl redirect(m_settings.authRedirectUrl);
    QUrlQuery redirectQuery(redirect);
    redirectQuery.addQueryItem(QStringLiteral("state"), m_pkce.state());
    redirect.setQuery(redirectQuery);
    // The return address has a query of its own. Encoded as one value, its ?state= becomes
    // %3Fstate%3D; otherwise an & inside it would end redirect_to and start another parameter of
    // the outer query.
    query.addQueryItem(QStringLiteral("redirect_to"),
                       QString::fromLatin1(QUrl::toPercentEncoding(redirect.toString(QUrl::FullyEncoded))));
    query.addQueryItem(QStringLiteral("code_challenge"), challenge);
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("s256"));
    target.setQuery(query);
    return target;
}

// Turns the link that ends an OAuth sign-in into a session. The checks run in order: a reported
// error, the code, a waiting verifier, the matching state. Each one throws before any request is
// sent.
QCoro::Task<Session> BackendClient::exchangeCodeForSession(QUrl callback) {
    const QUrlQuery query(callback);
    // An error may arrive in the query or behind the # sign, so both are searched. The code and
    // the state are read from the query alone.
    const QUrlQuery fragment(callback.fragment());
    for (const QUrlQuery* part : {&query, &fragment}) {
        // Anyone can send an error link: it ends nothing (the sign-in waits on).
        if (part->hasQueryItem(QStringLiteral("error"))) {
            const QString description =
                part->queryItemValue(QStringLiteral("error_description"), QUrl::FullyDecoded);
            throw AuthError(description.isEmpty() ? part->queryItemValue(QStringLiteral("error"))
                                                  : description,
                            0, part->queryItemValue(QStringLiteral("error_code")));
        }
    }
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (code.isEmpty())
        throw AuthError(QStringLiteral("No code detected."));
    // Only a successful exchange ends the waiting sign-in: a forged or stale code must not
    // use the verifier up before the genuine link arrives.
    const std::optional<QString> verifier = m_pkce.waiting();
    if (!verifier)
        throw AuthError(QStringLiteral("PKCE code verifier not found in storage."));
    // A link of another sign-in: refused, and the one waiting goes on waiting.
    if (!m_pkce.isStateOfPending(query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded)))
        throw AuthError(QStringLiteral("The sign-in link does not belong to the sign-in in progress."));
    const QByteArray body = jsonBytes({{"auth_code", code}, {"code_verifier", *verifier}});
    const QString path = QStringLiteral("/token?grant_type=pkce");
    Answer answer = co_await sendAuth(kPost, path, body, kNoBearer);
    Session session = co_await takeSession(std::move(answer), AuthEvent::SignedIn);
    // Reached only when takeSession() did not throw. After a refused code or a lost connection the
    // sign-in is still waiting, and the link can be tried again.
    m_pkce.finish(*verifier);
    co_return session;
}

// Throws for anything but a 2xx answer, so the table and procedure calls below handle success
// only. A 3xx counts as an error too, because send() does not follow redirects.
QCoro::Task<BackendClient::Answer> BackendClient::sendRest(QByteArray method, QString pathAndQuery,
                                                           QByteArray body, QByteArray prefer) {
    const QByteArray key = m_settings.publishableKey.toUtf8();
    QList<QPair<QByteArray, QByteArray>> headers{
        {"apikey", key}, {"Content-Type", "application/json"}, {"Accept", "application/json"}};
    // With a session the request runs as that user. Without one the publishable key takes the
    // place of the bearer.
    headers.append({"Authorization", "Bearer " + (m_session ? m_session->accessToken.toUtf8() : key)});
    if (!prefer.isNull())
        headers.append({"Prefer", prefer});
    const QUrl target = url(QStringLiteral("/rest/v1") + pathAndQuery);
    Answer answer = co_await send(method, target, body, headers);
    if (answer.status == 0)
        throw BackendNetworkError(answer.transportError);
    if (answer.status < 200 || answer.status >= 300)
        throwRestError(answer);
    co_return answer;
}

void BackendClient::throwRestError(const Answer& answer) {
    const QJsonValue parsed = parseJson(answer.body);
    const QJsonObject body = parsed.toObject();
    // Tells a field that is missing or not text from one that is present but empty, so the error
    // carries only what the server really sent.
    const auto text = [&](const char* key) -> std::optional<QString> {
        const QJsonValue v = body.value(QLatin1String(key));
        return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    QString message = text("message").value_or(QString());
    // A body that is not JSON, such as a proxy's error page, is quoted up to 500 bytes. JSON
    // without a message falls back to the reason phrase.
    if (message.isEmpty())
        message = parsed.isUndefined() ? QString::fromUtf8(answer.body.left(500)) : answer.reason;
    throw RestError(message, answer.status, text("code"), text("details"), text("hint"));
}

QString BackendClient::inList(const QStringList& values) {
    QStringList quoted;
    for (QString v : values) {
        // Backslashes first: the next line adds new ones before the quotes, and in the other order
        // those would be doubled. The values x and a"b give in.("x","a\"b").
        v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        v.replace(QLatin1Char('"'), QLatin1String("\\\""));
        quoted.append(QLatin1Char('"') + v + QLatin1Char('"'));
    }
    return QStringLiteral("in.(") + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
}

// The column list goes in as the first query item, followed by the filters and the optional range.
// A body that is not an array yields an empty one, so the caller cannot tell it from a result
// without rows.
QCoro::Task<QJsonArray> BackendClient::select(QString table, QString columns, QList<RestFilter> filters,
                                              std::optional<int> offset, std::optional<int> limit) {
    QList<RestFilter> all{{QStringLiteral("select"), stripColumns(columns)}};
    all.append(filters);
    if (offset)
        all.append({QStringLiteral("offset"), QString::number(*offset)});
    if (limit)
        all.append({QStringLiteral("limit"), QString::number(*limit)});
    const QString path = QLatin1Char('/') + table + QLatin1Char('?') + filterQuery(all);
    const Answer answer = co_await sendRest(kGet, path, kNoBody, kNoPrefer);
    co_return parseJson(answer.body).toArray();
}

// Names the union of all the rows' keys, because rows may differ: {id, a} and {id, b} give the
// columns "id","a","b". Taking only the first row's keys would lose b. With no rows the request is
// still sent.
QCoro::Task<> BackendClient::upsert(QString table, QJsonArray rows, QString onConflict) {
    QStringList keys;
    for (const QJsonValue& row : rows) {
        for (const QString& key : row.toObject().keys()) {
            if (!keys.contains(key))
                keys.append(key);
        }
    }
    QStringList quoted;
    for (const QString& key : keys)
        quoted.append(QLatin1Char('"') + key + QLatin1Char('"'));
    const QString path = QLatin1Char('/') + table + QLatin1Char('?') +
                         filterQuery({{QStringLiteral("on_conflict"), onConflict},
                                      {QStringLiteral("columns"), quoted.join(QLatin1Char(','))}});
    const QByteArray body = QJsonDocument(rows).toJson(QJsonDocument::Compact);
    // Together with on_conflict this header makes the server merge a row whose key already exists,
    // where a plain insert would be refused.
    co_await sendRest(kPost, path, body, kMergeDuplicates);
}

// The filters alone choose the rows that change. With an empty list the request names only the
// table, so the caller must supply the condition.
QCoro::Task<> BackendClient::update(QString table, QJsonObject values, QList<RestFilter> filters) {
    const QString path = QLatin1Char('/') + table + QLatin1Char('?') + filterQuery(filters);
    const QByteArray body = jsonBytes(values);
    co_await sendRest(kPatch, path, body, kEmptyPrefer);
}

// As in update(), only the filters limit which rows are affected. The answer's body is not read,
// and a failure shows as an exception from sendRest().
QCoro::Task<> BackendClient::remove(QString table, QList<RestFilter> filters) {
    const QString path = QLatin1Char('/') + table + QLatin1Char('?') + filterQuery(filters);
    co_await sendRest(kDelete, path, kNoBody, kEmptyPrefer);
}

// A procedure without a result gives a null value. A bare number or text comes back as itself
// through parseJson(), while a body that cannot be parsed gives Undefined, which is not the same
// as null.
QCoro::Task<QJsonValue> BackendClient::rpc(QString function, QJsonObject params) {
    const QString path = QStringLiteral("/rpc/") + function;
    const QByteArray body = jsonBytes(params);
    const Answer answer = co_await sendRest(kPost, path, body, kNoPrefer);
    if (answer.status == 204 || answer.body.isEmpty())
        co_return QJsonValue();
    co_return parseJson(answer.body);
}

// Sends the caller's headers and no others: unlike sendAuth() and sendRest(), it adds neither key
// nor bearer, so a function that needs them must get them through the map.
QCoro::Task<FunctionResponse> BackendClient::invokeFunction(QString name, QMap<QString, QString> headers) {
    QList<QPair<QByteArray, QByteArray>> raw;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        raw.append({it.key().toUtf8(), it.value().toUtf8()});
    const QUrl target = url(QStringLiteral("/functions/v1/") + name);
    const Answer answer = co_await send(kPost, target, kNoBody, raw);
    if (answer.status == 0)
        throw BackendNetworkError(answer.transportError);
    QJsonValue data;
    // A prefix test, since the type often comes with a parameter such as a charset. An empty JSON
    // body becomes an empty text.
    if (answer.contentType.startsWith("application/json"))
        data = answer.body.isEmpty() ? QJsonValue(QString()) : parseJson(answer.body);
    else
        data = QString::fromUtf8(answer.body);
    // The type promised JSON but the body did not parse, so the raw text is passed on and nothing
    // is lost.
    if (data.isUndefined())
        data = QString::fromUtf8(answer.body);
    // Thrown after the body was read, so that the exception carries what the function said about
    // its failure.
    if (answer.status < 200 || answer.status >= 300)
        throw FunctionError(answer.status, data, answer.reason);
    co_return FunctionResponse{answer.status, data};
}

} // namespace lw
