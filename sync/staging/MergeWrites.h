// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <optional>

namespace lw {

class SqlExecutor;

// The local reads and writes of a merge, run inside its write transaction.
namespace mergewrites {

// The ids among `ids` that `userId` has stored in `table`, asked 900 at a time. Rows
// of other users do not count: a merge must never take over another account's row.
QCoro::Task<QSet<QString>> existingIds(SqlExecutor& executor, QString table, QStringList ids, QString userId);
// The smallest sort_order of the user's live rows, none when there are none.
QCoro::Task<std::optional<double>> minLiveSortOrder(SqlExecutor& executor, QString table, QString userId);

// Write rows hold 11 values: id, user_id, origin_id, the three payload columns,
// created_at, updated_at, deleted_at, sort_order, last_modified_by. Rows whose id the
// user (the rows' user_id) has stored are updated in one batch, the others inserted
// in one batch after it.
QCoro::Task<> upsertCategoryRows(SqlExecutor& executor, QList<QVariantList> rows);
QCoro::Task<> upsertPromptRows(SqlExecutor& executor, QList<QVariantList> rows);

} // namespace mergewrites
} // namespace lw
