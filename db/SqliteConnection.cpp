// SPDX-License-Identifier: MIT
#include "db/SqliteConnection.h"

#include "db/DatabaseOpenError.h"
#include "db/SchemaStatements.h"
#include "db/SqliteError.h"
#include "db/WriteClock.h"

#include <QStringEncoder>
#include <QVarLengthArray>

#include <chrono>
#include <cstdio>
#include <ctime>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Custom SQL texts would otherwise grow the statement cache without bound.
constexpr qsizetype maxCachedStatements = 256;

// SQLite's own threshold for its automatic checkpoints (SQLITE_DEFAULT_WAL_AUTOCHECKPOINT),
// in pages and, for the checkpointer, in bytes of its default page size.
constexpr int checkpointPages = 1000;
constexpr int checkpointBytes = checkpointPages * 4096;

bool isInternalTable(const char* name) {
    return name == nullptr || qstrncmp(name, "sqlite_", 7) == 0;
}

bool mentions(const QString& sql, QLatin1StringView word) {
    return sql.contains(word, Qt::CaseInsensitive);
}

} // namespace

struct SqliteConnection::Statement {
    sqlite3_stmt* handle = nullptr;
    // Tables the statement deletes from. SQLite's update hook misses deletes done by
    // its truncate optimisation (DELETE without WHERE on a table without triggers).
    QSet<QString> deletes;
    // Tables whose changed rows the update hook may not name: REPLACE deletes the rows
    // it conflicts with without reporting them.
    QSet<QString> replaces;
    // VACUUM may give rows new rowids.
    bool renumbers = false;
    // Deletes rows of a table other than the client's own (see setWriteStamp()).
    bool stampsDeletions = false;
    // The UTF-8 form of the text parameters bound, which SQLite reads in place until
    // the statement is reset (bound as UTF-16, every value would be converted, and
    // allocated, by SQLite itself). Each statement has its own, as a row callback
    // may run other statements while this one is still stepping.
    QByteArray textParams;

    ~Statement() { sqlite3_finalize(handle); }
};

SqliteConnection::SqliteConnection(const QString& path) : m_path(path), m_checkpointPages(checkpointPages) {
    const QByteArray file = path.toUtf8();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(file.constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString reason =
            m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DatabaseOpenError(u"Cannot open database %1: %2"_s.arg(path, reason));
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 5000);
    sqlite3_update_hook(m_db, &SqliteConnection::updateHook, this);
    // Replaces SQLite's automatic checkpoints; see setCheckpointDue().
    sqlite3_wal_hook(m_db, &SqliteConnection::walHook, this);
    sqlite3_set_authorizer(m_db, &SqliteConnection::authorizer, this);
}

SqliteConnection::~SqliteConnection() {
    m_statements.clear();
    sqlite3_finalize(m_stampStatement);
    if (m_db)
        sqlite3_close(m_db);
}

void SqliteConnection::fail(const QString& context, int code) const {
    throw SqliteError(code, u"%1: %2"_s.arg(context, QString::fromUtf8(sqlite3_errmsg(m_db))));
}

void SqliteConnection::exec(const QString& sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(error);
        throw SqliteError(sqlite3_extended_errcode(m_db), message);
    }
}

SqliteConnection::Statement& SqliteConnection::prepare(const QString& sql) {
    if (auto it = m_statements.find(sql); it != m_statements.end())
        return **it;
    if (m_statements.size() >= maxCachedStatements)
        m_statements.clear();
    auto statement = std::make_shared<Statement>();
    const QByteArray text = sql.toUtf8();
    m_preparingDeletes.clear();
    m_preparingWrites.clear();
    const int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &statement->handle, nullptr);
    statement->deletes = std::exchange(m_preparingDeletes, {});
    // Read by the text: a statement only mentioning the word costs its readers a full
    // read, a missed one would cost them wrong rows.
    if (mentions(sql, "replace"_L1))
        statement->replaces = std::exchange(m_preparingWrites, {});
    statement->renumbers = mentions(sql, "vacuum"_L1);
    for (const QString& table : std::as_const(statement->deletes))
        statement->stampsDeletions = statement->stampsDeletions || !table.startsWith(u"ps_"_s);
    if (rc != SQLITE_OK)
        fail(u"Cannot prepare \"%1\""_s.arg(sql), sqlite3_extended_errcode(m_db));
    if (!statement->handle)
        throw SqliteError(SQLITE_MISUSE, u"Empty statement"_s);
    return **m_statements.insert(sql, std::move(statement));
}

void SqliteConnection::bind(Statement& statement, const QVariantList& params) {
    sqlite3_stmt* s = statement.handle;
    if (params.size() != sqlite3_bind_parameter_count(s)) {
        throw SqliteError(SQLITE_RANGE, u"Statement \"%1\" takes %2 parameters, %3 given"_s
                                            .arg(QString::fromUtf8(sqlite3_sql(s)))
                                            .arg(sqlite3_bind_parameter_count(s))
                                            .arg(params.size()));
    }
    // Every text goes into one buffer sized up front (UTF-8 takes at most three bytes
    // per UTF-16 unit), so the pointers bound stay valid until the statement is reset.
    qsizetype textCapacity = 0;
    for (const QVariant& value : params) {
        if (value.typeId() == QMetaType::QString)
            textCapacity += static_cast<const QString*>(value.constData())->size() * 3 + 1;
    }
    statement.textParams.resize(textCapacity);
    char* textEnd = statement.textParams.data();
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& value = params.at(i);
        const int index = i + 1;
        int rc = SQLITE_OK;
        switch (sqlBindKind(value.typeId())) {
        case SqlBindKind::Null:
            rc = sqlite3_bind_null(s, index);
            break;
        case SqlBindKind::Integer:
            rc = sqlite3_bind_int64(s, index, value.toLongLong());
            break;
        case SqlBindKind::UnsignedInteger: {
            bool ok = false;
            const qint64 v = value.toLongLong(&ok);
            if (!ok || value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
                throw SqliteError(SQLITE_RANGE,
                                  u"Parameter %1 is out of the 64-bit integer range"_s.arg(index));
            rc = sqlite3_bind_int64(s, index, v);
            break;
        }
        case SqlBindKind::Real:
            rc = sqlite3_bind_double(s, index, value.toDouble());
            break;
        case SqlBindKind::Text: {
            const QString& text = *static_cast<const QString*>(value.constData());
            char* start = textEnd;
            textEnd = encoder.appendToBuffer(start, text);
            rc = sqlite3_bind_text(s, index, start, int(textEnd - start), SQLITE_STATIC);
            break;
        }
        case SqlBindKind::Blob: {
            const QByteArray blob = value.toByteArray();
            rc = sqlite3_bind_blob64(s, index, blob.constData(), sqlite3_uint64(blob.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        default:
            throw SqliteError(SQLITE_MISMATCH, u"Parameter %1 has the unsupported type %2"_s.arg(index).arg(
                                                   QString::fromUtf8(value.typeName())));
        }
        if (rc != SQLITE_OK)
            fail(u"Cannot bind parameter %1"_s.arg(index), rc);
    }
}

void SqliteConnection::run(Statement& statement, const QVariantList& params,
                           const std::function<void(const SqlCursor&)>* onRow) {
    sqlite3_stmt* s = statement.handle;
    // Leaves the cached statement reset and unbound whatever happens.
    struct Reset {
        sqlite3_stmt* s;
        ~Reset() {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
    } reset{s};
    if (statement.stampsDeletions)
        setWriteStamp(WriteClock::instance().stampText());
    bind(statement, params);
    // The rows of these tables the update hook reported before the statement ran.
    QVarLengthArray<quint64, 4> deletesReported;
    for (const QString& table : statement.deletes)
        deletesReported.append(m_rowChanges.reportCount(table));
    const SqlCursor cursor(s);
    for (;;) {
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            if (onRow)
                (*onRow)(cursor);
            continue;
        }
        if (rc == SQLITE_DONE)
            break;
        fail(u"Statement \"%1\" failed"_s.arg(QString::fromUtf8(sqlite3_sql(s))),
             sqlite3_extended_errcode(m_db));
    }
    if ((!statement.deletes.isEmpty() || !statement.replaces.isEmpty()) && sqlite3_changes64(m_db) > 0) {
        // A delete the hook reported no row of emptied the table without naming them.
        qsizetype i = 0;
        for (const QString& table : statement.deletes) {
            if (m_rowChanges.reportCount(table) == deletesReported.at(i++))
                m_rowChanges.recordUnknown(table);
        }
        for (const QString& table : statement.replaces)
            m_rowChanges.recordUnknown(table);
    }
    if (statement.renumbers)
        m_rowChanges.recordRenumbered();
    if (sqlite3_get_autocommit(m_db)) {
        if (statement.stampsDeletions)
            clearWriteStamp();
        commitPendingChanges();
    }
}

void SqliteConnection::commitPendingChanges() {
    m_committedChanges.unite(m_rowChanges.commit());
}

ExecResult SqliteConnection::execute(const QString& sql, const QVariantList& params) {
    Statement& statement = prepare(sql);
    run(statement, params, nullptr);
    const bool readOnly = sqlite3_stmt_readonly(statement.handle);
    return ExecResult{readOnly ? 0 : sqlite3_changes64(m_db), sqlite3_last_insert_rowid(m_db)};
}

QueryResult SqliteConnection::select(const QString& sql, const QVariantList& params) {
    QueryResult result;
    Statement& statement = prepare(sql);
    const int columns = sqlite3_column_count(statement.handle);
    for (int i = 0; i < columns; ++i)
        result.columns.append(QString::fromUtf8(sqlite3_column_name(statement.handle, i)));
    const std::function<void(const SqlCursor&)> onRow = [&](const SqlCursor& cursor) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(cursor.value(i));
        result.rows.append(std::move(row));
    };
    run(statement, params, &onRow);
    return result;
}

void SqliteConnection::forEachRow(const QString& sql, const QVariantList& params,
                                  const std::function<void(const SqlCursor&)>& onRow) {
    run(prepare(sql), params, &onRow);
}

bool SqliteConnection::inTransaction() const {
    return !sqlite3_get_autocommit(m_db);
}

void SqliteConnection::setCacheSizes(int restingKiB, int writingKiB) {
    m_restingCacheKiB = restingKiB;
    m_writingCacheKiB = writingKiB;
    if (!inTransaction())
        setCacheKiB(m_restingCacheKiB);
}

void SqliteConnection::setCacheKiB(int kib) {
    // A negative size counts KiB instead of pages.
    if (kib > 0)
        exec(u"PRAGMA cache_size = -"_s + QString::number(kib));
}

void SqliteConnection::begin() {
    setCacheKiB(m_writingCacheKiB);
    try {
        execute(u"BEGIN IMMEDIATE"_s);
    } catch (...) {
        setCacheKiB(m_restingCacheKiB);
        throw;
    }
}

void SqliteConnection::commit() {
    if (m_beforeCommit)
        m_beforeCommit(*this);
    clearWriteStamp();
    execute(u"COMMIT"_s);
    setCacheKiB(m_restingCacheKiB);
}

void SqliteConnection::rollback() {
    m_rowChanges.discard();
    m_stampSet = false;
    if (inTransaction())
        execute(u"ROLLBACK"_s);
    setCacheKiB(m_restingCacheKiB);
}

void SqliteConnection::savepoint(const QString& name) {
    exec(u"SAVEPOINT "_s + name);
}

void SqliteConnection::release(const QString& name) {
    exec(u"RELEASE "_s + name);
}

void SqliteConnection::rollbackTo(const QString& name) {
    // The rolled-back statements may have reported tables; reporting them anyway only
    // costs a needless re-run of a watch.
    exec(u"ROLLBACK TO "_s + name + u"; RELEASE "_s + name);
}

QSet<QString> SqliteConnection::takeCommittedChanges() {
    return std::exchange(m_committedChanges, {});
}

int SqliteConnection::userVersion() {
    const QueryResult result = select(u"PRAGMA user_version"_s);
    return result.rows.isEmpty() ? 0 : result.rows.first().first().toInt();
}

void SqliteConnection::setCheckpointDue(std::function<void()> onDue) {
    m_checkpointDue = std::move(onDue);
    const QueryResult result = select(u"PRAGMA page_size"_s);
    const int pageSize = result.rows.isEmpty() ? 0 : result.rows.first().first().toInt();
    m_checkpointPages = pageSize > 0 ? qMax(1, checkpointBytes / pageSize) : checkpointPages;
}

int SqliteConnection::walHook(void* self, sqlite3* db, const char* database, int pages) {
    auto* connection = static_cast<SqliteConnection*>(self);
    if (pages < connection->m_checkpointPages)
        return SQLITE_OK;
    if (connection->m_checkpointDue) {
        connection->m_checkpointDue();
        return SQLITE_OK;
    }
    // As SQLite's own hook: a failed checkpoint does not fail the commit.
    sqlite3_wal_checkpoint(db, database);
    return SQLITE_OK;
}

void SqliteConnection::updateHook(void* self, int, const char* database, const char* table, long long rowid) {
    if (qstrcmp(database, "main") != 0 || isInternalTable(table))
        return;
    static_cast<SqliteConnection*>(self)->m_rowChanges.recordRow(table, rowid);
}

// A statement that deletes rows of a synced table stamps the deletions with the write
// clock's time, taken right before it runs: the upload triggers read it from ps_kv, so
// that deletions and the writes around them keep the order they were made in (an
// import's deletions come before its insertions of the same rows). The stamp is
// cleared before the transaction commits, so a deletion by another program (the
// sqlite3 tool) gets SQLite's own time instead of a stale one.
void SqliteConnection::setWriteStamp(const QString& stamp) {
    if (!m_stampStatement) {
        const QByteArray sql = QByteArrayLiteral("INSERT INTO ps_kv (key, value) VALUES ('") +
                               SchemaStatements::writeStampKey +
                               "', ?) ON CONFLICT (key) DO UPDATE SET value = excluded.value";
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &m_stampStatement, nullptr) != SQLITE_OK)
            fail(u"Cannot prepare the write stamp"_s, sqlite3_extended_errcode(m_db));
    }
    const QByteArray text = stamp.toUtf8();
    sqlite3_bind_text(m_stampStatement, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(m_stampStatement);
    sqlite3_reset(m_stampStatement);
    sqlite3_clear_bindings(m_stampStatement);
    if (rc != SQLITE_DONE)
        fail(u"Cannot set the write stamp"_s, sqlite3_extended_errcode(m_db));
    m_stampSet = true;
}

void SqliteConnection::clearWriteStamp() {
    if (!m_stampSet)
        return;
    m_stampSet = false;
    exec(u"UPDATE ps_kv SET value = NULL WHERE key = '%1'"_s.arg(
        QLatin1StringView(SchemaStatements::writeStampKey)));
}

int SqliteConnection::authorizer(void* self, int action, const char* a, const char*, const char* database,
                                 const char*) {
    if (qstrcmp(database, "main") != 0 || isInternalTable(a))
        return SQLITE_OK;
    auto* connection = static_cast<SqliteConnection*>(self);
    if (action == SQLITE_DELETE)
        connection->m_preparingDeletes.insert(QString::fromUtf8(a));
    else if (action == SQLITE_INSERT || action == SQLITE_UPDATE)
        connection->m_preparingWrites.insert(QString::fromUtf8(a));
    return SQLITE_OK;
}

} // namespace lw
