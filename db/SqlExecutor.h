// SPDX-License-Identifier: MIT
#pragma once

#include "db/QueryResult.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace lw {

class SqliteConnection;
struct SyncSchema;

// Two GCC 12 coroutine faults shape the code here and in the table layer: the
// temporaries of `co_return co_await f(…);` are destroyed twice (so results are awaited
// into a local first), and so is what a lambda inside a template coroutine captures
// (so such lambdas are made by plain helper functions). In fact any capturing lambda
// made inside a coroutine body can have its captures destroyed twice, so none is.
//
// What runs statements: the sync database itself, or a write transaction open on it.
// Every statement runs on the database's worker thread; values are bound parameters.
class SqlExecutor {
  public:
    enum class Work {
        Read,  // runs as it is
        Write, // one atomic unit: its own transaction, or a savepoint inside the open one
    };

    virtual ~SqlExecutor() = default;

    // Runs `work` on the worker thread with the connection. An exception thrown by
    // `work` reaches the awaiting caller.
    virtual QCoro::Task<> runOnConnection(std::function<void(SqliteConnection&)> work, Work kind) = 0;

    // The schema the database was opened with: which tables are synced, and so have
    // their writes queued for upload.
    [[nodiscard]] virtual const SyncSchema& schema() const = 0;

    // Runs `work` on the worker thread and hands its result back.
    template <typename T> QCoro::Task<T> run(std::function<T(SqliteConnection&)> work, Work kind) {
        auto result = std::make_shared<std::optional<T>>();
        co_await runOnConnection(storingResult(std::move(work), result), kind);
        co_return std::move(**result);
    }

    // One statement with positional `?` parameters; a write is atomic on its own.
    QCoro::Task<ExecResult> execute(QString sql, QVariantList params = {});
    // Runs one statement for each parameter list, all in one atomic unit.
    QCoro::Task<> executeBatch(QString sql, QList<QVariantList> paramSets);
    QCoro::Task<QueryResult> getAll(QString sql, QVariantList params = {});
    // The first row, or none.
    QCoro::Task<std::optional<QVariantMap>> getOptional(QString sql, QVariantList params = {});
    // Exactly the first row; throws when the query yields none.
    QCoro::Task<QVariantMap> get(QString sql, QVariantList params = {});

  private:
    // Made outside the coroutine; see above.
    template <typename T>
    static std::function<void(SqliteConnection&)> storingResult(std::function<T(SqliteConnection&)> work,
                                                                std::shared_ptr<std::optional<T>> result) {
        return [work = std::move(work), result = std::move(result)](SqliteConnection& c) {
            result->emplace(work(c));
        };
    }
};

} // namespace lw
