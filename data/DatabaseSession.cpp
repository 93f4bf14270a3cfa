// SPDX-License-Identifier: MIT
#include "data/DatabaseSession.h"

namespace lw {

QCoro::Task<> DatabaseSession::prepare() {
    co_return;
}

QCoro::Task<qint64> DatabaseSession::run(SqlStatement statement) {
    co_await prepare();
    const ExecResult result = co_await m_executor.run<ExecResult>(
        [statement](SqliteConnection& c) { return c.execute(statement.sql, statement.params); }, SqlExecutor::Work::Write);
    co_return result.rowsAffected;
}

QCoro::Task<> DatabaseSession::batch(std::function<void(Batch&)> build) {
    Batch batch;
    build(batch);
    if (batch.statements().isEmpty())
        co_return;
    co_await prepare();
    co_await m_executor.runOnConnection(
        [statements = batch.statements()](SqliteConnection& c) {
            for (const auto& statement : statements)
                c.execute(statement.sql, statement.params);
        },
        SqlExecutor::Work::Write);
}

QCoro::Task<QList<QVariantMap>> DatabaseSession::customSelect(QString sql, QVariantList params) {
    co_await prepare();
    const QueryResult result = co_await m_executor.getAll(sql, params);
    co_return result.rowMaps();
}

} // namespace lw
