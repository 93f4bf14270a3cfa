// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

namespace lw {

class SyncDatabase;

// The one sync service of the process: it owns the sync database and decides whether
// the signed-in user's rows are synced. It is declared here, below the state holders
// that read it; sync/service implements it and the application hands that in at
// start-up. The state holders follow it through its two signals, which reach them
// asynchronously (queued), and ask isSyncEnabled at every write to choose the table pair.
class PowerSyncService : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;
    PowerSyncService(const PowerSyncService&) = delete;
    PowerSyncService& operator=(const PowerSyncService&) = delete;
    ~PowerSyncService() override = default;

    // True only when a backend is configured, a user is signed in and sync is allowed.
    // No side effects, never fails.
    [[nodiscard]] virtual bool isSyncEnabled() const = 0;
    // Ids of the local categories / prompts that the last merge into the account wrote,
    // until the sort-order normalisation after it ends; empty otherwise.
    [[nodiscard]] virtual QSet<QString> mergedCategoryIds() const = 0;
    [[nodiscard]] virtual QSet<QString> mergedPromptIds() const = 0;
    // The database the sync client opened on the library file.
    [[nodiscard]] virtual SyncDatabase& syncDatabase() const = 0;
    // Closes the sync client's connection to the sync service; fails with its error.
    virtual QCoro::Task<> disconnectSyncDatabase() = 0;

  Q_SIGNALS:
    // After the initial session was handled, after every sign-in, and at sign-out.
    void signedIn(bool signedIn);
    // Each time isSyncEnabled was re-evaluated and found changed.
    void syncEnabled(bool enabled);
};

} // namespace lw
