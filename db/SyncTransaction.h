// SPDX-License-Identifier: MIT
#pragma once

#include "db/SqlExecutor.h"

namespace lw {

class SyncDatabase;

// A write transaction open on the sync database. While it is open it owns the
// connection: statements given to it run inside it; statements of every other caller
// wait until it has committed or rolled back. Valid only inside the body of
// SyncDatabase::writeTransaction.
class SyncTransaction final : public SqlExecutor {
  public:
    explicit SyncTransaction(SyncDatabase& database) : m_database(database) {}

    SyncTransaction(const SyncTransaction&) = delete;
    SyncTransaction& operator=(const SyncTransaction&) = delete;

    QCoro::Task<> runOnConnection(std::function<void(SqliteConnection&)> work, Work kind) override;
    [[nodiscard]] const SyncSchema& schema() const override;

    [[nodiscard]] bool isOpen() const { return m_open; }
    void finish() { m_open = false; }

  private:
    SyncDatabase& m_database;
    bool m_open = true;
};

} // namespace lw
