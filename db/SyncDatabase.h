// SPDX-License-Identifier: MIT
#pragma once

#include "db/AsyncLock.h"
#include "db/CrudTransaction.h"
#include "db/DownloadedRow.h"
#include "db/SqlExecutor.h"
#include "db/SqliteConnection.h"
#include "db/SyncBuckets.h"
#include "db/SyncConnector.h"
#include "db/SyncDatabaseOptions.h"
#include "db/SyncSchema.h"
#include "db/SyncStatus.h"
#include "db/SyncTransaction.h"
#include "db/UploadQueueStats.h"
#include "db/WalCheckpointer.h"
#include "db/WorkerReply.h"
#include "engine/Errors.h"
#include "engine/log/Logger.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QThread>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace lw {

class SyncStreamingClient;

// The sync client's local database: one SQLite connection on a worker thread of its
// own. Opening creates the schema's tables with their indexes and the client's own
// tables. Every insert, update and delete of a row of a synced table enters the upload
// queue (ps_crud) through triggers, grouped by write transaction (a writer inserting
// many rows may hold the triggers off and queue them by statement instead, see
// SchemaStatements::queueInsertedRows()); local-only tables and the rows the client
// writes from downloads never do.
//
// All methods are called on the thread that owns the object; results and
// tablesChanged arrive there. Failures are thrown from the awaited task.
class SyncDatabase : public QObject, public SqlExecutor {
    Q_OBJECT

  public:
    SyncDatabase(QString path, SyncSchema schema, SyncDatabaseOptions options = {},
                 QObject* parent = nullptr);
    ~SyncDatabase() override;

    [[nodiscard]] const QString& path() const { return m_path; }
    [[nodiscard]] const SyncSchema& schema() const override { return m_schema; }
    [[nodiscard]] bool isOpen() const { return m_open; }
    [[nodiscard]] const QString& loggerName() const { return m_options.loggerName; }

    // Checks the schema, opens the file and applies the schema. Throws SyncSchemaError
    // or DatabaseOpenError (naming the file). Ready once it completes.
    QCoro::Task<> open();

    // Waits while a write transaction is open, then runs `work`.
    QCoro::Task<> runOnConnection(std::function<void(SqliteConnection&)> work, Work kind) override;

    // Runs `body` (SyncTransaction& -> QCoro::Task<R>) in one write transaction that
    // commits when the body completes and rolls back when it throws; the error is
    // rethrown. The body must run its statements through the transaction: statements
    // given to the database itself wait until the transaction has ended.
    template <typename Body>
    auto writeTransaction(Body body)
        -> QCoro::Task<typename std::invoke_result_t<Body&, SyncTransaction&>::value_type>;

    // Upload queue.
    // The oldest queued write transaction, or none when the queue is empty.
    QCoro::Task<std::optional<CrudTransaction>> nextCrudTransaction();
    // Removes the transaction's entries (and any older ones) from the queue; downloads
    // then wait for a write checkpoint that covers them.
    QCoro::Task<> completeCrudTransaction(CrudTransaction transaction);
    QCoro::Task<UploadQueueStats> uploadQueueStats();

    // Writes rows that came from the sync service into the synced tables, in one
    // transaction and without queueing them for upload. A row without a value for a
    // required column is skipped with a warning and returned; the others are written.
    QCoro::Task<QList<SkippedRow>> applyDownloadedRows(QList<DownloadedRow> rows);

    [[nodiscard]] const SyncStatus& status() const { return m_status; }
    // Connects to the sync service with the connector's credentials and keeps the
    // connection by itself (downloads, uploads through the connector, reconnects after
    // failures) until disconnect(). An open connection is replaced.
    QCoro::Task<> connectToService(std::shared_ptr<SyncConnector> connector, SyncConnectOptions options = {});
    [[nodiscard]] bool isConnectionActive() const;
    // Ends the connection to the sync service.
    QCoro::Task<> disconnect();
    // Disconnects, then removes the rows of the synced tables, the upload queue and the
    // client's sync state in one transaction; local-only tables stay as they are.
    QCoro::Task<> disconnectAndClear();

  Q_SIGNALS:
    // After each committed write: the names of the tables it changed.
    void tablesChanged(const QSet<QString>& tables);
    void statusChanged(const lw::SyncStatus& status);

  private:
    friend class SyncTransaction;
    friend class SyncStreamingClient;

    // Runs `job` on the worker thread without waiting for the transaction lock.
    QCoro::Task<> dispatch(std::function<void(SqliteConnection&)> work, Work kind);
    QCoro::Task<> waitWhileTransactionOpen();
    // The worker jobs are posted by plain functions; see SqlExecutor.h.
    void postOpen(std::shared_ptr<WorkerReply<void>::State> state);
    void postWork(std::function<void(SqliteConnection&)> work, Work kind,
                  std::shared_ptr<WorkerReply<void>::State> state);
    void runWork(SqliteConnection& connection, const std::function<void(SqliteConnection&)>& work, Work kind);
    void applySchema(SqliteConnection& connection);
    void setStatus(const SyncStatus& status);
    void ensureStreamingClient();
    const SyncTable& syncedTable(const QString& name) const;

    QString m_path;
    SyncSchema m_schema;
    SyncDatabaseOptions m_options;
    Logger m_log;
    QThread m_thread;
    QObject* m_worker = nullptr;
    std::unique_ptr<SqliteConnection> m_connection;  // used on the worker thread only
    std::unique_ptr<WalCheckpointer> m_checkpointer; // made and ended on the worker thread
    AsyncLock m_lock;
    bool m_open = false;
    bool m_opening = false;
    int m_savepointDepth = 0; // worker thread only
    SyncStatus m_status;
    SyncStreamingClient* m_stream = nullptr; // child, created on the first connect
};

template <typename Body>
auto SyncDatabase::writeTransaction(Body body)
    -> QCoro::Task<typename std::invoke_result_t<Body&, SyncTransaction&>::value_type> {
    using R = typename std::invoke_result_t<Body&, SyncTransaction&>::value_type;
    using Stored = std::conditional_t<std::is_void_v<R>, bool, R>;

    co_await m_lock.acquire();
    AsyncLockGuard guard(m_lock);
    co_await dispatch([](SqliteConnection& c) { c.begin(); }, Work::Read);

    SyncTransaction transaction(*this);
    std::optional<Stored> result;
    std::exception_ptr error;
    try {
        if constexpr (std::is_void_v<R>) {
            co_await body(transaction);
            result.emplace(true);
        } else {
            result.emplace(co_await body(transaction));
        }
    } catch (...) {
        error = std::current_exception();
    }
    transaction.finish();
    if (!error) {
        try {
            co_await dispatch([](SqliteConnection& c) { c.commit(); }, Work::Read);
        } catch (...) {
            error = std::current_exception();
        }
    }
    if (error) {
        try {
            co_await dispatch([](SqliteConnection& c) { c.rollback(); }, Work::Read);
        } catch (const std::exception& e) {
            m_log.warning(QStringLiteral("Rollback failed"), errorText(e));
        }
        std::rethrow_exception(error);
    }
    if constexpr (!std::is_void_v<R>)
        co_return std::move(*result);
}

} // namespace lw
