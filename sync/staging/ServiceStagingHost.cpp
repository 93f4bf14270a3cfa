// SPDX-License-Identifier: MIT
#include "sync/staging/ServiceStagingHost.h"

#include "db/SyncDatabase.h"
#include "engine/Errors.h"
#include "engine/log/Logger.h"
#include "sync/service/AccountPowerSyncService.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>

namespace lw {

// Gives the account switch its sync operations by handing them to the sync service, which must
// outlive this object because only a reference is held. Apart from uploadPendingWithin, which runs
// its own polling loop, the methods pass the call on and add no state.
bool ServiceStagingHost::isSyncEnabled() const {
    return m_service.isSyncEnabled();
}

SyncStatus ServiceStagingHost::currentStatus() const {
    return m_service.currentStatus();
}

QCoro::Task<> ServiceStagingHost::connectIfPossible(QString) {
    co_await m_service.connectIfPossible();
}

void ServiceStagingHost::setBusy(bool busy) {
    if (busy)
        m_service.beginBusy();
    else
        m_service.endBusy();
}

QCoro::Task<> ServiceStagingHost::clearSyncedCache(QString reason) {
    co_await m_service.clearSyncedCache(reason);
}

QCoro::Task<qint64> ServiceStagingHost::uploadPendingWithin(std::chrono::milliseconds bound) {
    QElapsedTimer clock;
    clock.start();
    qint64 left = 0;
    try {
        if (m_service.isSyncEnabled())
            co_await m_service.connectIfPossible();
        while (true) {
            const UploadQueueStats stats = co_await m_service.syncDatabase().uploadQueueStats();
            left = stats.count;
            // The queue is read before the clock is tested, so even a bound of 0 gets one reading.
            // With sync switched off the loop ends at once instead of using up the bound.
            if (left == 0 || clock.elapsed() >= bound.count() || !m_service.isSyncEnabled())
                co_return left;
            const std::chrono::milliseconds pause(100);
            // The wait can overrun the bound by a pause and a query: with 250 ms the readings fall
            // at about 0, 100, 200 and 300 ms.
            co_await QCoro::sleepFor(pause);
        }
    } catch (const std::exception& error) {
        Logger(QStringLiteral("PowerSyncService"))
            .warning(QStringLiteral("Uploading before sign-out failed"), errorText(error));
    }
    co_return left;
}

bool ServiceStagingHost::pendingLocalImport() const {
    return m_service.pendingLocalImport();
}

void ServiceStagingHost::setPendingLocalImport(bool pending) {
    m_service.setPendingLocalImport(pending);
}

void ServiceStagingHost::setMergedIds(QSet<QString> categoryIds, QSet<QString> promptIds) {
    m_service.setMergedIds(std::move(categoryIds), std::move(promptIds));
}

} // namespace lw
