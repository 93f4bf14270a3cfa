// SPDX-License-Identifier: MIT
#include "sync/service/UploadBackend.h"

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

} // namespace lw
