// SPDX-License-Identifier: MIT
#pragma once

#include "sync/staging/StagingPreferences.h"

namespace lw {

class PersistenceService;

// Staging's and the account switch's view of the application's preference service.
class PersistenceStagingPreferences final : public StagingPreferences {
public:
    explicit PersistenceStagingPreferences(PersistenceService& persistence) : m_persistence(persistence) {}

    QString getOrCreateDeviceId() override;
    [[nodiscard]] std::optional<QString> readString(const QString& key) const override;
    QCoro::Task<> writeString(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    PersistenceService& m_persistence;
};

} // namespace lw
