// SPDX-License-Identifier: MIT
#pragma once

#include "sync/backend/BackendClient.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

namespace lw {

// The backend requests an upload makes, as the signed-in user. Failures are thrown:
// RestError with the database's code for refusals, other errors for the rest.
class UploadBackend {
public:
    UploadBackend() = default;
    UploadBackend(const UploadBackend&) = delete;
    UploadBackend& operator=(const UploadBackend&) = delete;
    virtual ~UploadBackend() = default;

    // POST on the table with on_conflict and "Prefer: resolution=merge-duplicates".
    virtual QCoro::Task<> upsert(QString table, QJsonArray rows, QString onConflict) = 0;
    // PATCH of the rows matching the filters, "Prefer" sent empty.
    virtual QCoro::Task<> update(QString table, QJsonObject values, QList<RestFilter> filters) = 0;
    // DELETE of the rows matching the filters, "Prefer" sent empty.
    virtual QCoro::Task<> remove(QString table, QList<RestFilter> filters) = 0;
    virtual QCoro::Task<QJsonValue> rpc(QString function, QJsonObject params) = 0;
};

// The requests through the process-wide backend client of the session service.
class BackendClientUploads final : public UploadBackend {
public:
    QCoro::Task<> upsert(QString table, QJsonArray rows, QString onConflict) override;
    QCoro::Task<> update(QString table, QJsonObject values, QList<RestFilter> filters) override;
    QCoro::Task<> remove(QString table, QList<RestFilter> filters) override;
    QCoro::Task<QJsonValue> rpc(QString function, QJsonObject params) override;
};

} // namespace lw
