// SPDX-License-Identifier: MIT
#pragma once

#include "db/CrudTransaction.h"
#include "db/SyncConnector.h"
#include "engine/log/Logger.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QObject>

#include <functional>
#include <optional>

namespace lw {

class BackendAccess;
class BackendCapabilities;
class UploadBackend;
class UploadBatcher;
struct CrudTransaction;

// The backend connector handed to the sync client: credentials from the backend
// session, and the upload of queued transactions through the backend's REST tables and
// guarded procedures (see UploadBatcher). Logs as "PowerSyncSupabase"; a queued entry
// appears in the log by operation, table and id only, never with its data.
//
// A queued transaction goes to the backend as one request that applies all of it or
// none of it. Failures of an upload: a data error (SQLSTATE class 22) drops the
// transaction at once; any other refusal of the backend (a database error, a 4xx other
// than 401, 408 and 429) keeps it queued for maxPermanentAttempts attempts, after which
// it is dropped with a severe log line. Either drop is reported as the upload error
// (UploadDiscardedError) and as changeRefused. Network failures, time-outs, 401, 408,
// 429 and 5xx keep it queued without limit.
//
// Before its first upload on a connection the connector asks the backend's schema
// version and sends each transaction in the steps that version knows (see
// BackendCapabilities). A transaction the backend cannot apply in any form, or a step it
// answers it does not know, stays queued: the upload error says that the account's
// server needs its update (BackendOutdatedError), and serverNeedsUpdate is emitted once
// per connection. Such a refusal never drops a transaction.
class PowerSyncSupabase final : public QObject, public SyncConnector {
    Q_OBJECT

  public:
    static constexpr int maxPermanentAttempts = 5;

    // `session` is the backend session whose token the connection streams with;
    // `syncEndpoint` is the sync service's address; `isSyncEnabled` answers for the
    // sync service that created the connector.
    PowerSyncSupabase(BackendAccess& session, std::function<bool()> isSyncEnabled, UploadBackend& backend,
                      QString syncEndpoint, QObject* parent = nullptr);
    ~PowerSyncSupabase() override;

    QCoro::Task<std::optional<SyncCredentials>> fetchCredentials() override;
    void prefetchCredentials() override;
    QCoro::Task<> uploadData(SyncDatabase& database) override { return uploadPendingChanges(database); }

    QCoro::Task<> uploadPendingChanges(SyncDatabase& database);
    // A new connection begins: the backend's schema version is asked again before the
    // next upload (it may have been updated meanwhile).
    void forgetBackendVersion();

    // Why a sync endpoint is refused: anything but https, or plain http to a loopback
    // address.
    [[nodiscard]] static QString refusedEndpointText(const QString& endpoint);

    // "PUT prompt_entries 1f3c…": what the log shows of a queued entry.
    [[nodiscard]] static QString entryLabel(const CrudEntry& entry);

    // Asks the backend for its time and teaches the write clock (see WriteClock); at
    // every connection and, while connected, before an upload once 10 s have passed (the clocks drift apart a
    // little).
    QCoro::Task<> learnServerTime();

    static constexpr qint64 serverTimeIntervalMicros = 10'000'000;

  Q_SIGNALS:
    void refreshEnded();
    // A transaction was dropped for good; `name` is the title of the first prompt (or the
    // name of the first category) it changed, as this device still shows it, else the id
    // of its first row.
    void changeRefused(const QString& name);
    // Uploads wait because the account's backend is older than they need.
    void serverNeedsUpdate();
    // A guarded write of this device met a later change of another device, which the
    // account kept; `name` is the title of the prompt (or the name of the category), as
    // the account now holds it, else its id. At most once per uploaded transaction.
    void changeYielded(const QString& name);

  private:
    QCoro::Task<> runPrefetch(quint64 generation);
    void endRefresh(quint64 generation);
    QCoro::Task<> dropTransaction(SyncDatabase& database, CrudTransaction transaction);
    QCoro::Task<QString> changedName(SyncDatabase& database, const CrudTransaction& transaction);
    QString runCounts(const UploadBatcher& batcher) const;
    void logSummary(const UploadBatcher& batcher, qint64 crudOps) const;
    QCoro::Task<BackendCapabilities> backendCapabilities();
    [[noreturn]] void holdForBackendUpdate(const QString& lastOp, const QString& reason);
    // Logs the guarded steps that wrote fewer rows than they carried; true when any did.
    bool warnAboutGuardedShortfall(const QJsonArray& steps, const QJsonValue& written) const;
    // Names the first row of the guarded steps whose values the account did not take.
    QCoro::Task<> reportYieldedChange(QJsonArray steps);

    BackendAccess& m_session;
    std::function<bool()> m_isSyncEnabled;
    UploadBackend& m_backend;
    QString m_syncEndpoint;
    Logger m_log;
    bool m_refreshPending = false;
    quint64 m_refreshGeneration = 0;
    // Attempts of the transaction at the head of the queue that a permanent error
    // refused, by its first queue position.
    QHash<qint64, int> m_permanentFailures;
    // The backend's schema version on this connection, once asked.
    std::optional<int> m_backendVersion;
    bool m_updateReported = false;
    // The write clock's elapsed time of the last answer, if any.
    std::optional<qint64> m_serverTimeLearnedAt;
};

} // namespace lw
