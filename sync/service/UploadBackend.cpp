// SPDX-License-Identifier: MIT
#include "sync/service/UploadBackend.h"

#include "data/DateTimeFormatError.h"
#include "data/DateTimeTextConverter.h"
#include "sync/backend/BackendErrors.h"
#include "sync/backend/SupabaseService.h"

#include <QJsonObject>

namespace lw {

QCoro::Task<QJsonValue> BackendClientUploads::applyTransaction(QJsonArray steps) {
    BackendClient* backend = SupabaseService::client();
    if (!backend)
        throw StateError(QStringLiteral("Supabase is not configured."));
    QJsonObject params{{QStringLiteral("steps"), std::move(steps)}};
    QJsonValue result = co_await backend->rpc(QString::fromLatin1(procedure), std::move(params));
    co_return result;
}

QCoro::Task<std::optional<qint64>> UploadBackend::serverTime() {
    co_return std::nullopt;
}

QCoro::Task<QJsonArray> UploadBackend::currentRows(QString, QStringList) {
    co_return QJsonArray();
}

QCoro::Task<QJsonArray> BackendClientUploads::currentRows(QString table, QStringList ids) {
    BackendClient* backend = SupabaseService::client();
    if (!backend)
        throw StateError(QStringLiteral("Supabase is not configured."));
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
    BackendClient* backend = SupabaseService::client();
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
    try {
        co_return DateTimeTextConverter::fromText(result.toString()).microsecondsSinceEpoch();
    } catch (const DateTimeFormatError&) {
        co_return std::nullopt;
    }
}

} // namespace lw
