// SPDX-License-Identifier: MIT
#pragma once

#include "sync/service/SyncPreferences.h"

namespace lw {

// Puts the keys of the sync code into the same preference store the application uses, by way of
// the preference service.
class PersistenceService;

// The sync service's preference keys in the application's preference store.
class PersistenceSyncPreferences final : public SyncPreferences {
  public:
    explicit PersistenceSyncPreferences(PersistenceService& persistence) : m_persistence(persistence) {}

    QString getOrCreateDeviceId() override;
    QString getOrCreateActiveUserId() override;
    [[nodiscard]] std::optional<QString> readString(const QString& key) const override;
    // Taken by value, so the texts live in the coroutine's frame while the write waits.
    QCoro::Task<> writeString(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    QCoro::Task<> writeStrings(QList<std::pair<QString, QString>> values) override;
    QCoro::Task<> removeAll(QStringList keys) override;

  private:
    // Not owned: the service must outlive this object and the tasks it started.
    PersistenceService& m_persistence;
};

} // namespace lw
