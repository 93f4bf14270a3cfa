// SPDX-License-Identifier: MIT
#pragma once

#include "data/Batch.h"
#include "data/SharedTexts.h"
#include "data/SqlStatement.h"
#include "data/Tables.h"
#include "data/WatchedRows.h"
#include "db/SqlExecutor.h"
#include "db/SqliteConnection.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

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
    template <typename Table>
    QCoro::Task<QList<typename Table::Row>> select(Filter filter = {}, QList<OrderingTerm> order = {}) {
        const SqlStatement statement = SqlStatement::select<Table>(filter, order);
        co_await prepare();
        auto coResult = co_await m_executor.run<QList<typename Table::Row>>(rowReader<Table>(statement),
                                                                            SqlExecutor::Work::Read);
        co_return coResult;
    }

    // Inserts one row (a missing id gets a new random UUID) and yields its id.
    template <typename Companion>
    QCoro::Task<QString> insert(Companion companion, InsertMode mode = InsertMode::Insert) {
        QString id;
        const SqlStatement statement = SqlStatement::insert(companion, mode, &id);
        co_await run(statement);
        co_return id;
    }

    // Sets every present field on every matching row; yields the number of rows changed.
    template <typename Companion> QCoro::Task<qint64> update(Filter filter, Companion companion) {
        const std::optional<SqlStatement> statement = SqlStatement::update(filter, companion);
        if (!statement)
            co_return 0;
        auto coResult = co_await run(*statement);
        co_return coResult;
    }

    // Removes the matching rows; yields their number.
    template <typename Table> QCoro::Task<qint64> deleteWhere(Filter filter) {
        const SqlStatement statement = SqlStatement::remove<Table>(filter);
        auto coResult = co_await run(statement);
        co_return coResult;
    }

    // Builds a batch and runs it as one unit: its own transaction, or inside the open one.
    // `build` runs on the database's thread (so it must not touch what the window's thread
    // changes meanwhile); an empty batch changes nothing.
    QCoro::Task<> batch(std::function<void(Batch&)> build);

    // Any read with positional `?` parameters; rows as column-name maps.
    QCoro::Task<QList<QVariantMap>> customSelect(QString sql, QVariantList params = {});

    // Runs `read` on the database's thread with its connection (inside the open
    // transaction, when this is one) and yields what it made: for reads whose rows would
    // cost the window's thread more to take apart than the result to hand over, such as
    // choosing among 200,000 ids. `read` must only read, and must not touch what the
    // window's thread changes meanwhile.
    template <typename T> QCoro::Task<T> readOnConnection(std::function<T(SqliteConnection&)> read) {
        co_await prepare();
        auto coResult = co_await m_executor.run<T>(std::move(read), SqlExecutor::Work::Read);
        co_return coResult;
    }

  protected:
    // Runs before every statement; AppDatabase opens itself here.
    virtual QCoro::Task<> prepare();

    // What a watch of Table in `order` keeps between its reads.
    template <typename Table>
    [[nodiscard]] static std::shared_ptr<WatchedRows<typename Table::Row>>
    watchedRows(const QList<OrderingTerm>& order) {
        const QStringList columns = Table::columnNames();
        QList<int> keyColumns;
        QList<bool> descending;
        bool total = false;
        for (const auto& term : order) {
            keyColumns.append(int(columns.indexOf(term.column)));
            descending.append(term.descending);
            // The primary key: no two rows tie.
            total = total || Table::primaryKey() == QStringList{term.column};
        }
        return std::make_shared<WatchedRows<typename Table::Row>>(keyColumns, descending, total);
    }

    // select() for a query that runs again and again (a watch), keeping its rows in
    // `watched`: after a small change it reads only the rows the change touched and
    // patches the kept list; otherwise it reads everything, sharing the strings of rows
    // that did not change.
    template <typename Table>
    QCoro::Task<QList<typename Table::Row>>
    selectWatched(Filter filter, QList<OrderingTerm> order,
                  std::shared_ptr<WatchedRows<typename Table::Row>> watched) {
        SqlStatement full = SqlStatement::select<Table>(filter, order, QStringLiteral("rowid"));
        SqlStatement changed = SqlStatement::selectByRowid<Table>(filter);
        SqlStatement count = SqlStatement::count<Table>(filter);
        co_await prepare();
        auto coResult = co_await m_executor.run<QList<typename Table::Row>>(
            watchReader<Table>(std::move(full), std::move(changed), std::move(count), std::move(watched)),
            SqlExecutor::Work::Read);
        co_return coResult;
    }

  private:
    QCoro::Task<qint64> run(SqlStatement statement);

    // Made outside the coroutine; see SqlExecutor.h.
    template <typename Table>
    static std::function<QList<typename Table::Row>(SqliteConnection&)> rowReader(SqlStatement statement) {
        return [statement = std::move(statement)](SqliteConnection& c) {
            QList<typename Table::Row> rows;
            SharedTexts shared;
            c.forEachRow(statement.sql, statement.params, [&](const SqlCursor& cursor) {
                rows.append(Table::mapCursor(cursor, nullptr, &shared));
            });
            return rows;
        };
    }

    // `full` selects the rows and their rowid; `changed` is selectByRowid(), `count`
    // count().
    template <typename Table>
    static std::function<QList<typename Table::Row>(SqliteConnection&)>
    watchReader(SqlStatement full, SqlStatement changed, SqlStatement count,
                std::shared_ptr<WatchedRows<typename Table::Row>> watched) {
        return [full = std::move(full), changed = std::move(changed), count = std::move(count),
                watched = std::move(watched)](SqliteConnection& c) {
            using Row = typename Table::Row;
            const RowChangeLog& log = c.rowChanges();
            const int rowidColumn = int(Table::columns().size());
            if (const auto rowids = log.changedRowsSince(Table::tableName(), watched->sequence());
                rowids && watched->canPatch(rowids->size())) {
                if (rowids->isEmpty()) {
                    watched->setSequence(log.sequence());
                    return watched->rows();
                }
                std::vector<typename WatchedRows<Row>::Fetched> fetched;
                QVariantList params = changed.params;
                params.append(rowidList(*rowids));
                bool keysRead = true;
                c.forEachRow(changed.sql, params, [&](const SqlCursor& cursor) {
                    typename WatchedRows<Row>::Fetched row{Table::mapCursor(cursor),
                                                           cursor.integer(rowidColumn),
                                                           {},
                                                           cursor.integer(rowidColumn + 1) != 0};
                    if (auto keys = watched->readKeys(cursor, row.row, nullptr))
                        row.keys = std::move(*keys);
                    else
                        keysRead = false;
                    fetched.push_back(std::move(row));
                });
                if (keysRead && watched->patch(*rowids, std::move(fetched), log.sequence()))
                    return watched->rows();
            }
            // Lists grown row by row end up with room for up to twice their rows (for
            // 50,000 prompts some 10 MB); the list is reserved at the size the last
            // read found, or on a first read at the count of its rows.
            qsizetype expected = watched->rows().size();
            if (expected == 0)
                expected = qsizetype(c.select(count.sql, count.params).rows.value(0).value(0).toLongLong());
            watched->restart();
            watched->reserve(expected);
            SharedTexts shared;
            c.forEachRow(full.sql, full.params, [&](const SqlCursor& cursor) {
                qsizetype previous = -1;
                // The id is the first column selected.
                Row row = Table::mapCursor(cursor, watched->find(cursor, 0, &previous), &shared);
                watched->append(std::move(row), cursor, rowidColumn, previous);
            });
            watched->finish(log.sequence());
            return watched->rows();
        };
    }

    // A JSON array of the rowids, for json_each().
    static QString rowidList(const QSet<qint64>& rowids);

    SqlExecutor& m_executor;
};

} // namespace lw
