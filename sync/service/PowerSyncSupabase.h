// SPDX-License-Identifier: MIT
#pragma once

#include "sync/client/CrudTransaction.h"
#include "sync/client/SyncConnector.h"
#include "engine/log/Logger.h"

#include <QHash>
#include <QObject>

#include <functional>

namespace lw {

class UploadBackend;
class UploadBatcher;
struct CrudTransaction;

// The backend connector handed to the sync client: credentials from the backend
// session, and the upload of queued transactions through the backend's REST tables and
// guarded procedures (see UploadBatcher). Logs as "PowerSyncSupabase"; a queued entry
// appears in the log by operation, table and id only, never with its data.
//
// Failures of an upload: a data error (SQLSTATE class 22) drops the transaction; a
// permission denial (42501) or a duplicate key (23505) keeps it queued, but only for
// maxPermanentAttempts attempts, after which it is dropped and reported as the upload
// error; everything else keeps it queued.
class PowerSyncSupabase final : public QObject, public SyncConnector {
    Q_OBJECT

public:
    static constexpr int maxPermanentAttempts = 5;

    // `syncEndpoint` is the sync service's address; `isSyncEnabled` answers for the
    // sync service that created the connector.
    PowerSyncSupabase(std::function<bool()> isSyncEnabled, UploadBackend& backend, QString syncEndpoint, QObject* parent = nullptr);
    ~PowerSyncSupabase() override;

    QCoro::Task<std::optional<SyncCredentials>> fetchCredentials() override;
    void prefetchCredentials() override;
    QCoro::Task<> uploadData(SyncDatabase& database) override { return uploadPendingChanges(database); }

    QCoro::Task<> uploadPendingChanges(SyncDatabase& database);

    // "PUT prompt_entries 1f3c…": what the log shows of a queued entry.
    [[nodiscard]] static QString entryLabel(const CrudEntry& entry);

Q_SIGNALS:
    void refreshEnded();

private:
    QCoro::Task<> runPrefetch(quint64 generation);
    void endRefresh(quint64 generation);
    QCoro::Task<> dropTransaction(SyncDatabase& database, CrudTransaction transaction);
    QString runCounts(const UploadBatcher& batcher) const;

    std::function<bool()> m_isSyncEnabled;
    UploadBackend& m_backend;
    QString m_syncEndpoint;
    Logger m_log;
    bool m_refreshPending = false;
    quint64 m_refreshGeneration = 0;
    // Attempts of the transaction at the head of the queue that a permanent error
    // refused, by its first queue position.
    QHash<qint64, int> m_permanentFailures;
};

} // namespace lw
