// SPDX-License-Identifier: MIT
#include "sync/staging/SortOrderNormalizer.h"

#include "data/NowUtc.h"
#include "db/SyncDatabase.h"
#include "engine/Errors.h"
#include "sync/staging/StagingSyncHost.h"

#include <QCoro/QCoroTimer>

#include <QMap>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Renumbers sort_order after a staging merge so that the merged rows stand ahead of the account's
// other rows. normalizeSortOrderAfterSync connects, waits a while for downloaded rows when the ids
// were not kept, and then opens one write transaction in which categories and then prompts are
// handled. For each table, normalizeTableSortOrder splits the live rows into merged and other
// ones, adds known account rows that have not arrived yet, and writes only the values that change.
// A standard exception on the way ends as a logged warning and does not reach the caller.
constexpr double kTolerance = 1e-7;
const QString kBefore = u"before normalization"_s;
const QString kAfter = u"after normalization"_s;
// Fifteen counts have at most fourteen pauses between them, as none follows the last. A poll
// interval of 200 ms thus gives 2.8 seconds of pauses at most, plus the queries.
constexpr int kWaitAttempts = 15;

// Connecting counts as waiting too, because a download can follow once the connection stands.
bool waitingForDownload(const SyncStatus& status) {
    return status.connecting || status.downloading;
}

// Splits the comma-joined text of group_concat. That is NULL when a group has no origin_id at all,
// which ends here as an empty list.
QStringList firstParts(const QVariant& value) {
    const auto text = nonEmptyText(value);
    if (!text)
        return {};
    return text->split(u',').mid(0, 5);
}

// Sort order → ids, in list order.
QMap<double, QStringList> groupBySortOrder(const QList<SortEntry>& entries) {
    // QMap keeps its keys ascending, so a preview taken from the groups starts with the smallest
    // sort orders.
    QMap<double, QStringList> groups;
    for (const SortEntry& e : entries)
        groups[e.sortOrder].append(e.id);
    return groups;
}

// Gives the entries consecutive values from `start`, rewriting only those that really
// change; returns the value after the last.
double numberConsecutively(const QList<SortEntry>& entries, double start, const QString& time,
                           const QString& deviceId, QList<SortOrderUpdate>& updates) {
    double value = start;
    for (const SortEntry& e : entries) {
        // Values 0, 2, 2 numbered from 0 should be 0, 1, 2, so only the middle row is rewritten
        // and 3 is returned. Leaving the others out matters because an update also sets updated_at
        // and last_modified_by, which would make untouched rows look edited.
        if (std::fabs(e.sortOrder - value) > kTolerance)
            updates.append({value, time, deviceId, e.id});
        value += 1;
    }
    return value;
}

} // namespace

// The device id comes as a function and is asked for on each run, not fixed at construction.
SortOrderNormalizer::SortOrderNormalizer(SyncDatabase& database, StagingSyncHost& host,
                                         std::function<QString()> deviceId, Logger log,
                                         std::chrono::milliseconds pollInterval)
    : m_database(database), m_host(host), m_deviceId(std::move(deviceId)), m_log(std::move(log)),
      m_pollInterval(pollInterval) {}

QCoro::Task<> SortOrderNormalizer::sleep() {
    co_await QCoro::sleepFor(m_pollInterval);
}

std::function<QCoro::Task<>(SyncTransaction&)>
SortOrderNormalizer::tablesBody(QString userId, StagingMergeResult result, QString time) {
    // The arguments are captured by value, so the body does not depend on the caller's variables
    // when the transaction runs it. It also captures this, so the normalizer has to live until the
    // transaction is done.
    return [this, userId, result, time](SyncTransaction& tx) {
        return normalizeMergedTables(tx, userId, result, time);
    };
}

QCoro::Task<> SortOrderNormalizer::normalizeSortOrderAfterSync(QString userId, StagingMergeResult result) {
    try {
        const Diagnostics start{{u"userId"_s, userId},
                                {u"preserveIds"_s, result.preserveIds},
                                {u"localCategoryCount"_s, result.categoryIds.size()},
                                {u"localPromptCount"_s, result.promptIds.size()},
                                {u"remoteOnlyCategorySortCount"_s, result.remoteOnlyCategorySort.size()},
                                {u"remoteOnlyPromptSortCount"_s, result.remoteOnlyPromptSort.size()}};
        m_log.info(u"Post-sync sort_order normalization start: "_s + start.toString());
        const QString reason = u"post-sync normalization"_s;
        co_await m_host.connectIfPossible(reason);
        // When the ids were kept the wait is skipped altogether and numbering starts from what the
        // local tables hold.
        if (!result.preserveIds) {
            // Tested once before the loop, so that without a download no counting query is run.
            if (!waitingForDownload(m_host.currentStatus())) {
                m_log.info(u"Skipping post-sync wait; no download in progress: "_s +
                           Diagnostics{{u"userId"_s, userId}}.toString());
            } else {
                for (int attempt = 1; attempt <= kWaitAttempts; ++attempt) {
                    const qint64 c =
                        co_await countDownloadedRows(kCategoriesTable, userId, result.categoryIds);
                    const qint64 p = co_await countDownloadedRows(kPromptsTable, userId, result.promptIds);
                    const SyncStatus status = m_host.currentStatus();
                    const Diagnostics wait{{u"userId"_s, userId},
                                           {u"attempt"_s, attempt},
                                           {u"remoteCategoryCount"_s, c},
                                           {u"remotePromptCount"_s, p},
                                           {u"connecting"_s, status.connecting},
                                           {u"downloading"_s, status.downloading}};
                    m_log.info(u"Post-sync normalization wait: "_s + wait.toString());
                    // One row beyond the merged ones, in either table, is enough to stop waiting;
                    // the download need not be complete. Account rows that are still missing are
                    // covered later by the remote-only lists of the merge result.
                    if (c > 0 || p > 0 || !waitingForDownload(status))
                        break;
                    if (attempt < kWaitAttempts)
                        co_await sleep();
                }
            }
        }
        // Taken once, so the rewritten rows of both tables carry the same updated_at.
        const QString time = utcTimeText(nowUtc());
        auto body = tablesBody(userId, result, time);
        co_await m_database.writeTransaction(body);
        m_log.info(u"Post-sync sort_order normalization complete: "_s +
                   Diagnostics{{u"userId"_s, userId}}.toString());
    } catch (const std::exception& error) {
        m_log.warning(u"Failed to normalize sort_order after sync for "_s + userId, errorText(error));
    }
}

// A table into which nothing was merged is passed over, so its rows keep their sort orders.
QCoro::Task<> SortOrderNormalizer::normalizeMergedTables(SyncTransaction& tx, QString userId,
                                                         StagingMergeResult result, QString time) {
    const QString deviceId = m_deviceId();
    if (!result.categoryIds.isEmpty())
        co_await normalizeTableSortOrder(tx, deviceId, result.categoryIds, time,
                                         result.remoteOnlyCategorySort, kCategoriesTable, userId);
    if (!result.promptIds.isEmpty())
        co_await normalizeTableSortOrder(tx, deviceId, result.promptIds, time, result.remoteOnlyPromptSort,
                                         kPromptsTable, userId);
}

// Counts the user's rows that the merge did not write: with 12 rows in the table, 10 of them
// merged, the result is 2. Without merged ids it is the full count.
QCoro::Task<qint64> SortOrderNormalizer::countDownloadedRows(QString table, QString userId,
                                                             QSet<QString> mergedIds) {
    if (userId.isEmpty())
        co_return 0;
    const QString totalSql = u"SELECT COUNT(*) AS c FROM "_s + table + u" WHERE user_id = ?"_s;
    const QVariantList params{userId};
    const auto totalRow = co_await m_database.getOptional(totalSql, params);
    const qint64 total = totalRow ? totalRow->value(u"c"_s).toLongLong() : 0;
    qint64 merged = 0;
    const QStringList ids(mergedIds.begin(), mergedIds.end());
    // With the user id this makes at most 900 bind values a statement, a number SQLite limits.
    // 2000 ids take three queries, of 899, 899 and 202 ids. The ids come from a set, so no row is
    // counted in two slices.
    for (const QStringList& slice : chunkList(ids, 899)) {
        const QString sql = u"SELECT COUNT(*) AS c FROM "_s + table + u" WHERE user_id = ? AND id IN ("_s +
                            sqlPlaceholders(slice.size()) + u")"_s;
        QVariantList sliceParams{userId};
        for (const QString& id : slice)
            sliceParams.append(id);
        const auto row = co_await m_database.getOptional(sql, sliceParams);
        merged += row ? row->value(u"c"_s).toLongLong() : 0;
        // The counts are separate queries and the table can change between them, so merged may
        // pass total. Returning 0 here keeps the result from going negative and spares the
        // remaining slices.
        if (merged >= total)
            co_return 0;
    }
    co_return total - merged;
}

// Finds the sort orders used on both sides. A value that repeats within one side only is no
// collision here; findDuplicateSortOrders reports those.
SortCollisionStats SortOrderNormalizer::computeSortCollisions(const QList<SortEntry>& local,
                                                              const QList<SortEntry>& remote) {
    SortCollisionStats stats;
    if (local.isEmpty() || remote.isEmpty())
        return stats;
    const QMap<double, QStringList> localGroups = groupBySortOrder(local);
    const QMap<double, QStringList> remoteGroups = groupBySortOrder(remote);
    for (auto it = remoteGroups.cbegin(); it != remoteGroups.cend(); ++it) {
        const auto found = localGroups.constFind(it.key());
        if (found == localGroups.constEnd())
            continue;
        // Counts rows, not values: local 1, 2, 2 against remote 2, 3 meet at 2 and give 3. Values
        // are matched exactly, without kTolerance.
        stats.count += int(found->size() + it->size());
        if (stats.preview.size() < 5)
            stats.preview.append(QVariantMap{{u"sortOrder"_s, it.key()},
                                             {u"localIds"_s, found->mid(0, 5)},
                                             {u"remoteIds"_s, it->mid(0, 5)}});
    }
    return stats;
}

QCoro::Task<QVariantList> SortOrderNormalizer::findDuplicateSortOrders(SqlExecutor& tx, QString table,
                                                                       QString userId) {
    const QString sql = u"SELECT sort_order, COUNT(*) AS count, group_concat(id) AS ids, "
                        u"group_concat(origin_id) AS origin_ids "
                        "FROM "_s +
                        table +
                        u" WHERE user_id = ? AND deleted_at IS NULL GROUP BY sort_order HAVING COUNT(*) > 1 "
                        "ORDER BY sort_order LIMIT 5"_s;
    const QVariantList params{userId};
    const QueryResult result = co_await tx.getAll(sql, params);
    QVariantList groups;
    for (const Row& row : rowsOf(result)) {
        QVariantMap group;
        const QVariant sortOrder = row.value(u"sort_order"_s);
        // GROUP BY puts rows with a NULL sort_order into one group; that group is listed without a
        // sortOrder member.
        if (sortOrder.typeId() == QMetaType::Double || sortOrder.typeId() == QMetaType::LongLong)
            group.insert(u"sortOrder"_s, sortOrder.toDouble());
        if (row.value(u"count"_s).typeId() == QMetaType::LongLong)
            group.insert(u"count"_s, row.value(u"count"_s));
        if (const QStringList ids = firstParts(row.value(u"ids"_s)); !ids.isEmpty())
            group.insert(u"ids"_s, ids);
        if (const QStringList origins = firstParts(row.value(u"origin_ids"_s)); !origins.isEmpty())
            group.insert(u"originIds"_s, origins);
        groups.append(group);
    }
    co_return groups;
}

// Only reports and changes nothing. The query stops at five groups, so a groupCount of 5 can stand
// for more.
QCoro::Task<> SortOrderNormalizer::logDuplicateSortOrders(SqlExecutor& tx, QString table, QString userId,
                                                          QString stage) {
    const QVariantList groups = co_await findDuplicateSortOrders(tx, table, userId);
    if (groups.isEmpty())
        co_return;
    const Diagnostics log{{u"table"_s, table},
                          {u"userId"_s, userId},
                          {u"stage"_s, stage},
                          {u"groupCount"_s, groups.size()},
                          {u"preview"_s, groups}};
    m_log.warning(u"Duplicate sort_order groups detected: "_s + log.toString());
}

QCoro::Task<> SortOrderNormalizer::setRowSortOrder(SqlExecutor& tx, QString table,
                                                   QList<SortOrderUpdate> updates) {
    if (updates.isEmpty())
        co_return;
    QList<QVariantList> params;
    // The order follows the marks in the statement below: sort_order, updated_at, last_modified_by
    // and, last, the id of the WHERE clause.
    for (const SortOrderUpdate& u : updates)
        params.append(QVariantList{u.sortOrder, u.time, u.deviceId, u.id});
    const QString sql =
        u"UPDATE "_s + table + u" SET sort_order = ?, updated_at = ?, last_modified_by = ? WHERE id = ?"_s;
    co_await tx.executeBatch(sql, params);
}

QCoro::Task<> SortOrderNormalizer::normalizeTableSortOrder(SqlExecutor& tx, QString deviceId,
                                                           QSet<QString> mergedIds, QString timeText,
                                                           QList<SortEntry> remoteFallback, QString table,
                                                           QString userId) {
    if (mergedIds.isEmpty())
        co_return;
    const QString sql = u"SELECT id, origin_id, sort_order, created_at FROM "_s + table +
                        u" WHERE user_id = ? AND deleted_at IS NULL"_s;
    const QVariantList params{userId};
    const QueryResult result = co_await tx.getAll(sql, params);
    if (result.rows.isEmpty())
        co_return;
    QSet<QString> seen;
    QList<SortEntry> local;
    QList<SortEntry> remote;
    for (const Row& row : rowsOf(result)) {
        const auto id = nonEmptyText(row.value(u"id"_s));
        if (!id)
            continue;
        // Here "remote" means live rows of the account in the local table that the merge did not
        // write. Both kinds go into seen, so a fallback entry for either is recognised below.
        seen.insert(*id);
        (mergedIds.contains(*id) ? local : remote).append(sortEntryOf(row, *id));
    }
    // When none of the merged ids is a live row here, the other rows are left as they are.
    if (local.isEmpty())
        co_return;
    QList<SortEntry> missing;
    for (const SortEntry& e : remoteFallback) {
        // An entry whose row was read above is dropped: the table's own value counts, and the row
        // would otherwise stand in the context twice.
        if (!seen.contains(e.id))
            missing.append(e);
    }
    QList<SortEntry> context = remote + missing;
    const SortCollisionStats collisions = computeSortCollisions(local, context);
    Diagnostics log{{u"table"_s, table},
                    {u"userId"_s, userId},
                    {u"localCount"_s, local.size()},
                    {u"remoteCount"_s, remote.size()},
                    {u"remoteFallbackCount"_s, remoteFallback.size()},
                    {u"missingRemoteFallbackCount"_s, missing.size()},
                    {u"remoteContextCount"_s, context.size()}};
    addSortPreview(log, u"local"_s, local);
    addSortPreview(log, u"remote"_s, remote);
    addSortPreview(log, u"remoteFallback"_s, remoteFallback);
    addSortPreview(log, u"remoteContext"_s, context);
    if (collisions.count > 0) {
        log.add(u"currentSortCollisionCount"_s, collisions.count);
        if (!collisions.preview.isEmpty())
            log.add(u"currentSortCollisionPreview"_s, collisions.preview);
    }
    m_log.info(u"Normalizing sort_order: "_s + log.toString());
    // Runs before the updates, so the log shows the duplicates as the merge left them.
    co_await logDuplicateSortOrders(tx, table, userId, kBefore);
    // Must come before the numbering, because the position in the list becomes the new value. The
    // merged rows thus keep their order among themselves.
    sortEntries(local);

    QList<SortOrderUpdate> updates;
    Diagnostics done{{u"table"_s, table}, {u"userId"_s, userId}};
    // The context can be empty despite a fallback, when its entries all turn up among the merged
    // rows. There is then no value to stay below, and the rows are numbered from 0.
    if (!remoteFallback.isEmpty() && !context.isEmpty()) {
        // The merged rows end directly below the smallest value of the context, which
        // keeps its values.
        const double first = minSortOrder(context).value_or(0) - double(local.size());
        // With a smallest context value of 4 and three merged rows, first is 1; the rows get 1, 2
        // and 3, and next is 4. A smallest value of 0 gives -3, -2 and -1, so negative sort orders
        // are normal.
        const double next = numberConsecutively(local, first, timeText, deviceId, updates);
        done.add(u"mode"_s, u"preserveRemoteContext"_s)
            .add(u"localRows"_s, local.size())
            .add(u"remoteContextRows"_s, context.size())
            .add(u"totalUpdated"_s, updates.size())
            .add(u"firstLocalSortOrder"_s, first)
            .add(u"nextRemoteSortOrder"_s, next);
    } else {
        sortEntries(remote);
        // Here the other rows are renumbered as well: two merged and three others get 0 to 4, and
        // the final value is 5. missing is empty whenever this branch runs, so no known row goes
        // without a number.
        const double value = numberConsecutively(local + remote, 0, timeText, deviceId, updates);
        done.add(u"mode"_s, u"compactLocalThenRemote"_s)
            .add(u"totalRows"_s, local.size() + remote.size())
            .add(u"totalUpdated"_s, updates.size())
            .add(u"finalSortOrder"_s, value);
    }
    co_await setRowSortOrder(tx, table, updates);
    // Has to follow the updates in the same transaction, so that it reads the new values; a
    // warning here means duplicates remain after the numbering.
    co_await logDuplicateSortOrders(tx, table, userId, kAfter);
    m_log.info(u"Normalized sort_order complete: "_s + done.toString());
}

} // namespace lw
