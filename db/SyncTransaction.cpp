// SPDX-License-Identifier: MIT
#include "db/SyncTransaction.h"

#include "db/SqliteError.h"
#include "db/SyncDatabase.h"

#include <sqlite3.h>

namespace lw {

const SyncSchema& SyncTransaction::schema() const {
    return m_database.schema();
}

QCoro::Task<> SyncTransaction::runOnConnection(std::function<void(SqliteConnection&)> work, Work kind) {
    // After finish() the connection no longer belongs to this transaction, so a late statement is
    // refused; in a coroutine the error reaches whoever awaits the task, not the plain call.
    if (!m_open)
        throw SqliteError(SQLITE_MISUSE, QStringLiteral("The transaction has already ended"));
    co_await m_database.dispatch(std::move(work), kind);
}

} // namespace lw
