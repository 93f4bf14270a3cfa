// SPDX-License-Identifier: MIT
#include "data/AppDatabase.h"

#include "db/DatabaseOpenError.h"
#include "engine/Errors.h"

using namespace Qt::Literals::StringLiterals;

namespace lw {

// Opens the prompt database once and keeps live queries up to date. Opening goes through prepare,
// which runs the migration job on the sync database's connection under a lock. Each table change
// reported by the sync database starts the watches on that table again, and a watch never has two
// queries running at once. Watches are shared pointers, so a query in flight can still see its
// cancelled flag after the map has dropped it.
AppDatabase::AppDatabase(SyncDatabase& database, QObject* parent)
    : QObject(parent), DatabaseSession(database), m_sync(database), m_openLock(this) {
    connect(&m_sync, &SyncDatabase::tablesChanged, this, &AppDatabase::onTablesChanged);
}

AppDatabase::~AppDatabase() {
    for (auto& [id, watch] : m_watches)
        watch->cancelled = true;
}

QStringList AppDatabase::allTablesCreateStatements() {
    return {PromptCategoriesTable::createStatement(), PromptEntriesTable::createStatement(),
            PromptCategoriesLocalTable::createStatement(), PromptEntriesLocalTable::createStatement()};
}

QCoro::Task<> AppDatabase::prepare() {
    if (m_open)
        co_return;
    co_await m_openLock.acquire();
    AsyncLockGuard guard(m_openLock);
    // Checked again because another caller may have finished the migration while this one waited
    // for the lock.
    if (m_open)
        co_return;
    co_await migrate();
    // Set only once the migration has succeeded; if it throws, the next statement tries again.
    m_open = true;
}

namespace {

// Made outside the coroutine; see SqlExecutor.h.
std::function<void(SqliteConnection&)> migrationJob(const QString& path) {
    return [path](SqliteConnection& c) {
        const int version = c.userVersion();
        if (version == AppDatabase::schemaVersion)
            return;
        // No upgrade steps exist, so a file of any other version is left alone.
        if (version != 0) {
            throw DatabaseOpenError(
                u"Cannot open database %1: its schema version %2 is not supported (supported: 0, %3); the file was left unchanged"_s
                    .arg(path)
                    .arg(version)
                    .arg(AppDatabase::schemaVersion));
        }
        for (const auto& statement : AppDatabase::allTablesCreateStatements())
            c.execute(statement);
        // Recorded after the create statements, so a file carrying the current version has been
        // through all of them.
        c.execute(u"PRAGMA user_version = %1"_s.arg(AppDatabase::schemaVersion));
    };
}

} // namespace

QCoro::Task<> AppDatabase::migrate() {
    co_await m_sync.runOnConnection(migrationJob(m_sync.path()), SqlExecutor::Work::Write);
}

void AppDatabase::onTablesChanged(const QSet<QString>& tables) {
    for (auto& [id, watch] : m_watches) {
        if (tables.contains(watch->table))
            startWatch(watch);
    }
}

void AppDatabase::startWatch(const std::shared_ptr<Watch>& watch) {
    if (watch->running) {
        // Changes during a run are merged: three of them set the same flag and lead to one more
        // query, not three.
        watch->dirty = true;
        return;
    }
    runWatch(watch);
}

QCoro::Task<> AppDatabase::runWatch(std::shared_ptr<Watch> watch) {
    watch->running = true;
    do {
        // Cleared before the query, not after it, so that a change arriving while the rows are
        // read sets it again and the loop goes round once more.
        watch->dirty = false;
        try {
            co_await watch->query();
        } catch (...) {
            // Nobody is listening any more, so the error is neither delivered nor logged.
            if (watch->cancelled)
                break;
            if (watch->onError) {
                // A throwing handler is caught and logged here; otherwise it would leave the loop
                // with running still set, and later changes would never start this watch again.
                try {
                    watch->onError(std::current_exception());
                } catch (...) {
                    m_log.warning(u"Watch error handler failed"_s, currentErrorText());
                }
            } else {
                m_log.warning(u"Watch query failed: "_s + watch->table, currentErrorText());
            }
        }
    } while (watch->dirty && !watch->cancelled);
    watch->running = false;
}

void AppDatabase::removeWatch(quint64 id) {
    auto it = m_watches.find(id);
    if (it == m_watches.end())
        return;
    // The flag has to be set as well as the entry erased, because a running query holds its own
    // share of the watch.
    it->second->cancelled = true;
    m_watches.erase(it);
}

void WatchSubscription::cancel() {
    if (m_database)
        m_database->removeWatch(m_id);
    // Makes a second cancel do nothing.
    m_database.clear();
}

} // namespace lw
