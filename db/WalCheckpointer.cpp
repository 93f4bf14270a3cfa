// SPDX-License-Identifier: MIT
#include "db/WalCheckpointer.h"

#include <sqlite3.h>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace lw {

WalCheckpointer::WalCheckpointer(QString path, std::function<void(const QString&)> onError)
    : m_path(std::move(path)), m_onError(std::move(onError)), m_thread([this] { run(); }) {}

WalCheckpointer::~WalCheckpointer() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void WalCheckpointer::request() {
    {
        const std::lock_guard lock(m_mutex);
        m_requested = true;
    }
    m_wake.notify_one();
}

void WalCheckpointer::run() {
    pthread_setname_np(pthread_self(), threadName);
    // The copy can wait; the writes someone waits for cannot. On a busy machine (or
    // core) a checkpoint running at the writer's priority takes a share of its time
    // while a large batch is written; at the lowest it runs when the writer and the
    // rest of the machine leave time, and the log grows meanwhile. Linux gives a
    // thread its own nice value.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), backgroundNice);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_requested || m_stopping; });
        if (m_stopping)
            break;
        m_requested = false;
        lock.unlock();
        checkpoint();
        lock.lock();
    }
    lock.unlock();
    sqlite3_close(m_db);
}

void WalCheckpointer::checkpoint() {
    if (!m_db) {
        // The writer has created the file and put it in WAL mode before it asks.
        const int rc = sqlite3_open_v2(m_path.toUtf8().constData(), &m_db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            const QString reason =
                m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_close(m_db);
            m_db = nullptr;
            m_onError(u"Cannot open %1 to checkpoint it: %2"_s.arg(m_path, reason));
            return;
        }
        // Its own checkpoints only when asked.
        sqlite3_wal_autocheckpoint(m_db, 0);
        // A connection finds the database in WAL mode when it first reads it; until then
        // a checkpoint does nothing.
        if (sqlite3_exec(m_db, "SELECT 1 FROM sqlite_schema LIMIT 1", nullptr, nullptr, nullptr) !=
            SQLITE_OK) {
            m_onError(u"Cannot read %1 to checkpoint it: %2"_s.arg(m_path,
                                                                   QString::fromUtf8(sqlite3_errmsg(m_db))));
            sqlite3_close(m_db);
            m_db = nullptr;
            return;
        }
    }
    // Busy: another checkpoint runs, or a connection is resetting the log; the next
    // request tries again.
    const int rc = sqlite3_wal_checkpoint_v2(m_db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
        m_onError(u"Cannot checkpoint %1: %2"_s.arg(m_path, QString::fromUtf8(sqlite3_errmsg(m_db))));
}

} // namespace lw
