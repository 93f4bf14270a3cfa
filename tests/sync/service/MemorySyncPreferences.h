// SPDX-License-Identifier: MIT
#pragma once

#include "sync/service/SyncPreferences.h"

#include <QHash>
#include <QUuid>

namespace lw::test {

// The sync service's preference keys in memory.
class MemorySyncPreferences final : public SyncPreferences {
  public:
    QString getOrCreateDeviceId() override { return getOrCreate(QStringLiteral("device_id")); }
    // An empty stored id counts as none. The device id then becomes the active user id and is
    // stored, so later calls return the same value.
    QString getOrCreateActiveUserId() override {
        const QString active = values.value(QString::fromLatin1(activeUserIdKey));
        if (!active.isEmpty())
            return active;
        // The right side of an assignment is evaluated first, so the device id's own insert cannot
        // invalidate the reference that values[] returns.
        return values[QString::fromLatin1(activeUserIdKey)] = getOrCreateDeviceId();
    }
    // A key stored with an empty string yields that empty string, not nullopt; getOrCreate()
    // treats both cases as missing.
    [[nodiscard]] std::optional<QString> readString(const QString& key) const override {
        return values.contains(key) ? std::optional<QString>(values.value(key)) : std::nullopt;
    }
    QCoro::Task<> writeString(QString key, QString value) override {
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override {
        values.remove(key);
        co_return;
    }

    QHash<QString, QString> values;

  private:
    QString getOrCreate(const QString& key) {
        if (values.value(key).isEmpty())
            values.insert(key, QUuid::createUuid().toString(QUuid::WithoutBraces));
        return values.value(key);
    }
};

} // namespace lw::test
