// SPDX-License-Identifier: MIT
#include "tools/devbackend/BackendDatabase.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

// Resources of a static library are registered by hand.
static void initDevBackendResources() {
    Q_INIT_RESOURCE(devbackend);
}

namespace lw::devbackend {

namespace {

QString readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PgError(QStringLiteral("58P01"), QStringLiteral("cannot read ") + path, std::nullopt,
                      std::nullopt);
    return QString::fromUtf8(file.readAll());
}

} // namespace

BackendDatabase::BackendDatabase(const QString& conninfo) : m_conn(conninfo) {}

void BackendDatabase::load(const QString& migrationsDirectory) {
    initDevBackendResources();
    m_conn.execScript(readFile(QStringLiteral(":/devbackend/platform.sql")));
    QDir dir(migrationsDirectory);
    const QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        throw PgError(QStringLiteral("58P01"), QStringLiteral("no migrations in ") + migrationsDirectory,
                      std::nullopt, std::nullopt);
    for (const QString& name : files) {
        try {
            m_conn.execScript(readFile(dir.filePath(name)));
        } catch (const PgError& error) {
            throw PgError(error.sqlState, name + QStringLiteral(": ") + error.message, error.details,
                          error.hint);
        }
    }
    // The sync service's change log needs the synced tables, which the migrations made.
    m_conn.exec(QStringLiteral("SELECT devsync.watch_tables()"));
}

void BackendDatabase::beginRequest(const QJsonObject& claims) {
    m_conn.exec(QStringLiteral("BEGIN"));
    try {
        const QString role =
            claims.isEmpty() ? QStringLiteral("anon") : claims.value(QStringLiteral("role")).toString();
        // Only the two request roles; a token naming any other role acts as anon.
        const bool user = role == QLatin1String("authenticated");
        m_conn.exec(user ? QStringLiteral("SET LOCAL ROLE authenticated")
                         : QStringLiteral("SET LOCAL ROLE anon"));
        const QString text = QString::fromUtf8(QJsonDocument(claims).toJson(QJsonDocument::Compact));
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
