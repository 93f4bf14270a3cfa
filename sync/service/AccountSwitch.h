// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace lw {

class AccountPowerSyncService;

// What becomes of the data on the device when accounts change: the copy of a leaving
// account's rows into the local-only tables, the upload queue of the previous account,
// and the decision, when sync is to start for the signed-in account, whether it may.
class AccountSwitch {
  public:
    AccountSwitch() = default;
    AccountSwitch(const AccountSwitch&) = delete;
    AccountSwitch& operator=(const AccountSwitch&) = delete;
    virtual ~AccountSwitch() = default;

    virtual QCoro::Task<> snapshotToLocalStaging(QString userId) = 0;
    virtual QCoro::Task<> clearPendingUploads(QString previousUserId, QString userId) = 0;
    // True: sync may start for the signed-in account.
    virtual QCoro::Task<bool> enableSyncForUser() = 0;
    // Runs before a sign-out the user asked for: a bounded attempt to upload what is
    // queued. Yields how many changes are still queued (they stay on the device); never
    // fails.
    virtual QCoro::Task<qint64> beforeSignOut() { co_return 0; }
};

// The switch without staging: nothing is copied for a leaving account; the previous
// account's queued changes are dropped; sync starts for every account, which becomes
// the active and the last signed-in user.
class DirectAccountSwitch final : public AccountSwitch {
  public:
    explicit DirectAccountSwitch(AccountPowerSyncService& service) : m_service(service) {}

    QCoro::Task<> snapshotToLocalStaging(QString userId) override;
    QCoro::Task<> clearPendingUploads(QString previousUserId, QString userId) override;
    QCoro::Task<bool> enableSyncForUser() override;

  private:
    AccountPowerSyncService& m_service;
};

} // namespace lw
