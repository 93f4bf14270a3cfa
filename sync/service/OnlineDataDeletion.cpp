// SPDX-License-Identifier: MIT
#include "sync/service/OnlineDataDeletion.h"

#include "data/PowerSyncService.h"
#include "db/SyncDatabase.h"
#include "db/SyncTransaction.h"
#include "engine/Errors.h"
#include "engine/log/Logger.h"
#include "sync/backend/BackendAccess.h"
#include "sync/backend/BackendErrors.h"

#include <QJsonObject>

namespace lw {

namespace {

using namespace Qt::Literals::StringLiterals;

// Deletes a signed-in user's data on the backend first and then on this device, with sync stopped
// meanwhile. deleteOnlineData sets the order; a failure once sync has stopped skips the remaining
// deletion steps, but the reconnect is still tried before the error goes to the caller.
// failureMessage turns such an error into text for the screen.
const Logger kLog{u"PowerSyncService"_s};

QCoro::Task<> deleteRows(SyncTransaction& tx, QString userId);

// Built outside the coroutine: GCC 12 mishandles capturing lambdas created inside one.
auto deleteRowsOf(QString userId) {
    // The lambda owns the id and deleteRows takes it by value, so the coroutine keeps its own copy
    // across its awaits.
    return [userId = std::move(userId)](SyncTransaction& tx) { return deleteRows(tx, userId); };
}

QCoro::Task<> deleteRows(SyncTransaction& tx, QString userId) {
    // Prompts go before categories, as in every write that changes both tables.
    const QString entries = u"DELETE FROM prompt_entries WHERE user_id = ?"_s;
    const QString categories = u"DELETE FROM prompt_categories WHERE user_id = ?"_s;
    const QVariantList parameters{userId};
    co_await tx.execute(entries, parameters);
    co_await tx.execute(categories, parameters);
}

} // namespace

std::optional<QString> OnlineDataDeletion::failureMessage(const std::exception& error) {
    if (const auto* auth = dynamic_cast<const AuthError*>(&error))
        return auth->message();
    const auto* function = dynamic_cast<const FunctionError*>(&error);
    if (!function)
        return std::nullopt;
    const QJsonValue details = function->details();
    // The text is trimmed only for the blank test: "  " gives no message, while " x " is returned
    // with its spaces.
    if (details.isString())
        return details.toString().trimmed().isEmpty() ? std::nullopt
                                                      : std::optional<QString>(details.toString());
    if (!details.isObject())
        return std::nullopt;
    const QJsonObject map = details.toObject();
    const auto nonEmpty = [](const QJsonValue& v) { return v.isString() && !v.toString().isEmpty(); };
    // An empty or non-string entry falls through to the next one: an empty "message" beside
    // "error": "x" gives "x".
    if (nonEmpty(map.value(u"message"_s)))
        return map.value(u"message"_s).toString();
    if (nonEmpty(map.value(u"error"_s)))
        return map.value(u"error"_s).toString();
    const QJsonValue hard = map.value(u"hard_delete"_s);
    if (hard.isObject() && nonEmpty(hard.toObject().value(u"message"_s)))
        return hard.toObject().value(u"message"_s).toString();
    return std::nullopt;
}

OnlineDataDeletion::OnlineDataDeletion(PowerSyncService& service, BackendAccess& backend, Steps steps)
    : m_service(service), m_backend(backend), m_steps(std::move(steps)) {}

QCoro::Task<> OnlineDataDeletion::deleteSyncedRowsOfUser(QString userId) {
    co_await m_service.syncDatabase().writeTransaction(deleteRowsOf(std::move(userId)));
}

QCoro::Task<> OnlineDataDeletion::deleteOnlineData(bool deleteAccount) {
    const std::optional<QString> current = m_backend.currentUserId();
    if (!m_backend.hasSession() || !current || current->isEmpty()) {
        // Nothing was deleted: the caller must not report success.
        kLog.warning(u"deleteOnlineData without a session"_s);
        throw AuthError(u"Session not found. Please sign in again."_s);
    }
    // Copied before the first await, so the local deletion and the log lines keep to this user
    // even after the sign-out.
    const QString userId = *current;
    const QString map =
        u"{userId: "_s + userId + u", deleteAccount: "_s + (deleteAccount ? u"true"_s : u"false"_s) + u"}"_s;
    kLog.info(u"deleteOnlineData started: "_s + map);
    // Outside the try block: if stopping sync fails, the error leaves at once, with nothing
    // deleted and no reconnect attempted.
    if (m_steps.stopSync)
        co_await m_steps.stopSync();
    else
        co_await m_service.disconnectSyncDatabase();
    // A catch handler cannot contain co_await, so the error is kept here and rethrown after the
    // reconnect.
    std::exception_ptr failure;
    try {
        if (deleteAccount)
            co_await m_backend.deleteAccountFunction();
        else
            co_await m_backend.deleteUserDataRpc();
        // Reached only once the backend call has succeeded; if that throws, the local rows stay.
        co_await deleteSyncedRowsOfUser(userId);
        if (m_steps.clearPromptUiPreferences)
            co_await m_steps.clearPromptUiPreferences();
        // Signing out comes last, so a failure in an earlier step leaves the session in place.
        if (deleteAccount)
            co_await m_backend.signOut();
        kLog.info(u"deleteOnlineData completed: "_s + map);
    } catch (const std::exception& error) {
        kLog.warning(u"deleteOnlineData failed for userId="_s + userId + u" deleteAccount="_s +
                         (deleteAccount ? u"true"_s : u"false"_s),
                     errorText(error));
        failure = std::current_exception();
    }
    // After an account deletion the user is signed out, so sync is off and stays so.
    if (m_service.isSyncEnabled() && m_steps.connectIfPossible) {
        try {
            co_await m_steps.connectIfPossible();
        } catch (const std::exception& error) {
            // Only logged, so that a failed reconnect neither hides the deletion's own error nor
            // turns a completed deletion into a failure.
            kLog.warning(u"Reconnect after deleteOnlineData failed"_s, errorText(error));
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace lw
