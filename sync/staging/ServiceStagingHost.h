// SPDX-License-Identifier: MIT
#pragma once

#include "sync/staging/StagingSyncHost.h"

namespace lw {

class AccountPowerSyncService;

// The account switch's view of the application's sync service.
class ServiceStagingHost final : public StagingSyncHost {
  public:
    explicit ServiceStagingHost(AccountPowerSyncService& service) : m_service(service) {}

    [[nodiscard]] bool isSyncEnabled() const override;
    [[nodiscard]] SyncStatus currentStatus() const override;
    QCoro::Task<> connectIfPossible(QString reason) override;
    void setBusy(bool busy) override;
    QCoro::Task<> clearSyncedCache(QString reason) override;
    // Connects when possible and waits, polling the queue, until it is empty or
    // `bound` has passed.
    QCoro::Task<qint64> uploadPendingWithin(std::chrono::milliseconds bound) override;
    [[nodiscard]] bool pendingLocalImport() const override;
    void setPendingLocalImport(bool pending) override;
    void setMergedIds(QSet<QString> categoryIds, QSet<QString> promptIds) override;

  private:
    AccountPowerSyncService& m_service;
};

} // namespace lw
