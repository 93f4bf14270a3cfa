// SPDX-License-Identifier: MIT
#pragma once

#include "sync/service/PowerSyncService.h"

#include <memory>

namespace lw {

// The sync service of an application without a configured backend: it owns the sync
// database on the library file, nobody can sign in, so sync is never enabled and
// neither signal is ever emitted.
class LocalPowerSyncService final : public PowerSyncService {
    Q_OBJECT

public:
    explicit LocalPowerSyncService(std::unique_ptr<SyncDatabase> database, QObject* parent = nullptr);
    ~LocalPowerSyncService() override;

    // Opens the sync database on `path` with the library schema and waits until the four
    // tables exist. Throws what the open throws.
    static QCoro::Task<std::unique_ptr<LocalPowerSyncService>> open(QString path);

    [[nodiscard]] bool isSyncEnabled() const override { return false; }
    [[nodiscard]] QSet<QString> mergedCategoryIds() const override { return {}; }
    [[nodiscard]] QSet<QString> mergedPromptIds() const override { return {}; }
    [[nodiscard]] SyncDatabase& syncDatabase() const override { return *m_database; }
    QCoro::Task<> disconnectSyncDatabase() override;

private:
    std::unique_ptr<SyncDatabase> m_database;
};

} // namespace lw
