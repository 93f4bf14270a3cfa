// SPDX-License-Identifier: MIT
#pragma once

#include "data/PowerSyncService.h"

namespace lw::test {

// A sync service over a database the test opened; the test sets the flags and emits the
// signals itself.
class FakePowerSyncService final : public PowerSyncService {
    Q_OBJECT

  public:
    explicit FakePowerSyncService(SyncDatabase& database) : m_database(database) {}

    [[nodiscard]] bool isSyncEnabled() const override { return enabled; }
    [[nodiscard]] QSet<QString> mergedCategoryIds() const override { return mergedCategories; }
    [[nodiscard]] QSet<QString> mergedPromptIds() const override { return mergedPrompts; }
    [[nodiscard]] SyncDatabase& syncDatabase() const override { return m_database; }
    QCoro::Task<> disconnectSyncDatabase() override {
        ++disconnects;
        co_return;
    }

    // Sets the flag and tells the holders, as the real service does on a change.
    void setSyncEnabled(bool value) {
        enabled = value;
        Q_EMIT syncEnabled(value);
    }

    bool enabled = false;
    QSet<QString> mergedCategories;
    QSet<QString> mergedPrompts;
    int disconnects = 0;

  private:
    SyncDatabase& m_database;
};

} // namespace lw::test
