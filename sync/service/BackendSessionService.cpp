// SPDX-License-Identifier: MIT
#include "sync/service/BackendSessionService.h"

#include "engine/Errors.h"
#include "sync/backend/BackendAccess.h"
#include "sync/backend/BackendClient.h"
#include "sync/backend/BackendErrors.h"

#include <QJsonArray>

namespace lw {

using namespace Qt::Literals::StringLiterals;

// Answers the pages from the shared BackendAccess: the user id is passed straight through, while
// the check for live prompts queries the backend and reports a lost session in the pages' own
// error type.
std::optional<QString> BackendSessionService::currentUserId() const {
    return m_backend.currentUserId();
}

namespace {

QCoro::Task<bool> livePromptsOf(BackendAccess& backend, QString userId) {
    co_await backend.requireSession();
    BackendClient* client = backend.client();
    // The client is fetched after the session check and can still be null; this AuthError takes
    // the same way out as one from requireSession.
    if (!client)
        throw AuthError(u"Session not found. Please sign in again."_s);
    QList<RestFilter> filters{RestFilter{u"user_id"_s, u"eq."_s + userId},
                              RestFilter{u"deleted_at"_s, u"is.null"_s}};
    QString table = u"prompt_entries"_s;
    QString columns = u"id"_s;
    const QJsonArray rows =
        co_await client->select(std::move(table), std::move(columns), std::move(filters), std::nullopt, 1);
    co_return !rows.isEmpty();
}

} // namespace

QCoro::Task<bool> BackendSessionService::userHasLivePrompts(QString userId) {
    try {
        const bool has = co_await livePromptsOf(m_backend, std::move(userId));
        co_return has;
    } catch (const AuthError& e) {
        // Only an AuthError is translated; other failures reach the caller unchanged.
        throw SessionEndedError(errorText(e));
    }
}

} // namespace lw
