// SPDX-License-Identifier: MIT
#include "data/state/CategoriesProvider.h"

#include "data/AppDatabase.h"
#include "data/state/RowUpdateLog.h"
#include "data/state/SampleCatalog.h"
#include "data/state/SampleLink.h"
#include "data/state/SortOrderRules.h"
#include "data/state/StatePreferences.h"
#include "engine/Errors.h"
#include "sync/service/PowerSyncService.h"

#include <QPointer>

#include <algorithm>

namespace lw {

using namespace Qt::Literals::StringLiterals;

namespace {

QString sideName(bool local) { return local ? u"local"_s : u"sync"_s; }

template<typename Row>
QStringList idsOf(const QList<Row>& rows) {
    QStringList ids;
    ids.reserve(rows.size());
    for (const Row& row : rows)
        ids.append(row.id);
    return ids;
}

// Merged rows first, then sort_order, created_at and id.
template<typename Row>
QList<Row> mergedFirst(QList<Row> rows, const QSet<QString>& merged) {
    std::stable_sort(rows.begin(), rows.end(), [&merged](const Row& a, const Row& b) {
        const bool am = merged.contains(a.id);
        const bool bm = merged.contains(b.id);
        if (am != bm)
            return am;
        if (a.sortOrder != b.sortOrder)
            return a.sortOrder < b.sortOrder;
        if (a.createdAt.instant() != b.createdAt.instant())
            return a.createdAt.instant() < b.createdAt.instant();
        return a.id < b.id;
    });
    return rows;
}

bool sameCategories(const QList<PromptCategory>& a, const QList<PromptCategory>& b) { return a == b; }

} // namespace

CategoriesProvider::CategoriesProvider(StatePreferences& preferences, AppDatabase& database, PowerSyncService& syncService,
                                       const SampleCatalog& catalog, QObject* parent)
    : QObject(parent), m_preferences(preferences), m_database(database), m_categoryStore(database), m_syncService(syncService),
      m_catalog(catalog) {
    m_usingLocal = !m_syncService.isSyncEnabled();
    m_dataUserId = categoriesDataUserId();
    subscribeCategoryRows();
    connect(&m_syncService, &PowerSyncService::signedIn, this, [this](bool) { switchCategoryDataSource(u"auth"_s); },
            Qt::QueuedConnection);
    connect(&m_syncService, &PowerSyncService::syncEnabled, this, [this](bool) { switchCategoryDataSource(u"sync enabled"_s); },
            Qt::QueuedConnection);
}

CategoriesProvider::~CategoriesProvider() = default;

QString CategoriesProvider::categoriesDataUserId() {
    return m_syncService.isSyncEnabled() ? m_preferences.getOrCreateActiveUserId() : m_preferences.getOrCreateDeviceId();
}

WriteTarget CategoriesProvider::writeTarget() {
    WriteTarget target;
    target.useLocal = !m_syncService.isSyncEnabled();
    target.deviceId = m_preferences.getOrCreateDeviceId();
    target.userId = target.useLocal ? target.deviceId : m_preferences.getOrCreateActiveUserId();
    return target;
}

void CategoriesProvider::subscribeCategoryRows() {
    m_rowSubscription.reset();
    if (!m_dataUserId || m_dataUserId->isEmpty()) {
        setState(CategoriesState{{}, true});
        return;
    }
    if (!m_syncService.isSyncEnabled())
        m_rowSubscription = m_categoryStore.watchLocalCategoryRows(*m_dataUserId, [this](QList<PromptCategoryLocal> rows) {
            onLocalCategoryRows(std::move(rows));
        });
    else
        m_rowSubscription = m_categoryStore.watchCategoryRows(*m_dataUserId, [this](QList<PromptCategoryRow> rows) {
            onSyncedCategoryRows(std::move(rows));
        });
}

void CategoriesProvider::switchCategoryDataSource(const QString& reason) {
    const bool oldLocal = m_usingLocal.value_or(!m_syncService.isSyncEnabled());
    const bool newLocal = !m_syncService.isSyncEnabled();
    const QString newUserId = categoriesDataUserId();
    if (m_dataUserId == newUserId && oldLocal == newLocal)
        return;
    m_log.info(u"Category data source changed: "_s + sideName(oldLocal) + u" -> "_s + sideName(newLocal) + u", userId="_s + newUserId +
               u", reason="_s + reason);
    m_usingLocal = newLocal;
    m_dataUserId = newUserId;
    m_syncedRows.clear();
    m_localRows.clear();
    m_storedSortOrders.clear();
    m_createdAtById.clear();
    m_pendingSortOrders.clear();
    setState(CategoriesState{{}, false});
    subscribeCategoryRows();
}

void CategoriesProvider::onSyncedCategoryRows(QList<PromptCategoryRow> rows) {
    QList<PromptCategoryRow> previous = std::exchange(m_syncedRows, rows);
    m_localRows.clear();
    onCategoryRows(std::move(previous), rows, true);
}

void CategoriesProvider::onLocalCategoryRows(QList<PromptCategoryLocal> rows) {
    QList<PromptCategoryLocal> previous = std::exchange(m_localRows, rows);
    m_syncedRows.clear();
    onCategoryRows(std::move(previous), rows, false);
}

template<typename Row>
void CategoriesProvider::onCategoryRows(QList<Row> previous, const QList<Row>& delivered, bool synced) {
    const QSet<QString> merged = synced ? m_syncService.mergedCategoryIds() : QSet<QString>();
    const QList<Row> ordered = merged.isEmpty() ? delivered : mergedFirst(delivered, merged);

    QHash<QString, double> stored;
    QHash<QString, DateTime> createdAt;
    QList<PromptCategory> records;
    stored.reserve(ordered.size());
    createdAt.reserve(ordered.size());
    records.reserve(ordered.size());
    for (const Row& row : ordered) {
        stored.insert(row.id, row.sortOrder);
        createdAt.insert(row.id, row.createdAt);
        records.append(categoryRowToRecord(m_catalog, row));
    }
    m_storedSortOrders = std::move(stored);
    for (auto it = m_pendingSortOrders.begin(); it != m_pendingSortOrders.end();) {
        if (m_storedSortOrders.contains(it.key()))
            it = m_pendingSortOrders.erase(it);
        else
            ++it;
    }
    m_createdAtById = std::move(createdAt);

    RowUpdateLog log;
    log.source = synced ? u"sync"_s : u"local"_s;
    log.userId = m_dataUserId.value_or(m_preferences.getOrCreateDeviceId());
    log.previousIds = idsOf(previous);
    log.nextIds = idsOf(ordered);
    if (synced)
        log.mergeLocalCount = merged.size();
    log.dispatched = publishCategories(std::move(records));
    if (const auto message = log.message(u"Category rows update: "_s))
        m_log.info(*message);
}

bool CategoriesProvider::publishCategories(QList<PromptCategory> categories) {
    if (m_state.loaded && sameCategories(categories, m_state.categories))
        return false;
    setState(CategoriesState{std::move(categories), true});
    return true;
}

void CategoriesProvider::remapCategoryRows() {
    QList<PromptCategory> records;
    if (!m_syncService.isSyncEnabled()) {
        for (const auto& row : std::as_const(m_localRows))
            records.append(categoryRowToRecord(m_catalog, row));
    } else {
        for (const auto& row : std::as_const(m_syncedRows))
            records.append(categoryRowToRecord(m_catalog, row));
    }
    publishCategories(std::move(records));
}

void CategoriesProvider::setState(CategoriesState state) {
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged(m_state);
}

double CategoriesProvider::nextCategorySortOrder(bool newOnTop) const {
    return sortorder::next(m_storedSortOrders, m_pendingSortOrders, newOnTop);
}

std::optional<double> CategoriesProvider::knownCategorySortOrder(const QString& id) const {
    if (const auto it = m_pendingSortOrders.constFind(id); it != m_pendingSortOrders.cend())
        return *it;
    if (const auto it = m_storedSortOrders.constFind(id); it != m_storedSortOrders.cend())
        return *it;
    return std::nullopt;
}

bool CategoriesProvider::hasKnownCategorySortOrder(const QString& id) const {
    return m_pendingSortOrders.contains(id) || m_storedSortOrders.contains(id);
}

DateTime CategoriesProvider::knownCategoryCreatedAt(const QString& id) const {
    const auto it = m_createdAtById.constFind(id);
    return it != m_createdAtById.cend() ? *it : nowUtc();
}

const PromptCategory* CategoriesProvider::currentCategory(const QString& id) const {
    for (const PromptCategory& category : m_state.categories) {
        if (category.id == id)
            return &category;
    }
    return nullptr;
}

void CategoriesProvider::restorePending(const QString& id, const std::optional<double>& previous) {
    if (previous)
        m_pendingSortOrders.insert(id, *previous);
    else
        m_pendingSortOrders.remove(id);
}

} // namespace lw
