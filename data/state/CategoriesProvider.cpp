// SPDX-License-Identifier: MIT
#include "data/state/CategoriesProvider.h"

#include "data/AppDatabase.h"
#include "data/NowUtc.h"
#include "data/PowerSyncService.h"
#include "data/state/HolderRows.h"
#include "data/state/RowUpdateLog.h"
#include "data/state/SampleCatalog.h"
#include "data/state/SampleLink.h"
#include "data/state/StatePreferences.h"
#include "engine/Errors.h"

#include <QPointer>

namespace lw {

using namespace Qt::Literals::StringLiterals;

namespace {

// Compares element by element in order, so a mere reordering counts as a change.
bool sameCategories(const QList<PromptCategory>& a, const QList<PromptCategory>& b) {
    return a == b;
}

} // namespace

// The source is entered before subscribing because subscribeCategoryRows() takes the user id from
// it. Both signals are queued, so a switch runs from the event loop after the emitting code has
// returned, and a second signal that finds no pending switch does nothing.
CategoriesProvider::CategoriesProvider(StatePreferences& preferences, AppDatabase& database,
                                       PowerSyncService& syncService, const SampleCatalog& catalog,
                                       QObject* parent)
    : QObject(parent), m_preferences(preferences), m_database(database), m_categoryStore(database),
      m_syncService(syncService), m_catalog(catalog) {
    m_source.enterCurrent();
    subscribeCategoryRows();
    connect(
        &m_syncService, &PowerSyncService::signedIn, this,
        [this](bool) { switchCategoryDataSource(u"auth"_s); }, Qt::QueuedConnection);
    connect(
        &m_syncService, &PowerSyncService::syncEnabled, this,
        [this](bool) { switchCategoryDataSource(u"sync enabled"_s); }, Qt::QueuedConnection);
}

// Destroying m_rowSubscription ends the watch, whose callbacks capture this.
CategoriesProvider::~CategoriesProvider() = default;

// Drops the old watch first, so it can deliver nothing more. Without a data user there is nothing
// to read, and the state becomes an empty but loaded list, so nobody waits for rows.
void CategoriesProvider::subscribeCategoryRows() {
    m_rowSubscription.reset();
    if (!m_source.hasDataUser()) {
        setState(CategoriesState{{}, true});
        return;
    }
    if (!m_syncService.isSyncEnabled())
        m_rowSubscription = m_categoryStore.watchLocalCategoryRows(
            *m_source.dataUserId(),
            [this](QList<PromptCategoryLocal> rows) { onLocalCategoryRows(std::move(rows)); },
            [this](std::exception_ptr error) { onCategoryRowsFailed(error); });
    else
        m_rowSubscription = m_categoryStore.watchCategoryRows(
            *m_source.dataUserId(),
            [this](QList<PromptCategoryRow> rows) { onSyncedCategoryRows(std::move(rows)); },
            [this](std::exception_ptr error) { onCategoryRowsFailed(error); });
}

// Leaves loaded false, so the next successful delivery is published even when it has no rows, and
// that replaces the error text.
void CategoriesProvider::onCategoryRowsFailed(std::exception_ptr error) {
    const QString text = exceptionText(error);
    m_log.warning(u"Category rows could not be read"_s, text);
    // No stale list: the pages show the failure instead.
    setState(CategoriesState{{}, false, text});
}

// Order matters here: the new source is entered and the old one's rows, sort orders and creation
// times are dropped before subscribing. The unloaded state is also set first, because
// subscribeCategoryRows() may set a loaded empty one at once, which must be the last word.
void CategoriesProvider::switchCategoryDataSource(const QString& reason) {
    const std::optional<DataSourceSwitch> change = m_source.pendingSwitch();
    if (!change)
        return;
    m_log.info(change->logText(u"Category"_s, reason));
    m_source.enter(*change);
    m_syncedRows.clear();
    m_localRows.clear();
    m_sortOrders.clear();
    m_createdAtById.clear();
    setState(CategoriesState{{}, false});
    subscribeCategoryRows();
}

void CategoriesProvider::onSyncedCategoryRows(QList<PromptCategoryRow> rows) {
    // Keeps the new rows for remapCategoryRows() and hands the former ones on for the log. After a
    // source switch the former list is empty.
    QList<PromptCategoryRow> previous = std::exchange(m_syncedRows, rows);
    m_localRows.clear();
    onCategoryRows(std::move(previous), rows, true);
}

void CategoriesProvider::onLocalCategoryRows(QList<PromptCategoryLocal> rows) {
    QList<PromptCategoryLocal> previous = std::exchange(m_localRows, rows);
    m_syncedRows.clear();
    onCategoryRows(std::move(previous), rows, false);
}

// Turns a delivery into lookup tables and published records. Both tables are replaced before
// publishing, so a stateChanged listener asking for a sort order or creation time gets the values
// of this delivery. They are replaced even if the records turn out equal and nothing is emitted.
template <typename Row>
void CategoriesProvider::onCategoryRows(QList<Row> previous, const QList<Row>& delivered, bool synced) {
    // Only synced rows can include merged categories; with none, the delivered order is kept as it
    // is.
    const QSet<QString> merged = synced ? m_syncService.mergedCategoryIds() : QSet<QString>();
    const QList<Row> ordered = merged.isEmpty() ? delivered : holderrows::mergedFirst(delivered, merged);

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
    m_sortOrders.replaceStored(std::move(stored));
    m_createdAtById = std::move(createdAt);

    RowUpdateLog log;
    log.source = synced ? u"sync"_s : u"local"_s;
    log.userId = m_source.logUserId();
    log.setIds(holderrows::idsOf(previous), holderrows::idsOf(ordered));
    if (synced)
        log.mergeLocalCount = merged.size();
    // Publishing comes before the message is built, since the log records whether the state was
    // really sent out.
    log.dispatched = publishCategories(std::move(records));
    if (const auto message = log.message(u"Category rows update: "_s))
        m_log.info(*message);
}

// Returns whether a new state was set. The loaded check matters for empty lists: after a switch
// the state is {} and not loaded, so a delivery of zero rows equals the list but must still go out
// to mark it loaded.
bool CategoriesProvider::publishCategories(QList<PromptCategory> categories) {
    if (m_state.loaded && sameCategories(categories, m_state.categories))
        return false;
    setState(CategoriesState{std::move(categories), true});
    return true;
}

// Maps the kept rows through the catalog again without a database read; publishCategories() drops
// the result if no record changed.
void CategoriesProvider::remapCategoryRows() {
    QList<PromptCategory> records;
    if (!m_syncService.isSyncEnabled()) {
        // as_const keeps the loop from detaching, and so copying, a list shared with others.
        for (const auto& row : std::as_const(m_localRows))
            records.append(categoryRowToRecord(m_catalog, row));
    } else {
        for (const auto& row : std::as_const(m_syncedRows))
            records.append(categoryRowToRecord(m_catalog, row));
    }
    publishCategories(std::move(records));
}

// Stores the state before emitting, so listeners that call back into the provider see the new one.
// An equal state emits nothing.
void CategoriesProvider::setState(CategoriesState state) {
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged(m_state);
}

double CategoriesProvider::nextCategorySortOrder(bool newOnTop) const {
    return m_sortOrders.next(newOnTop);
}

std::optional<double> CategoriesProvider::knownCategorySortOrder(const QString& id) const {
    return m_sortOrders.known(id);
}

bool CategoriesProvider::hasKnownCategorySortOrder(const QString& id) const {
    return m_sortOrders.hasKnown(id);
}

// An unknown id yields the current time, so repeated calls for it can give different results.
DateTime CategoriesProvider::knownCategoryCreatedAt(const QString& id) const {
    const auto it = m_createdAtById.constFind(id);
    return it != m_createdAtById.cend() ? *it : nowUtc();
}

// The pointer refers into m_state.categories and must not be kept past the next state change,
// which replaces that list. Null when no published category has the id.
const PromptCategory* CategoriesProvider::currentCategory(const QString& id) const {
    for (const PromptCategory& category : m_state.categories) {
        if (category.id == id)
            return &category;
    }
    return nullptr;
}

} // namespace lw
