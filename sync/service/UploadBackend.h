// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonValue>
#include <QStringList>

#include <optional>

namespace lw {

class BackendAccess;

// The backend side of an upload, as the signed-in user: the steps of one queued
// transaction (see UploadSteps), applied in order and all together, or not at all, so a
// refusal never leaves half a transaction on the backend. Yields the number of rows each
// step wrote. Failures are thrown: RestError with the database's code for refusals,
// other errors for the rest.
class UploadBackend {
  public:
    UploadBackend() = default;
    UploadBackend(const UploadBackend&) = delete;
    UploadBackend& operator=(const UploadBackend&) = delete;
    virtual ~UploadBackend() = default;

    virtual QCoro::Task<QJsonValue> applyTransaction(QJsonArray steps) = 0;
    // The backend's schema version (see BackendCapabilities). Failures are thrown as for
    // applyTransaction.
    virtual QCoro::Task<int> schemaVersion() = 0;
    // The backend's time, in microseconds since the epoch; none from a backend that
    // cannot tell it. Failures are thrown.
    virtual QCoro::Task<std::optional<qint64>> serverTime();
    // The account's rows of `table` with these ids, as the backend holds them now;
    // none from a backend that cannot tell. Failures are thrown.
    virtual QCoro::Task<QJsonArray> currentRows(QString table, QStringList ids);
};

// One call of the backend procedure "apply_upload_transaction" through the client of the
// backend session, as its signed-in user.
class BackendClientUploads final : public UploadBackend {
  public:
    explicit BackendClientUploads(const BackendAccess& session) : m_session(session) {}

    static constexpr const char* procedure = "apply_upload_transaction";
    static constexpr const char* timeProcedure = "server_time";

    QCoro::Task<QJsonValue> applyTransaction(QJsonArray steps) override;
    // public.lw_schema_version(); a backend without it is told apart by what the older
    // migrations made: 0006 the field versions, 0005 the upload transaction.
    QCoro::Task<int> schemaVersion() override;
    // Through "server_time"; none when the backend has no such procedure yet.
    QCoro::Task<std::optional<qint64>> serverTime() override;
    QCoro::Task<QJsonArray> currentRows(QString table, QStringList ids) override;

  private:
    const BackendAccess& m_session;
};

} // namespace lw
