// SPDX-License-Identifier: MIT
#pragma once

#include "tests/backend/HttpProbe.h"
#include "tests/backend/PostgresFixture.h"
#include "tools/devbackend/AuthService.h"
#include "tools/devbackend/DevBackend.h"

#include <QJsonArray>

namespace lw::test {

// PostgreSQL plus the dev backend's HTTP side in this process, with a signing secret
// and a publishable key made up for this run.
struct DevBackendFixture : PostgresFixture {
    std::unique_ptr<devbackend::DevBackend> backend;
    HttpProbe http;

    // Starts the database first, since the backend is built over `*db`, and listens before reading
    // `baseUrl()`, since port 0 leaves the choice of a free port to the system. A failure is
    // thrown, so LW_START_FIXTURE can report it as the test's failure.
    void start(int keepaliveMs = 20000, std::optional<int> lastMigration = std::nullopt) {
        PostgresFixture::start(lastMigration);
        devbackend::DevBackendSettings settings;
        settings.jwtSecret = devbackend::randomToken(40).toUtf8();
        settings.publishableKey = QStringLiteral("sb_publishable_") + devbackend::randomToken(31);
        settings.keepaliveMs = keepaliveMs;
        backend = std::make_unique<devbackend::DevBackend>(settings, *db);
        if (!backend->listen(0))
            throw std::runtime_error("dev backend cannot listen");
        http.base = backend->baseUrl();
        http.apikey = settings.publishableKey.toUtf8();
    }

    // The backend was given a reference to `*db`, so it has to go before the base class resets the
    // database. Plain destruction keeps the same order, as a derived struct's members go before
    // its base.
    void stop() {
        backend.reset();
        PostgresFixture::stop();
    }

    struct Account {
        QString id;
        QString email;
        QString accessToken;
        QString refreshToken;
    };

    // Signs up a fresh confirmed account.
    Account signUp(const QString& email, const QString& password = QStringLiteral("secret-pass")) {
        // The status is not checked here: a refused sign-up has no such fields, so the account
        // comes back with an empty id and empty tokens.
        const auto answer =
            http.send("POST", "/auth/v1/signup",
                      QJsonDocument(QJsonObject{{"email", email}, {"password", password}}).toJson());
        const QJsonObject session = answer.json().toObject();
        return {session.value("user").toObject().value("id").toString(), email,
                session.value("access_token").toString(), session.value("refresh_token").toString()};
    }
};

} // namespace lw::test
