// SPDX-License-Identifier: MIT
#include "sync/backend/LoginCallbackHandler.h"

#include "engine/Errors.h"
#include "engine/log/Logger.h"
#include "sync/backend/BackendClient.h"
#include "sync/backend/BackendErrors.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace lw {

namespace {

using namespace Qt::Literals::StringLiterals;

// Picks links out of the start arguments, holds a link against the one callback form that is
// accepted and, if it passes, trades it for a session through the backend client. The check comes
// first and needs no network, so a refused link never gets as far as the exchange. An exchange
// that fails with a standard exception ends as a log line and false.
const Logger& callbackLog() {
    static const Logger logger(u"SupabaseService"_s);
    return logger;
}

const QString kScheme = u"lanternwise"_s;
const QString kCallbackHost = u"login-callback"_s;

// The auth service's codes are UUIDs; anything far from that shape is not one of them.
bool isCodeShaped(const QString& code) {
    static const QRegularExpression shape(u"^[A-Za-z0-9._~-]{1,128}$"_s);
    return shape.match(code).hasMatch();
}

void logRefusal(const QUrl& link, const QString& reason, qsizetype length) {
    const bool ownScheme = link.scheme().compare(kScheme, Qt::CaseInsensitive) == 0;
    const bool callbackHost = link.host() == kCallbackHost;
    // Scheme and host appear as the expected constant or as "other", so no text of the link itself
    // enters the line.
    callbackLog().warning(u"Deep link refused: {reason: "_s + reason + u", scheme: "_s +
                          (ownScheme ? kScheme : u"other"_s) + u", host: "_s +
                          (callbackHost ? kCallbackHost : u"other"_s) + u", length: "_s +
                          QString::number(length) + u"}"_s);
}

} // namespace

std::optional<QString> LoginCallbackHandler::refusalReason(const QUrl& link, bool signInPending) {
    // A port of -1 means the link names none. An empty path and a lone slash both pass.
    if (!link.isValid() || link.scheme().compare(kScheme, Qt::CaseInsensitive) != 0 ||
        link.host() != kCallbackHost || !link.userInfo().isEmpty() || link.port() != -1 ||
        (!link.path().isEmpty() && link.path() != "/"_L1))
        return u"not the sign-in callback"_s;
    // Tokens in a fragment belong to the implicit flow, which this application never
    // asks for: such a link was made by someone else.
    if (link.hasFragment())
        return u"fragment present"_s;
    const QUrlQuery query(link);
    const auto items = query.queryItems(QUrl::FullyDecoded);
    // Two items with both names present means one of each: a link with two codes and a state has
    // three and is refused, so the code read below is unambiguous.
    if (items.size() != 2 || !query.hasQueryItem(u"code"_s) || !query.hasQueryItem(u"state"_s))
        return u"query other than one code and one state"_s;
    if (!isCodeShaped(query.queryItemValue(u"code"_s, QUrl::FullyDecoded)))
        return u"malformed code"_s;
    // Tested last, so a badly formed link is logged with its own defect even when nothing waits.
    if (!signInPending)
        return u"no sign-in is waiting"_s;
    return std::nullopt;
}

QStringList LoginCallbackHandler::linksAmong(const QStringList& arguments) {
    static const QRegularExpression link(u"^[A-Za-z][A-Za-z0-9+.-]*://"_s);
    QStringList out;
    for (const QString& argument : arguments) {
        // The second test catches the application's scheme without slashes, which the pattern
        // misses. Links of other schemes are collected too; refusalReason() turns those down.
        if (link.match(argument).hasMatch() || argument.startsWith(kScheme + u':', Qt::CaseInsensitive))
            out.append(argument);
    }
    return out;
}

QCoro::Task<bool> LoginCallbackHandler::handle(BackendClient* client, QString link) {
    const QUrl url(link, QUrl::StrictMode);
    // A null client counts as no sign-in waiting, so the link is refused and the dereference below
    // is reached only with a client.
    const std::optional<QString> refused = refusalReason(url, client && client->hasPendingOAuthSignIn());
    if (refused) {
        logRefusal(url, *refused, link.size());
        co_return false;
    }
    callbackLog().info(u"Completing the sign-in from its callback link"_s);
    try {
        co_await client->exchangeCodeForSession(url);
    } catch (const AuthError& error) {
        callbackLog().warning(u"Sign-in from the callback link failed"_s, error.message());
        co_return false;
    } catch (const std::exception& error) {
        callbackLog().warning(u"Sign-in from the callback link failed"_s, errorText(error));
        co_return false;
    }
    callbackLog().info(u"Signed in from the callback link"_s);
    co_return true;
}

} // namespace lw
