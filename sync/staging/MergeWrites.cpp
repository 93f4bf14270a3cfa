// SPDX-License-Identifier: MIT
#include "sync/staging/MergeWrites.h"

#include "db/SqlExecutor.h"
#include "sync/staging/RowRules.h"

using namespace Qt::Literals::StringLiterals;

namespace lw::mergewrites {

namespace {

// Writes merged category and prompt rows to the local tables and answers the lookups a merge needs
// first. The two public upserts choose a table and its pair of statements, then hand over to
// upsertRows, which asks existingIds what the user already has and splits the rows into an update
// batch and an insert batch. Values are bound by position throughout, so the order of a row's
// values and the order of the columns in the SQL must change together.
struct Statements {
    QString update;
    QString insert;
};

// The insert takes a row's 11 values as they come. The update takes the same order from user_id
// onwards, with the id last for its WHERE clause.
const Statements kCategoryStatements{
    u"UPDATE prompt_categories SET user_id = ?, origin_id = ?, name = ?, color = ?, icon = ?, created_at = "
    u"?, "
    "updated_at = ?, deleted_at = ?, sort_order = ?, last_modified_by = ? WHERE id = ?"_s,
    u"INSERT INTO prompt_categories (id, user_id, origin_id, name, color, icon, created_at, updated_at, "
    u"deleted_at, "
    "sort_order, last_modified_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s};
const Statements kPromptStatements{
    u"UPDATE prompt_entries SET user_id = ?, origin_id = ?, category_id = ?, title = ?, prompt = ?, "
    u"created_at = ?, "
    "updated_at = ?, deleted_at = ?, sort_order = ?, last_modified_by = ? WHERE id = ?"_s,
    u"INSERT INTO prompt_entries (id, user_id, origin_id, category_id, title, prompt, created_at, "
    u"updated_at, "
    "deleted_at, sort_order, last_modified_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s};

// The arguments are taken by value because a coroutine outlives the caller's temporaries when it
// suspends; only the executor is a reference and must live until the task ends.
QCoro::Task<> upsertRows(SqlExecutor& executor, QString table, Statements statements,
                         QList<QVariantList> rows) {
    if (rows.isEmpty())
        co_return;
    // All rows of one merge belong to its target user.
    const QString userId = rows.first().value(1).toString();
    QStringList ids;
    for (const QVariantList& row : rows) {
        if (row.value(0).typeId() == QMetaType::QString)
            ids.append(row.value(0).toString());
    }
    // Read once, before any write: two rows with the same new id would both go to the inserts, so
    // ids in `rows` must be distinct.
    const QSet<QString> stored = co_await existingIds(executor, table, ids, userId);
    QList<QVariantList> updates;
    QList<QVariantList> inserts;
    for (const QVariantList& row : rows) {
        if (stored.contains(row.value(0).toString())) {
            // Moves the id from the front to the back: (id, user, origin, …) becomes (user,
            // origin, …, id), as the update binds it.
            QVariantList params = row.mid(1);
            params.append(row.value(0));
            updates.append(params);
        } else {
            inserts.append(row);
        }
    }
    if (!updates.isEmpty())
        co_await executor.executeBatch(statements.update, updates);
    if (!inserts.isEmpty())
        co_await executor.executeBatch(statements.insert, inserts);
}

} // namespace

QCoro::Task<QSet<QString>> existingIds(SqlExecutor& executor, QString table, QStringList ids,
                                       QString userId) {
    QSet<QString> out;
    for (const QStringList& slice : chunkList(ids, 900)) {
        // A placeholder can stand for a value but not for a table name, so `table` is joined into
        // the text and must be a name fixed in code. A full slice binds 901 values, the user id
        // and 900 ids.
        const QString sql = u"SELECT id FROM "_s + table + u" WHERE user_id = ? AND id IN ("_s +
                            sqlPlaceholders(slice.size()) + u")"_s;
        QVariantList params{userId};
        for (const QString& id : slice)
            params.append(id);
        const QueryResult result = co_await executor.getAll(sql, params);
        for (const QVariantList& row : result.rows)
            out.insert(row.value(0).toString());
    }
    co_return out;
}

QCoro::Task<std::optional<double>> minLiveSortOrder(SqlExecutor& executor, QString table, QString userId) {
    const QString sql = u"SELECT MIN(sort_order) AS min_sort FROM "_s + table +
                        u" WHERE user_id = ? AND deleted_at IS NULL"_s;
    const QVariantList params{userId};
    const QVariantMap row = co_await executor.get(sql, params);
    const QVariant value = row.value(u"min_sort"_s);
    // MIN over no rows still yields one row, holding NULL, which matches neither type and so ends
    // as nullopt. Both types are accepted because sort_order may come back as an integer or a
    // real.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong)
        co_return value.toDouble();
    co_return std::nullopt;
}

QCoro::Task<> upsertCategoryRows(SqlExecutor& executor, QList<QVariantList> rows) {
    const QString table = u"prompt_categories"_s;
    co_await upsertRows(executor, table, kCategoryStatements, rows);
}

QCoro::Task<> upsertPromptRows(SqlExecutor& executor, QList<QVariantList> rows) {
    const QString table = u"prompt_entries"_s;
    co_await upsertRows(executor, table, kPromptStatements, rows);
}

} // namespace lw::mergewrites
