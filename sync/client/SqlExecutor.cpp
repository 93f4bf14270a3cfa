// SPDX-License-Identifier: MIT
#include "sync/client/SqlExecutor.h"

#include "sync/client/SqliteConnection.h"
#include "sync/client/SqliteError.h"

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace lw {

// Runs SQL as coroutines by wrapping each statement in a closure that receives the connection,
// marked Work::Write for execute() and executeBatch() and Work::Read for queries. The closures
// capture the text and parameters by value. Single-row reads build on each other: get() calls
// getOptional(), which calls getAll().
QCoro::Task<ExecResult> SqlExecutor::execute(QString sql, QVariantList params) {
    co_return co_await run<ExecResult>([sql, params](SqliteConnection& c) { return c.execute(sql, params); }, Work::Write);
}

QCoro::Task<> SqlExecutor::executeBatch(QString sql, QList<QVariantList> paramSets) {
    co_await runOnConnection(
        [sql, paramSets](SqliteConnection& c) {
            // All sets run in list order within one closure; an exception from one leaves the
            // later sets unrun.
            for (const auto& params : paramSets)
                c.execute(sql, params);
        },
        Work::Write);
}

QCoro::Task<QueryResult> SqlExecutor::getAll(QString sql, QVariantList params) {
    co_return co_await run<QueryResult>([sql, params](SqliteConnection& c) { return c.select(sql, params); }, Work::Read);
}

QCoro::Task<std::optional<QVariantMap>> SqlExecutor::getOptional(QString sql, QVariantList params) {
    const QueryResult result = co_await getAll(sql, params);
    if (result.rows.isEmpty())
        co_return std::nullopt;
    // Further rows are fetched but dropped, so a query that can match several needs its own
    // ordering or limit.
    co_return result.rowMap(0);
}

QCoro::Task<QVariantMap> SqlExecutor::get(QString sql, QVariantList params) {
    std::optional<QVariantMap> row = co_await getOptional(sql, params);
    // Here no row is an error; callers that expect none use getOptional().
    if (!row)
        throw SqliteError(SQLITE_NOTFOUND, u"Query returned no row: %1"_s.arg(sql));
    co_return std::move(*row);
}

} // namespace lw
