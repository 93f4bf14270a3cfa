// SPDX-License-Identifier: MIT
#pragma once

#include "engine/log/Logger.h"
#include "sync/staging/RowRules.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>

namespace lw {

class SqlExecutor;
class SyncDatabase;
class SyncTransaction;
class StagingSyncHost;

// Sort orders of merged rows counted where they collide with the account's rows; log only.
struct SortCollisionStats {
    int count = 0;
    QVariantList preview;
};

// One row's new sort order.
struct SortOrderUpdate {
    double sortOrder = 0;
    QString time;
    QString deviceId;
    QString id;
};

// Brings merged rows into one order with the account's rows, in front as a block:
// directly below the smallest sort order of the account's other rows when the merge
// saw account rows it did not write ("preserveRemoteContext"), otherwise by
// renumbering all the user's live rows 0, 1, 2, … with the merged ones first
// ("compactLocalThenRemote"). A row is rewritten only when its value really changes.
class SortOrderNormalizer {
  public:
    // `pause` waits between polls for downloaded rows (one second in the application).
    SortOrderNormalizer(SyncDatabase& database, StagingSyncHost& host, std::function<QString()> deviceId,
                        Logger log, std::chrono::milliseconds pollInterval = std::chrono::seconds(1));

    // The post-sync pass after a merge: connects, waits (after a cross-user import
    // only) until the account's rows start to arrive, normalizes once more. Never
    // fails; errors are logged.
    QCoro::Task<> normalizeSortOrderAfterSync(QString userId, StagingMergeResult result);

    QCoro::Task<qint64> countDownloadedRows(QString table, QString userId, QSet<QString> mergedIds);
    QCoro::Task<> normalizeTableSortOrder(SqlExecutor& tx, QString deviceId, QSet<QString> mergedIds,
                                          QString timeText, QList<SortEntry> remoteFallback, QString table,
                                          QString userId);
    [[nodiscard]] static SortCollisionStats computeSortCollisions(const QList<SortEntry>& local,
                                                                  const QList<SortEntry>& remote);
    QCoro::Task<QVariantList> findDuplicateSortOrders(SqlExecutor& tx, QString table, QString userId);

  private:
    std::function<QCoro::Task<>(SyncTransaction&)> tablesBody(QString userId, StagingMergeResult result,
                                                              QString time);
    QCoro::Task<> normalizeMergedTables(SyncTransaction& tx, QString userId, StagingMergeResult result,
                                        QString time);
    QCoro::Task<> logDuplicateSortOrders(SqlExecutor& tx, QString table, QString userId, QString stage);
    QCoro::Task<> setRowSortOrder(SqlExecutor& tx, QString table, QList<SortOrderUpdate> updates);
    QCoro::Task<> sleep();

    SyncDatabase& m_database;
    StagingSyncHost& m_host;
    std::function<QString()> m_deviceId;
    Logger m_log;
    std::chrono::milliseconds m_pollInterval;
};

} // namespace lw
