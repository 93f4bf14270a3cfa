// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/StatePreferences.h"
#include "templates/RememberedInputsStore.h"

#include <QMap>
#include <QVariant>

#include <stdexcept>

namespace lw::test {

// Preferences held in memory; removals can be made to fail.
class MemoryStatePreferences final : public StatePreferences, public RememberedInputsStore {
  public:
    QString getOrCreateDeviceId() override { return deviceId; }
    QString getOrCreateActiveUserId() override { return activeUserId; }

    // A key that holds a value of another type reads as absent, the same as a missing key, so a
    // plain string is not turned into a one-entry list.
    [[nodiscard]] std::optional<QStringList> readStringList(const QString& key) const override {
        const auto it = values.constFind(key);
        if (it == values.cend() || it->typeId() != QMetaType::QStringList)
            return std::nullopt;
        return it->toStringList();
    }
    // QCoro tasks start running at the call, so the value is in the map before the task is
    // awaited.
    QCoro::Task<> writeStringList(QString key, QStringList value) override {
        values.insert(key, value);
        co_return;
    }
    // One object plays both roles, so string lists and single strings share one map and one key
    // space.
    [[nodiscard]] RememberedInputsStore& keyStore() override { return *this; }

    [[nodiscard]] std::optional<QString> readString(const QString& key) const override {
        const auto it = values.constFind(key);
        if (it == values.cend() || it->typeId() != QMetaType::QString)
            return std::nullopt;
        return it->toString();
    }
    QCoro::Task<> writeString(const QString& key, const QString& value) override {
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(const QString& key) override {
        // Checked before the map is touched: a refused removal leaves the entry in place, and the
        // exception reaches the caller when the task is awaited.
        if (failRemovals)
            throw std::runtime_error("preference file is read-only");
        values.remove(key);
        co_return;
    }
    [[nodiscard]] QStringList keys() const override { return values.keys(); }

    QString deviceId = QStringLiteral("device-1");
    QString activeUserId = QStringLiteral("user-a");
    QMap<QString, QVariant> values;
    // Only removals look at this; writes go on working.
    bool failRemovals = false;
};

} // namespace lw::test
