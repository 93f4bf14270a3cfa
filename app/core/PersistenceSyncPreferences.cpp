// SPDX-License-Identifier: MIT
#include "app/core/PersistenceSyncPreferences.h"

#include "app/preferences/PersistenceService.h"

namespace lw {

// Forwards the preference calls of sync: both ids come from the persistence service itself, while
// strings are read, written and removed in its store, so nothing is kept here.
QString PersistenceSyncPreferences::getOrCreateDeviceId() { return m_persistence.getOrCreateDeviceId(); }

QString PersistenceSyncPreferences::getOrCreateActiveUserId() { return m_persistence.getOrCreateActiveUserId(); }

std::optional<QString> PersistenceSyncPreferences::readString(const QString& key) const { return m_persistence.store().getString(key); }

QCoro::Task<> PersistenceSyncPreferences::writeString(QString key, QString value) {
    // The value is moved here and the key below, so neither may be used afterwards.
    PreferenceValue stored(std::move(value));
    co_await m_persistence.store().set(std::move(key), std::move(stored));
}

QCoro::Task<> PersistenceSyncPreferences::remove(QString key) { co_await m_persistence.store().remove(std::move(key)); }

} // namespace lw
