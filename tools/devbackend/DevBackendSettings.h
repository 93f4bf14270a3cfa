// SPDX-License-Identifier: MIT
#pragma once

#include "tools/devbackend/BackendDatabase.h"
#include "tools/devbackend/Jwt.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

namespace lw::devbackend {

struct DevBackendSettings {
    // Signing secret of the access tokens; never built in, given per run or per directory.
    QByteArray jwtSecret;
    // The key clients send as "apikey".
    QString publishableKey;
    // Sign-up returns a session at once; otherwise the address must be confirmed first.
    bool autoConfirm = true;
    int accessTokenSeconds = 3600;
    // Interval of the sync stream's keepalive lines.
    int keepaliveMs = 20000;
};

// What the auth, REST, functions and sync parts of the dev backend share.
struct DevBackendContext {
    DevBackendSettings settings;
    BackendDatabase& db;
    Jwt jwt;
    QString baseUrl; // http://127.0.0.1:<port>, set once listening
    // After a write of the user's rows: replicate them to the sync bucket and wake streams.
    std::function<void(const QString& userId)> rowsChanged;
    // After a write checkpoint was created for the user.
    std::function<void(const QString& userId)> checkpointCreated;

    [[nodiscard]] static qint64 now() { return QDateTime::currentSecsSinceEpoch(); }
};

} // namespace lw::devbackend
