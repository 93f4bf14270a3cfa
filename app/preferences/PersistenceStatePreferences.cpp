// SPDX-License-Identifier: MIT
#include "app/preferences/PersistenceStatePreferences.h"

#include "app/preferences/PersistenceService.h"

namespace lw {

QString PersistenceStatePreferences::getOrCreateDeviceId() {
    return m_persistence.getOrCreateDeviceId();
}

QString PersistenceStatePreferences::getOrCreateActiveUserId() {
    return m_persistence.getOrCreateActiveUserId();
}

std::optional<QStringList> PersistenceStatePreferences::readStringList(const QString& key) const {
    return m_persistence.store().getStringList(key);
}

QCoro::Task<> PersistenceStatePreferences::writeStringList(QString key, QStringList value) {
    PreferenceValue stored(std::move(value));
    co_await m_persistence.store().set(std::move(key), std::move(stored));
}

std::optional<QString> PersistenceStatePreferences::readString(const QString& key) const {
    return m_persistence.store().getString(key);
}

QCoro::Task<> PersistenceStatePreferences::writeString(const QString& key, const QString& value) {
    QString storedKey = key;
    PreferenceValue stored(value);
    co_await m_persistence.store().set(std::move(storedKey), std::move(stored));
}

QCoro::Task<> PersistenceStatePreferences::remove(const QString& key) {
    QString storedKey = key;
    co_await m_persistence.store().remove(std::move(storedKey));
}

QStringList PersistenceStatePreferences::keys() const {
    return m_persistence.store().keys();
}

} // namespace lw
