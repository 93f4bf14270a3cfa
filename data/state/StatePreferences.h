// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace lw {

class RememberedInputsStore;

// What the state holders need of the preference store. The application implements it
// over its preference service; writes and removals throw from the awaited task.
class StatePreferences {
  public:
    StatePreferences() = default;
    StatePreferences(const StatePreferences&) = delete;
    StatePreferences& operator=(const StatePreferences&) = delete;
    virtual ~StatePreferences() = default;

    // Both store a new id without waiting when none is stored.
    virtual QString getOrCreateDeviceId() = 0;
    virtual QString getOrCreateActiveUserId() = 0;

    [[nodiscard]] virtual std::optional<QStringList> readStringList(const QString& key) const = 0;
    virtual QCoro::Task<> writeStringList(QString key, QStringList value) = 0;

    // The plain key access, through which remembered inputs are listed and removed.
    [[nodiscard]] virtual RememberedInputsStore& keyStore() = 0;
};

} // namespace lw
