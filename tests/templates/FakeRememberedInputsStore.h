// SPDX-License-Identifier: MIT
#pragma once

#include "templates/RememberedInputsStore.h"

#include <QMap>

#include <stdexcept>

namespace lw::test {

// An in-memory preference store that records every write and removal and can be told to fail.
class FakeRememberedInputsStore : public RememberedInputsStore {
  public:
    QMap<QString, QString> values;
    QStringList log; // "write <key>" / "remove <key>"
    bool failWrites = false;

    [[nodiscard]] std::optional<QString> readString(const QString& key) const override {
        const auto it = values.constFind(key);
        return it == values.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }

    QCoro::Task<> writeString(const QString& key, const QString& value) override {
        log.append(QStringLiteral("write ") + key);
        if (failWrites)
            throw std::runtime_error("disk full");
        values.insert(key, value);
        co_return;
    }

    QCoro::Task<> remove(const QString& key) override {
        log.append(QStringLiteral("remove ") + key);
        if (failWrites)
            throw std::runtime_error("disk full");
        values.remove(key);
        co_return;
    }

    [[nodiscard]] QStringList keys() const override { return values.keys(); }
};

} // namespace lw::test
