// SPDX-License-Identifier: MIT
#include "app/core/PersistenceStagingPreferences.h"

#include "app/preferences/PersistenceService.h"

namespace lw {

// Maps the staging preference interface onto the persistence service: the device id comes from the
// service itself, strings go through its store, and nothing is cached here.
QString PersistenceStagingPreferences::getOrCreateDeviceId() { return m_persistence.getOrCreateDeviceId(); }

std::optional<QString> PersistenceStagingPreferences::readString(const QString& key) const {
    return m_persistence.store().getString(key);
}

// Taken by value, so the coroutine's frame owns both strings if the write suspends.
QCoro::Task<> PersistenceStagingPreferences::writeString(QString key, QString value) {
    PreferenceValue stored(std::move(value));
    co_await m_persistence.store().set(std::move(key), std::move(stored));
}

QCoro::Task<> PersistenceStagingPreferences::remove(QString key) { co_await m_persistence.store().remove(std::move(key)); }

} // namespace lw
