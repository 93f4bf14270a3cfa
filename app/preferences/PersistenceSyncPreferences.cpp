// SPDX-License-Identifier: MIT
#include "app/preferences/PersistenceSyncPreferences.h"

#include "app/preferences/PersistenceService.h"

namespace lw {

// Hands the sync code's preference calls to the application's preference service: the ids come
// from the service itself, plain keys from the store behind it. Reads answer from memory and see a
// change at once, while the write and remove tasks complete when the file holds it, or throw the
// error of the failed rewrite.
QString PersistenceSyncPreferences::getOrCreateDeviceId() {
    return m_persistence.getOrCreateDeviceId();
}

QString PersistenceSyncPreferences::getOrCreateActiveUserId() {
    return m_persistence.getOrCreateActiveUserId();
}

std::optional<QString> PersistenceSyncPreferences::readString(const QString& key) const {
    return m_persistence.store().getString(key);
}

QCoro::Task<> PersistenceSyncPreferences::writeString(QString key, QString value) {
    PreferenceValue stored(std::move(value));
    co_await m_persistence.store().set(std::move(key), std::move(stored));
}

QCoro::Task<> PersistenceSyncPreferences::remove(QString key) {
    co_await m_persistence.store().remove(std::move(key));
}

// Every change but the last only in memory: the one rewrite the last one waits for
// holds them all (the staging snapshot's keys are megabytes together).
QCoro::Task<> PersistenceSyncPreferences::writeStrings(QList<std::pair<QString, QString>> values) {
    // last() below needs at least one element.
    if (values.isEmpty())
        co_return;
    PreferenceStore& store = m_persistence.store();
    // With three values, i takes 0 and 1, and the third goes through set(). A key listed twice
    // keeps its later value.
    for (qsizetype i = 0; i + 1 < values.size(); ++i)
        store.setNow(values[i].first, PreferenceValue(values[i].second));
    co_await store.set(values.last().first, PreferenceValue(values.last().second));
}

QCoro::Task<> PersistenceSyncPreferences::removeAll(QStringList keys) {
    if (keys.isEmpty())
        co_return;
    PreferenceStore& store = m_persistence.store();
    for (qsizetype i = 0; i + 1 < keys.size(); ++i)
        store.removeNow(keys[i]);
    co_await store.remove(keys.last());
}

} // namespace lw
