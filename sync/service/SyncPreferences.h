// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

#include <optional>

namespace lw {

// The preference keys the sync service reads and writes, given by the application.
class SyncPreferences {
  public:
    static constexpr const char* activeUserIdKey = "active_user_id";
    static constexpr const char* lastSignedInUserIdKey = "last_signed_in_user_id";

    SyncPreferences() = default;
    SyncPreferences(const SyncPreferences&) = delete;
    SyncPreferences& operator=(const SyncPreferences&) = delete;
    virtual ~SyncPreferences() = default;

    // Both store a new id without waiting when none is stored.
    virtual QString getOrCreateDeviceId() = 0;
    virtual QString getOrCreateActiveUserId() = 0;

    [[nodiscard]] virtual std::optional<QString> readString(const QString& key) const = 0;
    virtual QCoro::Task<> writeString(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
    // Several keys at once; a store that writes a file rewrites it once for all of them.
    virtual QCoro::Task<> writeStrings(QList<std::pair<QString, QString>> values) {
        for (auto& [key, value] : values)
            co_await writeString(key, value);
    }
    virtual QCoro::Task<> removeAll(QStringList keys) {
        for (const QString& key : keys)
            co_await remove(key);
    }
};

} // namespace lw
