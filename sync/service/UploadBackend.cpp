// SPDX-License-Identifier: MIT
#include "sync/service/UploadBackend.h"

#include "sync/backend/BackendErrors.h"
#include "sync/backend/SupabaseService.h"

namespace lw {

namespace {

BackendClient& client() {
    BackendClient* backend = SupabaseService::client();
    if (!backend)
        throw StateError(QStringLiteral("Supabase is not configured."));
    return *backend;
}

} // namespace

QCoro::Task<> BackendClientUploads::upsert(QString table, QJsonArray rows, QString onConflict) {
    co_await client().upsert(std::move(table), std::move(rows), std::move(onConflict));
}

QCoro::Task<> BackendClientUploads::update(QString table, QJsonObject values, QList<RestFilter> filters) {
    co_await client().update(std::move(table), std::move(values), std::move(filters));
}

QCoro::Task<> BackendClientUploads::remove(QString table, QList<RestFilter> filters) {
    co_await client().remove(std::move(table), std::move(filters));
}

QCoro::Task<QJsonValue> BackendClientUploads::rpc(QString function, QJsonObject params) {
    QJsonValue result = co_await client().rpc(std::move(function), std::move(params));
    co_return result;
}

} // namespace lw
