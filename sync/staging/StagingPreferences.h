// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace lw {

// What staging and the account switch need of the preference store. The application
// implements it over its preference service; writes and removals complete when the
// store holds them and throw from the awaited task when it cannot.
class StagingPreferences {
public:
    StagingPreferences() = default;
    StagingPreferences(const StagingPreferences&) = delete;
    StagingPreferences& operator=(const StagingPreferences&) = delete;
    virtual ~StagingPreferences() = default;

    // The stored device id; a new one is stored (without waiting) when none is.
    virtual QString getOrCreateDeviceId() = 0;
    [[nodiscard]] virtual std::optional<QString> readString(const QString& key) const = 0;
    virtual QCoro::Task<> writeString(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};

} // namespace lw
