// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

#include <qcoro/qcorotask.h>

namespace lw {

class AppDatabase;
class PersistenceService;
class SettingsAccount;
class StatePreferences;

// The preference keys of the snapshot staged when an account left the device.
[[nodiscard]] QStringList stagingSnapshotKeys();

// Deletes the data of the device user (the signed-out state): its rows of the two
// local-only tables in one transaction, then the staging snapshot, the prompt
// preferences (collapsed prompts, remembered inputs) and the sync client's local copy
// unless sync is on. Failures pass to the caller; the later steps run only after the
// transaction has committed.
class LocalDataDeletion {
  public:
    LocalDataDeletion(AppDatabase& database, PersistenceService& persistence, StatePreferences& preferences,
                      SettingsAccount& account)
        : m_database(database), m_persistence(persistence), m_preferences(preferences), m_account(account) {}
    LocalDataDeletion(const LocalDataDeletion&) = delete;
    LocalDataDeletion& operator=(const LocalDataDeletion&) = delete;

    QCoro::Task<> deleteLocalData();

  private:
    AppDatabase& m_database;
    PersistenceService& m_persistence;
    StatePreferences& m_preferences;
    SettingsAccount& m_account;
};

} // namespace lw
