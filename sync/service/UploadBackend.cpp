// SPDX-License-Identifier: MIT
#include "sync/service/UploadBackend.h"

#include "engine/time/DateTimeFormatError.h"
#include "engine/time/DateTimeTextConverter.h"
#include "sync/backend/BackendAccess.h"
#include "sync/backend/BackendErrors.h"
#include "sync/service/BackendCapabilities.h"

#include <QJsonObject>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Carries transactions, row reads, the version check and the time query to the backend through the
// session's client. The client is fetched from the session for each request, and StateError is
// thrown when there is none. Refusals of applyTransaction and currentRows reach the caller
// unchanged, while schemaVersion reads a missing procedure as the sign of an older backend and
// serverTime reads it as having no time to tell. The UploadBackend defaults answer with nothing
// and contact no backend.
BackendClient& configuredClient(const BackendAccess& session) {
    BackendClient* backend = session.client();
    if (!backend)
        throw StateError(QStringLiteral("Supabase is not configured."));
    return *backend;
}

// The REST layer's answer for a procedure the database does not have.
bool isMissingFunction(const RestError& error) {
    // PGRST202 is PostgREST's answer when it finds no matching function, 42883 is PostgreSQL's
    // undefined_function. An error without a code becomes an empty string, matches neither and is
    // thrown on by callIfPresent.
    const QString code = error.code().value_or(QString());
    return code == u"PGRST202"_s || code == u"42883"_s;
}

// Calls the procedure; false when the backend does not have it. Other failures are thrown.
QCoro::Task<std::optional<QJsonValue>> callIfPresent(const BackendAccess& session, QString function,
                                                     QJsonObject params) {
    // Stays empty only for a missing procedure. One that answers JSON null still fills the
    // optional, so the probes in schemaVersion test presence and not the value.
    std::optional<QJsonValue> result;
    try {
        result = co_await configuredClient(session).rpc(std::move(function), std::move(params));
    } catch (const RestError& error) {
        if (!isMissingFunction(error))
            throw;
    }
    co_return result;
}

} // namespace

QCoro::Task<QJsonValue> BackendClientUploads::applyTransaction(QJsonArray steps) {
    QJsonObject params{{QStringLiteral("steps"), std::move(steps)}};
    QJsonValue result =
        co_await configuredClient(m_session).rpc(QString::fromLatin1(procedure), std::move(params));
    co_return result;
}

// Probes from the newest procedure to the oldest and stops at the first one present. With
// lw_schema_version missing but versioned_columns there, the answer is guardedDeleteVersion and
// the upload procedure is not called. Any failure other than a missing procedure ends the probing,
// so a network error is not mistaken for an old backend.
QCoro::Task<int> BackendClientUploads::schemaVersion() {
    const std::optional<QJsonValue> version = co_await callIfPresent(m_session, u"lw_schema_version"_s, {});
    if (version) {
        // toInt() gives 0 for a number that is not whole, so 2.5 is refused just like 0 or a
        // string; 1 is the lowest version accepted.
        if (!version->isDouble() || version->toInt() < 1)
            throw StateError(u"The backend's schema version is not a number"_s);
        co_return version->toInt();
    }
    // Reads only: the columns that carry write times of their own.
    QJsonObject columnsOf{{u"target"_s, u"prompt_entries"_s}};
    if (co_await callIfPresent(m_session, u"versioned_columns"_s, std::move(columnsOf)))
        co_return BackendCapabilities::guardedDeleteVersion;
    // An empty transaction writes nothing.
    QJsonObject nothing{{u"steps"_s, QJsonArray()}};
    if (co_await callIfPresent(m_session, QString::fromLatin1(procedure), std::move(nothing)))
        co_return BackendCapabilities::uploadTransactionVersion;
    co_return BackendCapabilities::beforeUploadTransaction;
}

QCoro::Task<std::optional<qint64>> UploadBackend::serverTime() {
    co_return std::nullopt;
}

QCoro::Task<QJsonArray> UploadBackend::currentRows(QString, QStringList) {
    co_return QJsonArray();
}

QCoro::Task<QJsonArray> BackendClientUploads::currentRows(QString table, QStringList ids) {
    BackendClient* backend = m_session.client();
    if (!backend)
        throw StateError(QStringLiteral("Supabase is not configured."));
    // The quotes keep a comma or parenthesis inside an id from being read as list syntax: the ids
    // a and b become in.("a","b").
    QStringList quoted;
    for (const QString& id : std::as_const(ids))
        quoted.append(QLatin1Char('"') + id + QLatin1Char('"'));
    QList<RestFilter> filters;
    filters.append(RestFilter{QStringLiteral("id"),
                              QStringLiteral("in.(") + quoted.join(QLatin1Char(',')) + QLatin1Char(')')});
    QJsonArray rows = co_await backend->select(std::move(table), QStringLiteral("*"), std::move(filters));
    co_return rows;
}

QCoro::Task<std::optional<qint64>> BackendClientUploads::serverTime() {
    BackendClient* backend = m_session.client();
    if (!backend)
        throw StateError(QStringLiteral("Supabase is not configured."));
    QJsonValue result;
    try {
        result = co_await backend->rpc(QString::fromLatin1(timeProcedure), QJsonObject());
    } catch (const RestError& error) {
        // A backend not migrated this far: the device keeps its own clock.
        if (error.status() == 404)
            co_return std::nullopt;
        throw;
    }
    // An answer that does not parse as a date-time counts as no time told, so it does not fail the
    // caller as the refusals rethrown above do.
    try {
        co_return DateTimeTextConverter::fromText(result.toString()).microsecondsSinceEpoch();
    } catch (const DateTimeFormatError&) {
        co_return std::nullopt;
    }
}

} // namespace lw
