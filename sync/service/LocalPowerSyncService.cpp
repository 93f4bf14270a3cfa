// SPDX-License-Identifier: MIT
#include "sync/service/LocalPowerSyncService.h"

#include "data/AppSchema.h"
#include "sync/client/SyncDatabase.h"

namespace lw {

// Wraps a sync database that it owns. open finishes opening the database before it builds the
// service, so a failed open yields no service and the unique_ptr frees the database.
LocalPowerSyncService::LocalPowerSyncService(std::unique_ptr<SyncDatabase> database, QObject* parent)
    : PowerSyncService(parent), m_database(std::move(database)) {}

// Defined where SyncDatabase is included, since unique_ptr needs the complete type to delete it.
LocalPowerSyncService::~LocalPowerSyncService() = default;

QCoro::Task<std::unique_ptr<LocalPowerSyncService>> LocalPowerSyncService::open(QString path) {
    auto database = std::make_unique<SyncDatabase>(path, syncSchema(), syncDatabaseOptions());
    co_await database->open();
    co_return std::make_unique<LocalPowerSyncService>(std::move(database));
}

QCoro::Task<> LocalPowerSyncService::disconnectSyncDatabase() { co_await m_database->disconnect(); }

} // namespace lw
