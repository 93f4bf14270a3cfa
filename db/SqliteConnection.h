// SPDX-License-Identifier: MIT
#pragma once

#include "db/QueryResult.h"
#include "db/RowChangeLog.h"
#include "db/SqlCursor.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace lw {

// How a parameter of the given QMetaType is bound, and so stored: the one rule for the
// statements' binding and for the queue entries written from the same values.
enum class SqlBindKind { Null, Integer, UnsignedInteger, Real, Text, Blob, Unsupported };
[[nodiscard]] constexpr SqlBindKind sqlBindKind(int typeId) {
    switch (typeId) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return SqlBindKind::Null;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return SqlBindKind::Integer;
    // Bound as integers when they fit into 64 signed bits, refused otherwise.
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return SqlBindKind::UnsignedInteger;
    case QMetaType::Double:
    case QMetaType::Float:
        return SqlBindKind::Real;
    case QMetaType::QString:
        return SqlBindKind::Text;
    case QMetaType::QByteArray:
        return SqlBindKind::Blob;
    default:
        return SqlBindKind::Unsupported;
    }
}

// One SQLite connection, used only on the database's worker thread. Prepared
// statements are cached by their SQL text. The connection records which tables (and
// rows) each write touched and hands them over once the enclosing transaction has
// committed.
class SqliteConnection {
  public:
    // Opens (or creates) the file; throws DatabaseOpenError naming the file.
    explicit SqliteConnection(const QString& path);
    ~SqliteConnection();

    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    [[nodiscard]] const QString& path() const { return m_path; }

    // Runs one or more statements without parameters.
    void exec(const QString& sql);
    ExecResult execute(const QString& sql, const QVariantList& params = {});
    QueryResult select(const QString& sql, const QVariantList& params = {});
    // Calls `onRow` for every result row.
    void forEachRow(const QString& sql, const QVariantList& params,
                    const std::function<void(const SqlCursor&)>& onRow);

    [[nodiscard]] bool inTransaction() const;
    // The page cache's limit in KiB: `restingKiB` outside transactions, `writingKiB`
    // from begin() to the end of its transaction. A write transaction that changes more
    // pages than its cache holds writes them to the log before COMMIT, which slows a
    // large batch; between transactions the pages the cache held past the resting limit
    // are freed. 0 leaves the limit alone.
    void setCacheSizes(int restingKiB, int writingKiB);
    // BEGIN IMMEDIATE; COMMIT runs the pre-commit hook first.
    void begin();
    void commit();
    void rollback();
    void savepoint(const QString& name);
    void release(const QString& name);
    void rollbackTo(const QString& name);

    // Runs inside every transaction right before COMMIT (the sync client resets its
    // transaction counter there).
    void setBeforeCommit(std::function<void(SqliteConnection&)> hook) { m_beforeCommit = std::move(hook); }

    // Tables changed by transactions committed since the last call.
    [[nodiscard]] QSet<QString> takeCommittedChanges();
    [[nodiscard]] bool hasCommittedChange(const QString& table) const {
        return m_committedChanges.contains(table);
    }
    // The rows the committed transactions changed, by sequence number.
    [[nodiscard]] const RowChangeLog& rowChanges() const { return m_rowChanges; }

    [[nodiscard]] int userVersion();

    // Called from a COMMIT that grew the write-ahead log past SQLite's usual threshold
    // for a checkpoint (1000 pages of 4 KiB, counted in bytes whatever the file's page
    // size), instead of checkpointing there (see WalCheckpointer). Without it, the
    // connection checkpoints in the COMMIT as SQLite does by default. Set once the
    // file's page size is settled (it has tables).
    void setCheckpointDue(std::function<void()> onDue);

  private:
    struct Statement;
    Statement& prepare(const QString& sql);
    void bind(Statement& statement, const QVariantList& params);
    void run(Statement& statement, const QVariantList& params,
             const std::function<void(const SqlCursor&)>* onRow);
    [[noreturn]] void fail(const QString& context, int code) const;
    void commitPendingChanges();
    void setCacheKiB(int kib);
    void setWriteStamp(const QString& stamp);
    void clearWriteStamp();

    static void updateHook(void* self, int op, const char* database, const char* table, long long rowid);
    static int walHook(void* self, sqlite3* db, const char* database, int pages);
    static int authorizer(void* self, int action, const char* a, const char* b, const char* database,
                          const char* trigger);

    QString m_path;
    sqlite3* m_db = nullptr;
    int m_restingCacheKiB = 0;
    int m_writingCacheKiB = 0;
    QHash<QString, std::shared_ptr<Statement>> m_statements;
    RowChangeLog m_rowChanges;
    QSet<QString> m_committedChanges;
    // Tables a statement being prepared deletes from, inserts into and updates (see
    // authorizer()).
    QSet<QString> m_preparingDeletes;
    QSet<QString> m_preparingWrites;
    std::function<void(SqliteConnection&)> m_beforeCommit;
    std::function<void()> m_checkpointDue;
    int m_checkpointPages;
    sqlite3_stmt* m_stampStatement = nullptr;
    bool m_stampSet = false;
};

} // namespace lw
