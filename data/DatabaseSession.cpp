// SPDX-License-Identifier: MIT
#include "data/DatabaseSession.h"

namespace lw {

namespace {

// Jobs are made outside the coroutines; see SqlExecutor.h.
std::function<ExecResult(SqliteConnection&)> statementJob(const SqlStatement& statement) {
    return [statement](SqliteConnection& c) { return c.execute(statement.sql, statement.params); };
}

std::function<void(SqliteConnection&)> batchJob(const QList<SqlStatement>& statements) {
    return [statements](SqliteConnection& c) {
        for (const auto& statement : statements)
            c.execute(statement.sql, statement.params);
    };
}

} // namespace

QCoro::Task<> DatabaseSession::prepare() {
    co_return;
}

QCoro::Task<qint64> DatabaseSession::run(SqlStatement statement) {
    co_await prepare();
    const ExecResult result = co_await m_executor.run<ExecResult>(statementJob(statement), SqlExecutor::Work::Write);
    co_return result.rowsAffected;
}

QCoro::Task<> DatabaseSession::batch(std::function<void(Batch&)> build) {
    Batch batch;
    build(batch);
    if (batch.statements().isEmpty())
        co_return;
    co_await prepare();
    co_await m_executor.runOnConnection(batchJob(batch.statements()), SqlExecutor::Work::Write);
}

QCoro::Task<QList<QVariantMap>> DatabaseSession::customSelect(QString sql, QVariantList params) {
    co_await prepare();
    const QueryResult result = co_await m_executor.getAll(sql, params);
    co_return result.rowMaps();
}

} // namespace lw
