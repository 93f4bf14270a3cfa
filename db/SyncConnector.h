// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace lw {

class SyncDatabase;

// What the client needs to open a stream: the sync service's base address, the token
// it sends and the user the token names.
struct SyncCredentials {
    QString endpoint;
    QString token;
    QString userId;
    std::optional<QDateTime> expiresAt;
};

// The application's side of the connection: credentials and the upload of queued
// changes. Called on the thread that owns the database.
class SyncConnector {
  public:
    SyncConnector() = default;
    SyncConnector(const SyncConnector&) = delete;
    SyncConnector& operator=(const SyncConnector&) = delete;
    virtual ~SyncConnector() = default;

    // None: nobody to sync for; the client does not connect and tries again later.
    virtual QCoro::Task<std::optional<SyncCredentials>> fetchCredentials() = 0;
    // The cached credentials stopped working; the next fetch follows at once.
    virtual void prefetchCredentials() = 0;
    // Uploads the oldest queued transaction (SyncDatabase::nextCrudTransaction) and
    // completes it. A failure leaves it queued; the client tries again later.
    virtual QCoro::Task<> uploadData(SyncDatabase& database) = 0;
};

// Timing of one connection; the defaults are the application's.
struct SyncConnectOptions {
    // Wait before the first reconnect after a failure; doubled after each further
    // failure up to maxRetryDelay, back to the start once a checkpoint completed.
    std::chrono::milliseconds retryDelay{1000};
    std::chrono::milliseconds maxRetryDelay{15000};
    // Local changes are gathered this long before an upload starts.
    std::chrono::milliseconds uploadThrottle{10};
    // A failed upload is tried again after this long.
    std::chrono::milliseconds uploadRetryDelay{5000};
};

} // namespace lw
