// SPDX-License-Identifier: MIT
#include "data/state/PromptsProvider.h"

#include "data/AppDatabase.h"
#include "data/PowerSyncService.h"
#include "data/state/HolderRows.h"
#include "data/state/PromptUiPreferences.h"
#include "data/state/RowUpdateLog.h"
#include "data/state/SampleCatalog.h"
#include "data/state/SampleLink.h"
#include "data/state/StatePreferences.h"
#include "engine/DetachedTask.h"
#include "engine/Errors.h"

#include <QPointer>
#include <QTimer>

namespace lw {

using namespace Qt::Literals::StringLiterals;

namespace {

QSet<QString> toSet(const QStringList& ids) {
    return QSet<QString>(ids.begin(), ids.end());
}

} // namespace

PromptsProvider::PromptsProvider(StatePreferences& preferences, AppDatabase& database,
                                 PowerSyncService& syncService, const SampleCatalog& catalog, QObject* parent)
    : QObject(parent), m_preferences(preferences), m_database(database), m_promptStore(database),
      m_categoryStore(database), m_syncService(syncService), m_catalog(catalog) {
    // A timer, not a posted call: posted calls run before the timers that were due
    // already, among them the one of the window's next frame.
    m_publishTimer.setSingleShot(true);
    m_publishTimer.setInterval(0);
    connect(&m_publishTimer, &QTimer::timeout, this, &PromptsProvider::publishPendingRows);
    m_source.enterCurrent();
    if (m_syncService.isSyncEnabled())
        m_lastSyncedUserId = m_source.dataUserId();
    m_collapsedIds = promptui::readCollapsedPromptIds(m_preferences);
    m_state = PromptsState{{}, false, toSet(m_collapsedIds)};
    subscribePromptRows();
    connect(
        &m_syncService, &PowerSyncService::signedIn, this,
        [this](bool) {
            runDetached(switchPromptDataSource(u"auth"_s), m_log, u"Failed to switch prompt data source"_s);
        },
        Qt::QueuedConnection);
    connect(
        &m_syncService, &PowerSyncService::syncEnabled, this,
        [this](bool) {
            runDetached(switchPromptDataSource(u"sync enabled"_s), m_log,
                        u"Failed to switch prompt data source"_s);
        },
        Qt::QueuedConnection);
}

PromptsProvider::~PromptsProvider() = default;

void PromptsProvider::subscribePromptRows() {
    m_rowSubscription.reset();
    m_pendingRows.reset();
    if (!m_source.hasDataUser()) {
        m_collapsedIds.clear();
        setState(PromptsState{{}, true, {}});
        return;
    }
    auto onError = [this](std::exception_ptr error) { onPromptRowsFailed(error); };
    if (!m_syncService.isSyncEnabled())
        m_rowSubscription = m_promptStore.watchLocalPromptRows(
            *m_source.dataUserId(),
            [this](QList<PromptEntryLocal> rows) { onLocalPromptRows(std::move(rows)); }, onError);
    else
        m_rowSubscription = m_promptStore.watchPromptRows(
            *m_source.dataUserId(),
            [this](QList<PromptEntryRow> rows) { onSyncedPromptRows(std::move(rows)); }, onError);
}

void PromptsProvider::onPromptRowsFailed(std::exception_ptr error) {
    const QString text = exceptionText(error);
    m_log.warning(u"Prompt rows could not be read"_s, text);
    m_pendingRows.reset();
    // No stale list: the pages show the failure instead.
    setState(PromptsState{{}, false, toSet(m_collapsedIds), text});
}

QCoro::Task<> PromptsProvider::switchPromptDataSource(QString reason) {
    QPointer<PromptsProvider> self(this);
    const std::optional<DataSourceSwitch> pending = m_source.pendingSwitch();
    if (!pending)
        co_return;
    const DataSourceSwitch change = *pending;
    const bool newLocal = change.newLocal;
    const QString& newUserId = change.newUserId;

    QStringList collapsed;
    if (newLocal) {
        collapsed = promptui::readCollapsedPromptIds(m_preferences);
    } else {
        const bool accountChanged =
            m_lastSyncedUserId && !m_lastSyncedUserId->isEmpty() && *m_lastSyncedUserId != newUserId;
        m_lastSyncedUserId = newUserId;
        if (accountChanged) {
            // Best effort: the other account's prompts are shown whether or not the old
            // account's collapsed flags and inputs could be removed.
            try {
                co_await promptui::clearPromptUiPreferences(m_preferences);
            } catch (...) {
                if (self)
                    m_log.warning(u"Failed to clear prompt UI preferences"_s, currentErrorText());
            }
            if (!self)
                co_return;
        } else {
            collapsed = promptui::readCollapsedPromptIds(m_preferences);
        }
    }
    m_collapsedIds = collapsed;
    m_syncedRows.clear();
    m_localRows.clear();
    m_rowRecords.clear();
    m_sortOrders.clear();
    m_pendingRows.reset();
    m_log.info(change.logText(u"Prompt"_s, reason));
    m_source.enter(change);
    setState(PromptsState{{}, false, toSet(m_collapsedIds)});
    subscribePromptRows();
}

void PromptsProvider::onSyncedPromptRows(QList<PromptEntryRow> rows) {
    m_localRows.clear();
    onPromptRows(m_syncedRows, std::move(rows), true);
}

void PromptsProvider::onLocalPromptRows(QList<PromptEntryLocal> rows) {
    m_syncedRows.clear();
    onPromptRows(m_localRows, std::move(rows), false);
}

// A write changes a few rows of a list that may hold 50,000, and the reads hand back the
// unchanged rows with the strings they had: a row equal to the previous row of its id
// keeps the previous record, so the lists published share their records and the pages
// that compare them against what they have find the unchanged ones at once.
template <typename Row>
void PromptsProvider::onPromptRows(QList<Row>& kept, QList<Row> delivered, bool synced) {
    const QSet<QString> merged = synced ? m_syncService.mergedPromptIds() : QSet<QString>();
    if (!merged.isEmpty())
        delivered = holderrows::mergedFirst(std::move(delivered), merged);
    const QList<Row> previous = std::exchange(kept, delivered);
    const QList<Row>& ordered = kept;
    const QList<PromptEntry> previousRecords = std::exchange(m_rowRecords, {});
    const bool reusable = previousRecords.size() == previous.size();
    const holderrows::RowMatch match = holderrows::matchRows(previous, ordered);

    // Sort orders too go in as changes, unless there is no list to change (or the last
    // list's orders were never read).
    const bool wholeOrders = previous.isEmpty() || m_sortOrders.storedLater();
    QList<std::pair<QString, double>> changedOrders;
    const QSet<QString>& entered = m_sortOrders.entered();
    QList<PromptEntry> records;
    records.reserve(ordered.size());
    QStringList added;
    // Every record the previous one at the same place: the previous list is published as it was.
    bool unchanged = reusable && ordered.size() == previous.size();
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        const Row& row = ordered[i];
        const qsizetype at = match.previousAt[size_t(i)];
        if (!wholeOrders && (at < 0 || previous[at].sortOrder != row.sortOrder || entered.contains(row.id)))
            changedOrders.append({row.id, row.sortOrder});
        if (at < 0)
            added.append(row.id);
        if (reusable && at >= 0 && previous[at] == row) {
            records.append(previousRecords[at]);
            unchanged = unchanged && at == i;
        } else {
            records.append(promptRowToRecord(m_catalog, row));
            unchanged = false;
        }
    }
    if (unchanged)
        records = previousRecords;
    QStringList gone;
    gone.reserve(qsizetype(match.gone.size()));
    for (const qsizetype at : match.gone)
        gone.append(previous[at].id);
    if (wholeOrders)
        m_sortOrders.replaceStoredLater([rows = ordered] {
            QHash<QString, double> stored;
            stored.reserve(rows.size());
            for (const Row& row : rows)
                stored.insert(row.id, row.sortOrder);
            return stored;
        });
    else
        m_sortOrders.updateStored(changedOrders, gone);
    if (!m_collapsedIds.isEmpty())
        pruneCollapsedPromptIds(holderrows::presentIds(ordered, toSet(m_collapsedIds), false));
    // Only prompts that have remembered inputs are looked for among the live rows.
    if (const QSet<QString> remembered = promptui::rememberedInputIds(m_preferences); !remembered.isEmpty())
        runDetached(
            promptui::pruneRememberedInputs(m_preferences, holderrows::presentIds(ordered, remembered, true)),
            m_log, u"Failed to prune remembered inputs"_s);

    RowUpdateLog log;
    log.source = synced ? u"sync"_s : u"local"_s;
    log.userId = m_source.logUserId();
    log.previousCount = previous.size();
    log.nextCount = ordered.size();
    log.added = std::move(added);
    log.removed = std::move(gone);
    if (synced)
        log.mergeLocalCount = merged.size();
    m_rowRecords = records;
    publishRowsLater(std::move(records), std::move(log));
}

// Mapping 200,000 rows here and the pages taking the list up are each most of a
// frame's budget: the list goes out in a turn of the event loop of its own, so that the
// window draws between the two. A newer list delivered before that replaces it.
void PromptsProvider::publishRowsLater(QList<PromptEntry> records, RowUpdateLog log) {
    const bool queued = m_pendingRows.has_value();
    if (queued) {
        if (const auto message = m_pendingRows->log.message(u"Prompt rows update: "_s))
            m_log.info(*message);
    }
    m_pendingRows = PendingRows{std::move(records), std::move(log)};
    if (queued)
        return;
    m_publishTimer.start();
}

void PromptsProvider::publishPendingRows() {
    if (!m_pendingRows)
        return;
    PendingRows pending = std::move(*m_pendingRows);
    m_pendingRows.reset();
    pending.log.dispatched = publishPrompts(std::move(pending.records));
    if (const auto message = pending.log.message(u"Prompt rows update: "_s))
        m_log.info(*message);
}

void PromptsProvider::pruneCollapsedPromptIds(const QSet<QString>& present) {
    QStringList kept;
    for (const QString& id : std::as_const(m_collapsedIds)) {
        if (present.contains(id))
            kept.append(id);
    }
    if (kept.size() == m_collapsedIds.size())
        return;
    m_collapsedIds = kept;
    runDetached(promptui::saveCollapsedPromptIds(m_preferences, kept), m_log,
                u"Failed to save collapsed prompt ids"_s);
}

bool PromptsProvider::publishPrompts(QList<PromptEntry> prompts) {
    const QSet<QString> collapsed = toSet(m_collapsedIds);
    if (m_state.loaded && prompts == m_state.prompts && collapsed == m_state.collapsedIds) {
        // Keep one list of the equal two.
        if (m_rowRecords.size() == m_state.prompts.size())
            m_rowRecords = m_state.prompts;
        return false;
    }
    // Past the test above the state differs (a state not yet loaded differs in `loaded`),
    // so it goes out without setState's second comparison of every record.
    m_state = PromptsState{std::move(prompts), true, collapsed};
    Q_EMIT stateChanged(m_state);
    return true;
}

void PromptsProvider::remapPromptRows() {
    m_pendingRows.reset();
    QList<PromptEntry> records;
    if (!m_syncService.isSyncEnabled()) {
        for (const auto& row : std::as_const(m_localRows))
            records.append(promptRowToRecord(m_catalog, row));
    } else {
        for (const auto& row : std::as_const(m_syncedRows))
            records.append(promptRowToRecord(m_catalog, row));
    }
    m_rowRecords = records;
    publishPrompts(std::move(records));
}

void PromptsProvider::setState(PromptsState state) {
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged(m_state);
}

PromptsState PromptsProvider::stateWithCurrentCollapsed() const {
    return PromptsState{m_state.prompts, m_state.loaded, toSet(m_collapsedIds)};
}

double PromptsProvider::nextPromptSortOrder(bool newOnTop) const {
    return m_sortOrders.next(newOnTop);
}

std::optional<double> PromptsProvider::knownPromptSortOrder(const QString& id) const {
    return m_sortOrders.known(id);
}

bool PromptsProvider::hasKnownPromptSortOrder(const QString& id) const {
    return m_sortOrders.hasKnown(id);
}

QCoro::Task<bool> PromptsProvider::setPromptCollapsed(QString id, bool collapsed) {
    if (collapsed == m_collapsedIds.contains(id))
        co_return false;
    if (collapsed)
        m_collapsedIds.append(id);
    else
        m_collapsedIds.removeAll(id);
    if (!id.isEmpty()) {
        QStringList stored = promptui::readCollapsedPromptIds(m_preferences);
        if (collapsed && !stored.contains(id))
            stored.append(id);
        else if (!collapsed)
            stored.removeAll(id);
        co_await promptui::saveCollapsedPromptIds(m_preferences, stored);
    }
    co_return true;
}

QCoro::Task<bool> PromptsProvider::setPromptsCollapsed(QStringList ids, bool collapsed) {
    if (!collapsed && m_collapsedIds.isEmpty())
        co_return false;
    const qsizetype before = m_collapsedIds.size();
    for (const QString& id : std::as_const(ids)) {
        if (collapsed && !m_collapsedIds.contains(id))
            m_collapsedIds.append(id);
        else if (!collapsed)
            m_collapsedIds.removeAll(id);
    }
    if (m_collapsedIds.size() == before)
        co_return false;
    co_await promptui::saveCollapsedPromptIds(m_preferences, m_collapsedIds);
    co_return true;
}

QCoro::Task<> PromptsProvider::dispatch(SetPromptCollapsedAction action) {
    if (action.id.isEmpty())
        co_return;
    QPointer<PromptsProvider> self(this);
    const bool changed = co_await setPromptCollapsed(action.id, action.collapsed);
    if (changed && self)
        setState(stateWithCurrentCollapsed());
}

QCoro::Task<> PromptsProvider::dispatch(SetPromptsCollapsedAction action) {
    QPointer<PromptsProvider> self(this);
    const bool changed = co_await setPromptsCollapsed(action.ids, action.collapsed);
    if (changed && self)
        setState(stateWithCurrentCollapsed());
}

} // namespace lw
