// SPDX-License-Identifier: MIT
#pragma once

#include "tools/devbackend/PgConnection.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>
#include <type_traits>

namespace lw::devbackend {

// The backend's database: the platform part the hosted service provides (roles, auth
// schema, replication state), then the project's migrations exactly as deployed.
class BackendDatabase {
  public:
    explicit BackendDatabase(const QString& conninfo);

    // Loads the platform part and the *.sql files of the directory in name order, up to
    // the one numbered `lastMigration` when given (0005 for 5). Each migration runs once
    // per database, as a hosted deploy runs them: the database keeps the names it ran
    // (devbackend.applied_migrations). A database that ran a migration this call would
    // not (migrated by a newer version, or beyond lastMigration) is refused with
    // MigratedByNewerVersion before anything runs.
    void load(const QString& migrationsDirectory, std::optional<int> lastMigration = std::nullopt);

    // The leading number of a migration's file name ("0005_upload_transaction.sql": 5).
    [[nodiscard]] static std::optional<int> migrationNumber(const QString& fileName);

    [[nodiscard]] PgConnection& connection() { return m_conn; }

    // Runs body in one transaction as the REST layer does for a request: as the role
    // of the claims ("authenticated", or "anon" without claims) with the claims set for
    // the transaction, so that row-level security and auth.uid() apply. Rolls back and
    // rethrows when body fails.
    template <typename F>
    auto asRequest(const QJsonObject& claims, F&& body) -> std::invoke_result_t<F&, PgConnection&>;

  private:
    void beginRequest(const QJsonObject& claims);

    PgConnection m_conn;
};

template <typename F>
auto BackendDatabase::asRequest(const QJsonObject& claims, F&& body)
    -> std::invoke_result_t<F&, PgConnection&> {
    beginRequest(claims);
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<F&, PgConnection&>>) {
            body(m_conn);
            m_conn.exec(QStringLiteral("COMMIT"));
        } else {
            auto result = body(m_conn);
            m_conn.exec(QStringLiteral("COMMIT"));
            return result;
        }
    } catch (...) {
        m_conn.rollbackQuietly();
        throw;
    }
}

class MigratedByNewerVersion : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace lw::devbackend
