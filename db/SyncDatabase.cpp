// SPDX-License-Identifier: MIT
#include "db/SyncDatabase.h"

#include "db/DatabaseOpenError.h"
#include "db/SchemaStatements.h"
#include "db/SqliteConnection.h"
#include "db/SqliteError.h"
#include "db/SyncSchemaError.h"
#include "db/SyncStreamingClient.h"
#include "db/WorkerReply.h"
#include "db/WriteClock.h"
#include "engine/Errors.h"
#include "engine/log/Diagnostics.h"

#include <QMetaObject>
#include <QUuid>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

constexpr int kRestingCacheKiB = 2048;
constexpr int kWritingCacheKiB = 32768;

const QString resetTransactionId =
    u"UPDATE ps_tx SET current_tx = NULL WHERE id = 1 AND current_tx IS NOT NULL"_s;

QString versionList(const QList<int>& versions) {
    QStringList texts;
    for (int v : versions)
        texts.append(QString::number(v));
    return texts.join(u", "_s);
}

} // namespace

SyncDatabase::SyncDatabase(QString path, SyncSchema schema, SyncDatabaseOptions options, QObject* parent)
    : QObject(parent), m_path(std::move(path)), m_schema(std::move(schema)), m_options(std::move(options)),
      m_log(m_options.loggerName), m_lock(this) {
    qRegisterMetaType<lw::SyncStatus>();
    m_thread.setObjectName(u"SyncDatabase"_s);
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
}

SyncDatabase::~SyncDatabase() {
    delete m_stream;
    m_stream = nullptr;
    if (m_thread.isRunning()) {
        // Jobs still queued run first; the connection closes on its own thread.
        // The checkpointer's connection closes first, so the worker's, the last one,
        // checkpoints what is left and removes the log.
        QMetaObject::invokeMethod(
            m_worker,
            [this] {
                m_checkpointer.reset();
                m_connection.reset();
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    } else {
        delete m_worker;
    }
}

QCoro::Task<> SyncDatabase::open() {
    if (m_open)
        co_return;
    if (m_opening)
        throw DatabaseOpenError(u"Database %1 is already being opened"_s.arg(m_path));
    m_schema.validate();
    m_opening = true;
    if (!m_thread.isRunning())
        m_thread.start();
    co_await m_lock.acquire();
    AsyncLockGuard guard(m_lock);
    WorkerReply<void> reply;
    postOpen(reply.state());
    try {
        co_await reply;
    } catch (...) {
        m_opening = false;
        throw;
    }
    m_opening = false;
    m_open = true;
    m_log.info(u"Opened sync database: "_s +
               Diagnostics{{u"path"_s, m_path}, {u"tables"_s, m_schema.tables.size()}}.toString());
}

void SyncDatabase::postOpen(std::shared_ptr<WorkerReply<void>::State> state) {
    QMetaObject::invokeMethod(
        m_worker,
        [this, state] {
            try {
                auto connection = std::make_unique<SqliteConnection>(m_path);
                try {
                    applySchema(*connection);
                } catch (const DatabaseOpenError&) {
                    throw;
                } catch (const std::exception& e) {
                    throw DatabaseOpenError(u"Cannot open database %1: %2"_s.arg(m_path, errorText(e)));
                }
                (void)connection->takeCommittedChanges();
                m_checkpointer = std::make_unique<WalCheckpointer>(m_path, [this](const QString& error) {
                    QMetaObject::invokeMethod(
                        this, [this, error] { m_log.warning(u"Checkpoint failed"_s, error); },
                        Qt::QueuedConnection);
                });
                connection->setCheckpointDue(
                    [checkpointer = m_checkpointer.get()] { checkpointer->request(); });
                m_connection = std::move(connection);
                state->value = true;
            } catch (...) {
                state->error = std::current_exception();
            }
            QMetaObject::invokeMethod(
                this, [state] { state->complete(); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void SyncDatabase::applySchema(SqliteConnection& c) {
    const int version = c.userVersion();
    if (!m_options.acceptedUserVersions.isEmpty() && !m_options.acceptedUserVersions.contains(version)) {
        throw DatabaseOpenError(
            u"Cannot open database %1: its schema version %2 is not supported (supported: %3); the file was left unchanged"_s
                .arg(m_path)
                .arg(version)
                .arg(versionList(m_options.acceptedUserVersions)));
    }
    // A new file gets pages of 8 KiB instead of SQLite's 4 KiB. A commit writes every
    // page it changed to the log as a frame of its own (a write call for the frame's
    // header and one for the page), and a batch of ten thousand rows changes a few
    // thousand pages of 4 KiB; half as many frames, and fewer page splits in the
    // indexes, cut such a batch by about a sixth. Pages of 16 KiB cut it further but
    // made a one-row write to a synced table three times as slow (each changed page is
    // written whole). A file that has tables keeps the page size it was made with.
    c.exec(u"PRAGMA page_size = 8192"_s);
    c.exec(u"PRAGMA journal_mode = WAL"_s);
    c.exec(u"PRAGMA synchronous = NORMAL"_s);
    // The checkpointer copies the log beside the writes, so a burst of writes can grow
    // it far past the checkpoint threshold; once the log starts over it is cut back to
    // about that threshold (4 MiB) instead of keeping the burst's size on disk.
    c.exec(u"PRAGMA journal_size_limit = 4194304"_s);
    // A watch reads only the rows a write changed, and whole tables again only after
    // large changes, so between transactions SQLite's default page cache (2 MiB) does:
    // one that kept the tables (some 19 MiB for 50,000 prompts) saved copying their
    // pages from the OS's cache then, and held that memory for as long as the
    // application ran. A write transaction gets 32 MiB, so that a batch of ten thousand
    // rows keeps the pages it changed in memory until COMMIT (a batch of 10,000 synced
    // rows took some 7 % less than with 2 MiB).
    c.setCacheSizes(kRestingCacheKiB, kWritingCacheKiB);

    c.begin();
    try {
        for (const auto& statement : SchemaStatements::clientTables())
            c.execute(statement);
        c.execute(u"INSERT OR IGNORE INTO ps_tx (id, current_tx, next_tx) VALUES (1, NULL, 1)"_s);
        c.execute(resetTransactionId);
        c.execute(u"INSERT OR IGNORE INTO ps_kv (key, value) VALUES ('client_id', ?)"_s,
                  {QUuid::createUuid().toString(QUuid::WithoutBraces)});
        // A stale marker would keep every local write out of the queue.
        c.execute(u"DELETE FROM ps_kv WHERE key = ?"_s, {QString::fromLatin1(SchemaStatements::applyingKey)});
        // Until the server answers in this run, the write clock (the trash's time and
        // the 30-day purge among its users) goes by what it learned in the last one.
        const QueryResult offset = c.select(u"SELECT value FROM ps_kv WHERE key = ?"_s,
                                            {QString::fromLatin1(SchemaStatements::serverOffsetKey)});
        if (!offset.rows.isEmpty() && offset.rows.first().first().canConvert<qint64>())
            WriteClock::instance().assumeServerOffset(offset.rows.first().first().toLongLong());

        for (const auto& table : m_schema.tables) {
            c.execute(SchemaStatements::createTable(table));
            for (const auto& statement : SchemaStatements::createIndexes(table))
                c.execute(statement);
            if (table.localOnly) {
                for (const auto& name : SchemaStatements::uploadTriggerNames(table))
                    c.execute(u"DROP TRIGGER IF EXISTS "_s + name);
                continue;
            }
            // Triggers are rewritten only when their text changed, so an unchanged
            // schema writes nothing.
            for (const auto& trigger : SchemaStatements::uploadTriggers(table)) {
                const QueryResult existing = c.select(
                    u"SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?"_s, {trigger.name});
                if (!existing.rows.isEmpty() && existing.rows.first().first().toString() == trigger.sql)
                    continue;
                c.execute(u"DROP TRIGGER IF EXISTS "_s + trigger.name);
                c.execute(trigger.sql);
            }
        }
        c.commit();
    } catch (...) {
        c.rollback();
        throw;
    }
    c.setBeforeCommit([](SqliteConnection& connection) { connection.execute(resetTransactionId); });
}

QCoro::Task<> SyncDatabase::dispatch(std::function<void(SqliteConnection&)> work, Work kind) {
    if (!m_open)
        throw SqliteError(SQLITE_MISUSE, u"Database %1 is not open"_s.arg(m_path));
    WorkerReply<void> reply;
    postWork(std::move(work), kind, reply.state());
    co_await reply;
}

void SyncDatabase::postWork(std::function<void(SqliteConnection&)> work, Work kind,
                            std::shared_ptr<WorkerReply<void>::State> state) {
    QMetaObject::invokeMethod(
        m_worker,
        [this, state = std::move(state), work = std::move(work), kind] {
            SqliteConnection& c = *m_connection;
            try {
                runWork(c, work, kind);
                state->value = true;
            } catch (...) {
                state->error = std::current_exception();
            }
            QSet<QString> changed = c.takeCommittedChanges();
            QMetaObject::invokeMethod(
                this,
                [this, state, changed = std::move(changed)] {
                    if (!changed.isEmpty())
                        Q_EMIT tablesChanged(changed);
                    state->complete();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void SyncDatabase::runWork(SqliteConnection& c, const std::function<void(SqliteConnection&)>& work,
                           Work kind) {
    if (kind == Work::Read) {
        work(c);
        // A write that ran in autocommit mode (say INSERT … RETURNING) may have left a
        // queue transaction id behind.
        if (!c.inTransaction() && c.hasCommittedChange(u"ps_crud"_s))
            c.execute(resetTransactionId);
        return;
    }
    if (!c.inTransaction()) {
        c.begin();
        try {
            work(c);
            c.commit();
        } catch (...) {
            c.rollback();
            throw;
        }
        return;
    }
    const QString name = u"lw_unit_%1"_s.arg(m_savepointDepth++);
    c.savepoint(name);
    try {
        work(c);
        c.release(name);
        --m_savepointDepth;
    } catch (...) {
        --m_savepointDepth;
        c.rollbackTo(name);
        throw;
    }
}

QCoro::Task<> SyncDatabase::waitWhileTransactionOpen() {
    if (!m_lock.isLocked())
        co_return;
    co_await m_lock.acquire();
    m_lock.release();
}

QCoro::Task<> SyncDatabase::runOnConnection(std::function<void(SqliteConnection&)> work, Work kind) {
    co_await waitWhileTransactionOpen();
    co_await dispatch(std::move(work), kind);
}

} // namespace lw
