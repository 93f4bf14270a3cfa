// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/WriteTarget.h"

#include <QString>

#include <optional>

namespace lw {

class PowerSyncService;
class StatePreferences;

// A change of the table pair or user a holder reads, seen from the values in use.
struct DataSourceSwitch {
    bool oldLocal = true;
    bool newLocal = true;
    QString newUserId;

    // "<subject> data source changed: local -> sync, userId=…, reason=…".
    [[nodiscard]] QString logText(const QString& subject, const QString& reason) const;
};

// Which rows a holder shows, shared by CategoriesProvider and PromptsProvider: the
// synced table under the active user id while sync is enabled, else the local-only
// table under the device id. Writes ask for their target afresh each time, so a write
// never pairs one account's tables with another account's id during a switch.
class HolderDataSource {
  public:
    HolderDataSource(PowerSyncService& syncService, StatePreferences& preferences)
        : m_syncService(syncService), m_preferences(preferences) {}

    // The user id rows are read under now.
    [[nodiscard]] QString currentUserId();
    [[nodiscard]] WriteTarget writeTarget();

    // Takes the current side and user as the ones in use (the holder's start).
    void enterCurrent();
    // The switch to make, none when the side and user in use are still the current ones.
    [[nodiscard]] std::optional<DataSourceSwitch> pendingSwitch();
    void enter(const DataSourceSwitch& change);

    [[nodiscard]] const std::optional<QString>& dataUserId() const { return m_dataUserId; }
    [[nodiscard]] bool hasDataUser() const { return m_dataUserId && !m_dataUserId->isEmpty(); }
    // The user a row-update log line names: the one in use, else the device id.
    [[nodiscard]] QString logUserId();

  private:
    PowerSyncService& m_syncService;
    StatePreferences& m_preferences;
    std::optional<QString> m_dataUserId;
    std::optional<bool> m_usingLocal;
};

} // namespace lw
