// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/StatePreferences.h"
#include "templates/RememberedInputsStore.h"

namespace lw {

class PersistenceService;

// The state holders' view of the application's preference service: the two ids, the
// collapsed prompt ids and the plain key access for remembered inputs.
class PersistenceStatePreferences final : public StatePreferences, public RememberedInputsStore {
  public:
    explicit PersistenceStatePreferences(PersistenceService& persistence) : m_persistence(persistence) {}

    QString getOrCreateDeviceId() override;
    QString getOrCreateActiveUserId() override;
    [[nodiscard]] std::optional<QStringList> readStringList(const QString& key) const override;
    QCoro::Task<> writeStringList(QString key, QStringList value) override;
    [[nodiscard]] RememberedInputsStore& keyStore() override { return *this; }

    [[nodiscard]] std::optional<QString> readString(const QString& key) const override;
    QCoro::Task<> writeString(const QString& key, const QString& value) override;
    QCoro::Task<> remove(const QString& key) override;
    [[nodiscard]] QStringList keys() const override;

  private:
    PersistenceService& m_persistence;
};

} // namespace lw
