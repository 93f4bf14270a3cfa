// SPDX-License-Identifier: MIT
#include "data/state/HolderDataSource.h"

#include "data/PowerSyncService.h"
#include "data/state/StatePreferences.h"

namespace lw {

using namespace Qt::Literals::StringLiterals;

namespace {

// Decides which table side and user id a holder works with, asking the sync service and
// preferences afresh on each call. The side and user in use are remembered separately:
// enterCurrent sets them at the start, pendingSwitch compares them with the current ones without
// changing anything, and enter adopts the switch it returned. Write targets ignore the remembered
// pair.
QString sideName(bool local) {
    return local ? u"local"_s : u"sync"_s;
}

} // namespace

QString DataSourceSwitch::logText(const QString& subject, const QString& reason) const {
    return subject + u" data source changed: "_s + sideName(oldLocal) + u" -> "_s + sideName(newLocal) +
           u", userId="_s + newUserId + u", reason="_s + reason;
}

QString HolderDataSource::currentUserId() {
    return m_syncService.isSyncEnabled() ? m_preferences.getOrCreateActiveUserId()
                                         : m_preferences.getOrCreateDeviceId();
}

WriteTarget HolderDataSource::writeTarget() {
    WriteTarget target;
    target.useLocal = !m_syncService.isSyncEnabled();
    target.deviceId = m_preferences.getOrCreateDeviceId();
    // On the local side the device id doubles as the user id; on the synced side the two differ in
    // role, and deviceId still names the writing device.
    target.userId = target.useLocal ? target.deviceId : m_preferences.getOrCreateActiveUserId();
    return target;
}

void HolderDataSource::enterCurrent() {
    m_usingLocal = !m_syncService.isSyncEnabled();
    m_dataUserId = currentUserId();
}

std::optional<DataSourceSwitch> HolderDataSource::pendingSwitch() {
    DataSourceSwitch change;
    // Before enterCurrent no side is remembered, so the current one stands in and the sides
    // compare equal. The empty m_dataUserId still differs from any id, so a switch is reported.
    change.oldLocal = m_usingLocal.value_or(!m_syncService.isSyncEnabled());
    change.newLocal = !m_syncService.isSyncEnabled();
    change.newUserId = currentUserId();
    // Both parts must match. Going from account A to B with sync on leaves both sides false, yet
    // the changed id alone makes a switch.
    if (m_dataUserId == change.newUserId && change.oldLocal == change.newLocal)
        return std::nullopt;
    return change;
}

void HolderDataSource::enter(const DataSourceSwitch& change) {
    m_usingLocal = change.newLocal;
    m_dataUserId = change.newUserId;
}

QString HolderDataSource::logUserId() {
    return m_dataUserId.value_or(m_preferences.getOrCreateDeviceId());
}

} // namespace lw
