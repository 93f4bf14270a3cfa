// SPDX-License-Identifier: MIT
#pragma once

#include "data/Batch.h"
#include "data/PreviousRows.h"
#include "data/SqlStatement.h"
#include "data/Tables.h"
#include "sync/client/SqlExecutor.h"
#include "sync/client/SqliteConnection.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>

namespace lw {

// The table layer's statements over one executor: the database itself (AppDatabase)
// or an open transaction (the session handed to AppDatabase::transaction's body, whose
// statements run inside the transaction). Failures are thrown from the awaited task.
class DatabaseSession {
public:
    explicit DatabaseSession(SqlExecutor& executor) : m_executor(executor) {}
    virtual ~DatabaseSession() = default;

    DatabaseSession(const DatabaseSession&) = delete;
    DatabaseSession& operator=(const DatabaseSession&) = delete;

    // Rows of Table matching `filter`, in `order`.
    template<typename Table>
    QCoro::Task<QList<typename Table::Row>> select(Filter filter = {}, QList<OrderingTerm> order = {}) {
        const SqlStatement statement = SqlStatement::select<Table>(filter, order);
        co_await prepare();
        auto coResult = co_await m_executor.run<QList<typename Table::Row>>(rowReader<Table>(statement), SqlExecutor::Work::Read);
        co_return coResult;
    }

    // Inserts one row (a missing id gets a new random UUID) and yields its id.
    template<typename Companion>
    QCoro::Task<QString> insert(Companion companion, InsertMode mode = InsertMode::Insert) {
        QString id;
        const SqlStatement statement = SqlStatement::insert(companion, mode, &id);
        co_await run(statement);
        co_return id;
    }

    // Sets every present field on every matching row; yields the number of rows changed.
    template<typename Companion>
    QCoro::Task<qint64> update(Filter filter, Companion companion) {
        const std::optional<SqlStatement> statement = SqlStatement::update(filter, companion);
        if (!statement)
            co_return 0;
        auto coResult = co_await run(*statement);
        co_return coResult;
    }

    // Removes the matching rows; yields their number.
    template<typename Table>
    QCoro::Task<qint64> deleteWhere(Filter filter) {
        const SqlStatement statement = SqlStatement::remove<Table>(filter);
        auto coResult = co_await run(statement);
        co_return coResult;
    }

    // Builds a batch and runs it as one unit: its own transaction, or inside the open one.
    QCoro::Task<> batch(std::function<void(Batch&)> build);

    // Any read with positional `?` parameters; rows as column-name maps.
    QCoro::Task<QList<QVariantMap>> customSelect(QString sql, QVariantList params = {});

protected:
    // Runs before every statement; AppDatabase opens itself here.
    virtual QCoro::Task<> prepare();

    // select() for a query that runs again and again (a watch): rows unchanged since
    // the read kept in `previous` share its strings, and `previous` keeps this read.
    template<typename Table>
    QCoro::Task<QList<typename Table::Row>> selectReusing(Filter filter, QList<OrderingTerm> order,
                                                          std::shared_ptr<PreviousRows<typename Table::Row>> previous) {
        const SqlStatement statement = SqlStatement::select<Table>(filter, order);
        co_await prepare();
        auto coResult = co_await m_executor.run<QList<typename Table::Row>>(rowReader<Table>(statement, std::move(previous)), SqlExecutor::Work::Read);
        co_return coResult;
    }

private:
    QCoro::Task<qint64> run(SqlStatement statement);

    // Made outside the coroutine; see SqlExecutor.h.
    template<typename Table>
    static std::function<QList<typename Table::Row>(SqliteConnection&)> rowReader(SqlStatement statement,
                                                                               std::shared_ptr<PreviousRows<typename Table::Row>> previous = {}) {
        return [statement = std::move(statement), previous = std::move(previous)](SqliteConnection& c) {
            // Large lists are read again and again by watches; reserving what the last
            // read of the table found avoids regrowing them row by row.
            static std::atomic<qsizetype> lastSize{0};
            QList<typename Table::Row> rows;
            rows.reserve(lastSize.load(std::memory_order_relaxed));
            if (previous) {
                previous->restart();
                // The id is the first column selected.
                c.forEachRow(statement.sql, statement.params,
                             [&](const SqlCursor& cursor) { rows.append(Table::mapCursor(cursor, previous->find(cursor, 0))); });
                previous->replace(rows);
            } else {
                c.forEachRow(statement.sql, statement.params, [&](const SqlCursor& cursor) { rows.append(Table::mapCursor(cursor)); });
            }
            lastSize.store(rows.size(), std::memory_order_relaxed);
            return rows;
        };
    }

    SqlExecutor& m_executor;
};

} // namespace lw
