// SPDX-License-Identifier: MIT
#pragma once

#include "tools/devbackend/BackendDatabase.h"
#include "tools/devbackend/PostgresCluster.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>
#include <optional>

// Starts a server fixture from a test function; a server that cannot start fails the test
// with its reason.
#define LW_START_FIXTURE(fixture, ...)                                                                       \
    do {                                                                                                     \
        try {                                                                                                \
            (fixture).start(__VA_ARGS__);                                                                    \
        } catch (const std::exception& startError) {                                                         \
            QFAIL(startError.what());                                                                        \
        }                                                                                                    \
    } while (false)

namespace lw::test {

// A throw-away PostgreSQL in a temporary directory, loaded with the backend's SQL;
// stopped and removed when the fixture goes.
struct PostgresFixture {
    QTemporaryDir dir;
    std::unique_ptr<devbackend::PostgresCluster> cluster;
    std::unique_ptr<devbackend::BackendDatabase> db;

    // `lastMigration`: the migrations only up to that number, as an older backend has them.
    void start(std::optional<int> lastMigration = std::nullopt) {
        devbackend::PostgresOptions options;
        options.directory = dir.path();
        options.durable = false;
        cluster = std::make_unique<devbackend::PostgresCluster>(options);
        cluster->start();
        db = std::make_unique<devbackend::BackendDatabase>(cluster->connectionString());
        migrate(lastMigration);
    }

    // Applies the migrations not applied yet, up to `lastMigration` (all without one): the
    // backend's update.
    void migrate(std::optional<int> lastMigration = std::nullopt) {
        db->load(QStringLiteral(LW_BACKEND_MIGRATIONS_DIR), lastMigration);
    }

    void stop() {
        db.reset();
        if (cluster)
            cluster->stop();
        cluster.reset();
    }

    // A user row as the auth service would create it; returns its id.
    QString addUser(const QString& email) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        db->connection().exec(
            QStringLiteral("INSERT INTO auth.users (id, email, email_confirmed_at) VALUES ($1, $2, now())"),
            {id, email});
        return id;
    }

    static QJsonObject claimsOf(const QString& userId) {
        return QJsonObject{{QStringLiteral("sub"), userId},
                           {QStringLiteral("role"), QStringLiteral("authenticated")},
                           {QStringLiteral("aud"), QStringLiteral("authenticated")}};
    }
};

} // namespace lw::test
