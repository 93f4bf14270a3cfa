// SPDX-License-Identifier: MIT
#include "tools/devbackend/BackendDatabase.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

// Resources of a static library are registered by hand.
static void initDevBackendResources() {
    // Q_INIT_RESOURCE declares a function at the point of use, so it cannot expand inside a
    // namespace; this wrapper therefore sits at global scope. Without the call the linker may drop
    // the resource data, and ":/devbackend/platform.sql" would not open.
    Q_INIT_RESOURCE(devbackend);
}

namespace lw::devbackend {

namespace {

// A file that cannot be opened is reported as a PgError with PostgreSQL's undefined-file state, so
// in load's migration loop it takes the same rollback and renaming path as failing SQL.
QString readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PgError(QStringLiteral("58P01"), QStringLiteral("cannot read ") + path, std::nullopt,
                      std::nullopt);
    return QString::fromUtf8(file.readAll());
}

} // namespace

BackendDatabase::BackendDatabase(const QString& conninfo) : m_conn(conninfo) {}

std::optional<int> BackendDatabase::migrationNumber(const QString& fileName) {
    // The digits must be followed by an underscore: "0010_x.sql" gives 10 (read as decimal despite
    // the zeros), while "0010.sql" and "notes.sql" give none.
    static const QRegularExpression leadingDigits(QStringLiteral("^([0-9]+)_"));
    const QRegularExpressionMatch match = leadingDigits.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

void BackendDatabase::load(const QString& migrationsDirectory, std::optional<int> lastMigration) {
    initDevBackendResources();
    m_conn.execScript(readFile(QStringLiteral(":/devbackend/platform.sql")));
    QDir dir(migrationsDirectory);
    // The order is by text, not by number, and files.last() below counts as the newest. Numbers
    // therefore need equal padding: "10_b.sql" would sort before "9_a.sql".
    QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    // With a limit, files without a leading number are dropped too; without one they stay in the
    // list and run in name order.
    if (lastMigration) {
        files.removeIf([&](const QString& name) {
            const std::optional<int> number = migrationNumber(name);
            return !number || *number > *lastMigration;
        });
    }
    if (files.isEmpty())
        throw PgError(QStringLiteral("58P01"), QStringLiteral("no migrations in ") + migrationsDirectory,
                      std::nullopt, std::nullopt);
    const PgResult ran =
        m_conn.exec(QStringLiteral("SELECT name FROM devbackend.applied_migrations ORDER BY name"));
    QSet<QString> applied;
    QStringList unknown;
    // The comparison uses the list after the limit was applied, so with a limit of 3 a database
    // that ran 0004 gets that name into unknown and is refused.
    for (size_t i = 0; i < ran.rows.size(); ++i) {
        const QString name = ran.text(static_cast<int>(i), 0);
        applied.insert(name);
        if (!files.contains(name))
            unknown.append(name);
    }
    // Running the older files again would put back what later migrations replaced (the
    // older procedures over newer tables): refuse instead, and say which version it was.
    const int last = migrationNumber(files.last()).value_or(0);
    if (applied.isEmpty()) {
        // Migrated before the database kept the names: its schema tells how far.
        const PgResult made =
            m_conn.exec(QStringLiteral("SELECT to_regprocedure('public.lw_schema_version()') IS NOT NULL, "
                                       "to_regclass('public.row_versions') IS NOT NULL"));
        int version = 0;
        // to_regprocedure and to_regclass give NULL for a missing object instead of failing, so
        // the version function is called only where it exists. A new database has neither object
        // and stays at version 0. One with only row_versions counts as 6: refused if the last file
        // is 0005, accepted if it is 0007, and then the loop runs and records each file.
        if (made.text(0, 0) == QLatin1String("t"))
            version = m_conn.exec(QStringLiteral("SELECT public.lw_schema_version()")).text().toInt();
        else if (made.text(0, 1) == QLatin1String("t"))
            version = 6;
        if (version > last)
            unknown.append(QStringLiteral("schema version %1").arg(version));
    }
    if (!unknown.isEmpty())
        throw MigratedByNewerVersion(
            QStringLiteral(
                "the database was migrated by a newer version of the backend: it has %1, which this "
                "dev backend does not apply (its last migration is %2); start the newer dev backend "
                "on it, or use another directory")
                .arg(unknown.join(QStringLiteral(", ")), files.last())
                .toStdString());
    for (const QString& name : files) {
        if (applied.contains(name))
            continue;
        // A migration and its recorded name commit together. When one fails, the earlier ones stay
        // committed and the next load resumes at the failed file.
        try {
            m_conn.exec(QStringLiteral("BEGIN"));
            m_conn.execScript(readFile(dir.filePath(name)));
            m_conn.exec(QStringLiteral("INSERT INTO devbackend.applied_migrations (name) VALUES ($1)"),
                        {name});
            m_conn.exec(QStringLiteral("COMMIT"));
        } catch (const PgError& error) {
            m_conn.rollbackQuietly();
            throw PgError(error.sqlState, name + QStringLiteral(": ") + error.message, error.details,
                          error.hint);
        } catch (...) {
            m_conn.rollbackQuietly();
            throw;
        }
    }
    // The sync service's change log needs the synced tables, which the migrations made.
    m_conn.exec(QStringLiteral("SELECT devsync.watch_tables()"));
}

// On success the transaction is left open for asRequest to commit or roll back. On failure it must
// be rolled back here, because asRequest makes this call outside its try block.
void BackendDatabase::beginRequest(const QJsonObject& claims) {
    m_conn.exec(QStringLiteral("BEGIN"));
    try {
        const QString role =
            claims.isEmpty() ? QStringLiteral("anon") : claims.value(QStringLiteral("role")).toString();
        // Only the two request roles; a token naming any other role acts as anon.
        const bool user = role == QLatin1String("authenticated");
        // SET takes no bound parameters, hence the two fixed statements. LOCAL, like the true
        // passed to set_config below, ends the setting with the transaction, so nothing carries
        // over to the next request on this shared connection.
        m_conn.exec(user ? QStringLiteral("SET LOCAL ROLE authenticated")
                         : QStringLiteral("SET LOCAL ROLE anon"));
        const QString text = QString::fromUtf8(QJsonDocument(claims).toJson(QJsonDocument::Compact));
        // The JSON keeps the role as the token named it, while request.jwt.claim.role holds the
        // role actually taken. A token with the role "other" has "other" in the first and "anon"
        // in the second.
        m_conn.exec(QStringLiteral("SELECT set_config('request.jwt.claims', $1, true), "
                                   "set_config('request.jwt.claim.sub', $2, true), "
                                   "set_config('request.jwt.claim.role', $3, true)"),
                    {text, claims.value(QStringLiteral("sub")).toString(),
                     user ? QStringLiteral("authenticated") : QStringLiteral("anon")});
    } catch (...) {
        m_conn.rollbackQuietly();
        throw;
    }
}

} // namespace lw::devbackend
