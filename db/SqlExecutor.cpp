// SPDX-License-Identifier: MIT
#include "db/SqlExecutor.h"

#include "db/SqliteConnection.h"
#include "db/SqliteError.h"

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Jobs are made outside the coroutines; see SqlExecutor.h.
std::function<ExecResult(SqliteConnection&)> executeJob(const QString& sql, const QVariantList& params) {
    // The job owns copies of the statement and its parameters, since it runs on the worker thread.
    return [sql, params](SqliteConnection& c) { return c.execute(sql, params); };
}

std::function<void(SqliteConnection&)> batchJob(const QString& sql, const QList<QVariantList>& paramSets) {
    return [sql, paramSets](SqliteConnection& c) {
        // An exception from one parameter list ends the loop; the single Work::Write unit around
        // the job makes the lists take effect together or not at all.
        for (const auto& params : paramSets)
            c.execute(sql, params);
    };
}

std::function<QueryResult(SqliteConnection&)> selectJob(const QString& sql, const QVariantList& params) {
    return [sql, params](SqliteConnection& c) { return c.select(sql, params); };
}

} // namespace

QCoro::Task<ExecResult> SqlExecutor::execute(QString sql, QVariantList params) {
    auto coResult = co_await run<ExecResult>(executeJob(sql, params), Work::Write);
    co_return coResult;
}

QCoro::Task<> SqlExecutor::executeBatch(QString sql, QList<QVariantList> paramSets) {
    co_await runOnConnection(batchJob(sql, paramSets), Work::Write);
}

QCoro::Task<QueryResult> SqlExecutor::getAll(QString sql, QVariantList params) {
    // Work::Read opens no transaction or savepoint for the statement, so a writing one belongs in
    // execute().
    auto coResult = co_await run<QueryResult>(selectJob(sql, params), Work::Read);
    co_return coResult;
}

QCoro::Task<std::optional<QVariantMap>> SqlExecutor::getOptional(QString sql, QVariantList params) {
    // Every row is fetched before the first is taken, so a query that can match many rows should
    // carry its own LIMIT.
    const QueryResult result = co_await getAll(sql, params);
    if (result.rows.isEmpty())
        co_return std::nullopt;
    co_return result.rowMap(0);
}

QCoro::Task<QVariantMap> SqlExecutor::get(QString sql, QVariantList params) {
    std::optional<QVariantMap> row = co_await getOptional(sql, params);
    // No row is an error here, where getOptional() answers none; a row whose columns are all NULL
    // still counts as a row.
    if (!row)
        throw SqliteError(SQLITE_NOTFOUND, u"Query returned no row: %1"_s.arg(sql));
    co_return std::move(*row);
}

} // namespace lw
