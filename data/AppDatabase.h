// SPDX-License-Identifier: MIT
#pragma once

#include "data/DatabaseSession.h"
#include "data/Tables.h"
#include "data/WatchSubscription.h"
#include "db/AsyncLock.h"
#include "db/SyncDatabase.h"
#include "engine/log/Logger.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>

namespace lw {

// The typed database of the four prompt tables over the sync database, which owns the
// file and the connection. It opens itself on its first statement: a new file
// (user_version 0) gets the four tables and version 3; version 3 needs nothing; any
// other version fails every statement with DatabaseOpenError.
//
// All methods are called on the UI thread; statements run on the sync database's
// worker. Watch queries re-run after every committed write that changed a table they
// read, including the sync client's own writes.
class AppDatabase : public QObject, public DatabaseSession {
    Q_OBJECT

  public:
    static constexpr int schemaVersion = 3;

    explicit AppDatabase(SyncDatabase& database, QObject* parent = nullptr);
    ~AppDatabase() override;

    [[nodiscard]] SyncDatabase& syncDatabase() const { return m_sync; }

    // The create statements of the four tables, in the order prompt_categories,
    // prompt_entries, prompt_categories_local, prompt_entries_local.
    [[nodiscard]] static QStringList allTablesCreateStatements();

    // Opens the database now instead of on the first statement.
    QCoro::Task<> open() { return prepare(); }

    // Delivers the matching rows of Table in `order` to `onRows`: first soon after the
    // call, then after every committed change of Table. A failed read goes to `onError`.
    // Callbacks run on the UI thread and never after the subscription is gone.
    template <typename Table>
    [[nodiscard]] std::unique_ptr<WatchSubscription>
    watch(Filter filter, QList<OrderingTerm> order, std::function<void(QList<typename Table::Row>)> onRows,
          std::function<void(std::exception_ptr)> onError = {});

    // Runs `body` (DatabaseSession& -> QCoro::Task<R>) in one write transaction: the
    // statements it issues through the session commit together; an exception rolls all
    // of them back and is rethrown. Statements issued on the AppDatabase itself while
    // the transaction is open wait until it has ended.
    template <typename Body>
    auto transaction(Body body)
        -> QCoro::Task<typename std::invoke_result_t<Body&, DatabaseSession&>::value_type>;

  protected:
    QCoro::Task<> prepare() override;

  private:
    friend class WatchSubscription;

    struct Watch {
        QString table;
        std::function<QCoro::Task<>()> query;
        std::function<void(std::exception_ptr)> onError;
        bool running = false;
        bool dirty = false;
        bool cancelled = false;
    };

    QCoro::Task<> migrate();
    void onTablesChanged(const QSet<QString>& tables);
    void startWatch(const std::shared_ptr<Watch>& watch);
    QCoro::Task<> runWatch(std::shared_ptr<Watch> watch);
    void removeWatch(quint64 id);

    template <typename Table>
    QCoro::Task<> deliverRows(Filter filter, QList<OrderingTerm> order,
                              std::function<void(QList<typename Table::Row>)> onRows,
                              std::weak_ptr<Watch> watch,
                              std::shared_ptr<WatchedRows<typename Table::Row>> watched);

    template <typename Body, typename R>
    static QCoro::Task<R> runBody(Body* body, SyncTransaction* transaction);

    // Made outside the coroutine; see SqlExecutor.h.
    template <typename Body, typename R> static auto transactionBody(Body body) {
        return [body = std::move(body)](SyncTransaction& transaction) mutable {
            return runBody<Body, R>(&body, &transaction);
        };
    }

    SyncDatabase& m_sync;
    Logger m_log{QStringLiteral("AppDatabase")};
    AsyncLock m_openLock;
    bool m_open = false;
    std::unordered_map<quint64, std::shared_ptr<Watch>> m_watches;
    quint64 m_nextWatchId = 1;
};

template <typename Table>
std::unique_ptr<WatchSubscription> AppDatabase::watch(Filter filter, QList<OrderingTerm> order,
                                                      std::function<void(QList<typename Table::Row>)> onRows,
                                                      std::function<void(std::exception_ptr)> onError) {
    SqlStatement::checkColumns<Table>(filter, order);
    auto entry = std::make_shared<Watch>();
    entry->table = Table::tableName();
    entry->onError = std::move(onError);
    std::weak_ptr<Watch> weak = entry;
    auto watched = watchedRows<Table>(order);
    entry->query = [this, filter = std::move(filter), order = std::move(order), onRows = std::move(onRows),
                    weak, watched] { return deliverRows<Table>(filter, order, onRows, weak, watched); };
    const quint64 id = m_nextWatchId++;
    m_watches.emplace(id, entry);
    startWatch(entry);
    return std::make_unique<WatchSubscription>(this, id);
}

template <typename Table>
QCoro::Task<> AppDatabase::deliverRows(Filter filter, QList<OrderingTerm> order,
                                       std::function<void(QList<typename Table::Row>)> onRows,
                                       std::weak_ptr<Watch> watch,
                                       std::shared_ptr<WatchedRows<typename Table::Row>> watched) {
    QList<typename Table::Row> rows = co_await selectWatched<Table>(filter, order, watched);
    const auto entry = watch.lock();
    if (entry && !entry->cancelled)
        onRows(std::move(rows));
}

template <typename Body, typename R>
QCoro::Task<R> AppDatabase::runBody(Body* body, SyncTransaction* transaction) {
    DatabaseSession session(*transaction);
    if constexpr (std::is_void_v<R>)
        co_await (*body)(session);
    else {
        auto coResult = co_await (*body)(session);
        co_return coResult;
    }
}

template <typename Body>
auto AppDatabase::transaction(Body body)
    -> QCoro::Task<typename std::invoke_result_t<Body&, DatabaseSession&>::value_type> {
    using R = typename std::invoke_result_t<Body&, DatabaseSession&>::value_type;
    co_await prepare();
    auto run = transactionBody<Body, R>(std::move(body));
    if constexpr (std::is_void_v<R>)
        co_await m_sync.writeTransaction(std::move(run));
    else {
        auto coResult = co_await m_sync.writeTransaction(std::move(run));
        co_return coResult;
    }
}

} // namespace lw
