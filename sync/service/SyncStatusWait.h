// SPDX-License-Identifier: MIT
#pragma once

#include "db/SyncDatabase.h"

#include <QMetaObject>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

namespace lw {

// co_await SyncStatusWait{database, accept, bound}: the first status record announced
// from now on for which `accept` holds, or none once `bound` has passed. The waiting
// coroutine resumes from the event loop, never inside the announcement.
//
// (QCoro's signal wait with a time-out is not used here: a second queued emission can
// reach its awaiter after the first one has already resumed and destroyed it.)
class SyncStatusWait {
  public:
    SyncStatusWait(SyncDatabase& database, std::function<bool(const SyncStatus&)> accept,
                   std::chrono::milliseconds bound)
        : m_database(&database), m_accept(std::move(accept)), m_bound(bound),
          m_state(std::make_shared<State>()) {}

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> waiter) {
        m_state->waiter = waiter;
        std::shared_ptr<State> state = m_state;
        SyncDatabase* database = m_database;
        std::function<bool(const SyncStatus&)> accept = m_accept;
        state->connection = QObject::connect(database, &SyncDatabase::statusChanged, database,
                                             [state, accept, database](const SyncStatus& s) {
                                                 if (!state->done && accept(s)) {
                                                     state->result = s;
                                                     finish(state, database);
                                                 }
                                             });
        QTimer::singleShot(m_bound, database, [state, database] {
            if (!state->done)
                finish(state, database);
        });
    }

    std::optional<SyncStatus> await_resume() { return m_state->result; }

  private:
    struct State {
        std::coroutine_handle<> waiter;
        QMetaObject::Connection connection;
        std::optional<SyncStatus> result;
        bool done = false;
    };

    static void finish(const std::shared_ptr<State>& state, SyncDatabase* database) {
        state->done = true;
        QObject::disconnect(state->connection);
        QMetaObject::invokeMethod(
            database, [state] { state->waiter.resume(); }, Qt::QueuedConnection);
    }

    SyncDatabase* m_database;
    std::function<bool(const SyncStatus&)> m_accept;
    std::chrono::milliseconds m_bound;
    std::shared_ptr<State> m_state;
};

} // namespace lw
