// SPDX-License-Identifier: MIT
#include "data/DatabaseSession.h"

#include "db/QueuedInsert.h"
#include "db/SyncSchema.h"

#include <QHash>

#include <optional>

namespace lw {

namespace {

// Jobs are made outside the coroutines; see SqlExecutor.h.
std::function<ExecResult(SqliteConnection&)> statementJob(const SqlStatement& statement) {
    return [statement](SqliteConnection& c) { return c.execute(statement.sql, statement.params); };
}

// Rows per joined insert: a power of two up to this many (so a few statement texts
// serve every batch size) and within SQLite's limit of 32766 parameters.
constexpr qsizetype maxJoinedRows = 256;

qsizetype joinedRows(qsizetype available, int valueCount) {
    qsizetype rows = 1;
    while (rows * 2 <= available && rows * 2 <= maxJoinedRows && rows * 2 * valueCount <= 32766)
        rows *= 2;
    return rows;
}

// The insert trigger of a synced table a run of joined inserts goes to: dropped while
// the rows are queued by statement, there again for everything else (see QueuedInsert).
class InsertTrigger {
  public:
    InsertTrigger(SqliteConnection& c, const SyncTable* table) : m_c(c), m_table(table) {}

    void drop() {
        if (m_table && !m_dropped)
            QueuedInsert::dropInsertTrigger(m_c, *m_table);
        m_dropped = true;
    }
    void restore() {
        if (m_table && m_dropped)
            QueuedInsert::createInsertTrigger(m_c, *m_table);
        m_dropped = false;
    }

  private:
    SqliteConnection& m_c;
    const SyncTable* m_table;
    bool m_dropped = false;
};

// Runs `statements[first, first + count)`, which are one-row inserts of one text, as
// one multi-row insert (queued for upload by statement when `queued`, the synced table
// they insert into, is given). Should it fail, the statement has changed nothing
// (SQLite undoes a failed statement), and the rows run again one by one, so the batch
// fails at the same row with the same error as without joining.
void runJoinedInserts(SqliteConnection& c, const QList<SqlStatement>& statements, qsizetype first,
                      qsizetype count, const SyncTable* queued, InsertTrigger& trigger) {
    const SqlStatement& head = statements.at(first);
    QVariantList params;
    params.reserve(head.insertValueCount * count);
    for (qsizetype i = first; i < first + count; ++i)
        params += statements.at(i).params;
    std::optional<QueuedInsert> queue;
    if (queued)
        queue.emplace(*queued, head.insertColumns);
    // Rows whose entries it cannot write are left to the upload trigger.
    if (queue && queue->writesEntries(params))
        trigger.drop();
    else
        queue.reset();
    QList<qsizetype> inserted;
    try {
        const QString sql = SqlStatement::insertRows(head.sql, head.insertValueCount, count);
        if (queue)
            inserted = queue->insert(c, sql, params, head.insertMode == InsertMode::InsertOrIgnore);
        else {
            trigger.restore();
            c.execute(sql, params);
        }
    } catch (const std::exception&) {
        // Some errors (a full disk, say) end the whole transaction; rows run after
        // that would commit one by one.
        if (!c.inTransaction())
            throw;
        trigger.restore();
        for (qsizetype i = first; i < first + count; ++i)
            c.execute(statements.at(i).sql, statements.at(i).params);
        return;
    }
    if (queue)
        queue->queue(c, params, inserted);
}

// The synced tables the batch inserts into, by name: their inserts are queued for upload.
QHash<QString, SyncTable> syncedTablesOf(const QList<SqlStatement>& statements, const SyncSchema& schema) {
    QHash<QString, SyncTable> synced;
    for (const SqlStatement& statement : statements) {
        if (statement.insertValueCount == 0 || synced.contains(statement.table))
            continue;
        if (const SyncTable* table = schema.table(statement.table); table && !table->localOnly)
            synced.insert(table->name, *table);
    }
    return synced;
}

// Builds the batch and runs it, both on the database's thread: the statements of a large
// import take the window's thread half a second to build. A failure leaves whatever the
// batch changed, a dropped trigger included, to the rollback of its transaction or
// savepoint; a companion refused while the batch is built fails it before anything runs.
std::function<void(SqliteConnection&)> batchJob(std::function<void(Batch&)> build, const SyncSchema* schema) {
    return [build = std::move(build), schema](SqliteConnection& c) {
        Batch batch;
        build(batch);
        const QList<SqlStatement>& statements = batch.statements();
        const std::function<void(qsizetype)>& ran = batch.runsFollower();
        const QHash<QString, SyncTable> synced = syncedTablesOf(statements, *schema);
        for (qsizetype i = 0; i < statements.size();) {
            const SqlStatement& statement = statements.at(i);
            qsizetype same = 1;
            if (statement.insertValueCount > 0) {
                while (i + same < statements.size() &&
                       statements.at(i + same).insertValueCount == statement.insertValueCount &&
                       statements.at(i + same).sql == statement.sql)
                    ++same;
            }
            if (same == 1) {
                c.execute(statement.sql, statement.params);
                ++i;
                if (ran)
                    ran(1);
                continue;
            }
            const auto table = synced.constFind(statement.table);
            const SyncTable* queued = table == synced.constEnd() ? nullptr : &*table;
            InsertTrigger trigger(c, queued);
            while (same > 0) {
                const qsizetype rows = joinedRows(same, statement.insertValueCount);
                if (rows == 1) {
                    trigger.restore();
                    c.execute(statements.at(i).sql, statements.at(i).params);
                } else {
                    runJoinedInserts(c, statements, i, rows, queued, trigger);
                }
                i += rows;
                same -= rows;
                if (ran)
                    ran(rows);
            }
            trigger.restore();
        }
    };
}

} // namespace

QString DatabaseSession::rowidList(const QSet<qint64>& rowids) {
    QString list;
    list.reserve(rowids.size() * 8 + 2);
    list += u'[';
    for (const qint64 rowid : rowids) {
        if (list.size() > 1)
            list += u',';
        list += QString::number(rowid);
    }
    list += u']';
    return list;
}

QCoro::Task<> DatabaseSession::prepare() {
    co_return;
}

QCoro::Task<qint64> DatabaseSession::run(SqlStatement statement) {
    co_await prepare();
    const ExecResult result =
        co_await m_executor.run<ExecResult>(statementJob(statement), SqlExecutor::Work::Write);
    co_return result.rowsAffected;
}

QCoro::Task<> DatabaseSession::batch(std::function<void(Batch&)> build) {
    co_await prepare();
    co_await m_executor.runOnConnection(batchJob(std::move(build), &m_executor.schema()),
                                        SqlExecutor::Work::Write);
}

QCoro::Task<QList<QVariantMap>> DatabaseSession::customSelect(QString sql, QVariantList params) {
    co_await prepare();
    const QueryResult result = co_await m_executor.getAll(sql, params);
    co_return result.rowMaps();
}

} // namespace lw
