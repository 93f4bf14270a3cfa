// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

struct sqlite3;

namespace lw {

// Copies a database's write-ahead log into the database file on a thread and SQLite
// connection of its own. SQLite's automatic checkpoint does it inside the COMMIT that
// grew the log past its threshold, so the writer, and whoever waits for its answer,
// waits for the copy and its fsyncs too; this one runs beside the writer, which goes
// on appending to the log meanwhile (a passive checkpoint takes no lock a writer
// needs). Durability is that of the commits themselves: they are in the log either
// way, and the log is synced as the copy starts, as with the automatic checkpoint.
class WalCheckpointer {
  public:
    // `onError` receives, on the checkpointer's thread, what failed; it is tried again
    // at the next request.
    WalCheckpointer(QString path, std::function<void(const QString&)> onError);
    // Waits for a checkpoint in progress.
    ~WalCheckpointer();

    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Asks for a checkpoint; requests made while one is pending or running are served
    // by one more. Thread-safe, returns at once.
    void request();

    // The thread's name and its nice value: it runs in the background.
    static constexpr const char* threadName = "lw-checkpoint";
    static constexpr int backgroundNice = 19;

  private:
    void run();
    void checkpoint();

    QString m_path;
    std::function<void(const QString&)> m_onError;
    sqlite3* m_db = nullptr; // the thread's own
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_requested = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace lw
