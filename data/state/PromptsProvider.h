// SPDX-License-Identifier: MIT
#pragma once

#include "data/Tables.h"
#include "data/WatchSubscription.h"
#include "data/state/CategoryStore.h"
#include "data/state/HolderDataSource.h"
#include "data/state/PromptActions.h"
#include "data/state/PromptStore.h"
#include "data/state/PromptsState.h"
#include "data/state/RowUpdateLog.h"
#include "data/state/SortOrderBook.h"
#include "data/state/WriteTarget.h"
#include "engine/log/Logger.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

namespace lw {

class AppDatabase;
class PowerSyncService;
class SampleCatalog;
class StatePreferences;

// Holder of the current user's prompts and of the ids the main page shows collapsed;
// the twin of CategoriesProvider over prompt_entries / prompt_entries_local. After every
// row list it drops collapsed ids and remembered inputs of prompts that are gone (without
// waiting), and when another account's synced prompts are about to be shown it clears
// the prompt UI preferences first.
class PromptsProvider : public QObject {
    Q_OBJECT

  public:
    PromptsProvider(StatePreferences& preferences, AppDatabase& database, PowerSyncService& syncService,
                    const SampleCatalog& catalog, QObject* parent = nullptr);
    ~PromptsProvider() override;

    [[nodiscard]] const PromptsState& state() const { return m_state; }

    QCoro::Task<> dispatch(SavePromptAction action);
    QCoro::Task<> dispatch(SavePromptsAction action);
    QCoro::Task<> dispatch(ReorderPromptsAction action);
    QCoro::Task<> dispatch(TrashPromptsAction action);
    QCoro::Task<> dispatch(TrashPromptIdsAction action);
    QCoro::Task<> dispatch(PurgePromptsAction action);
    QCoro::Task<> dispatch(DeleteCategoriesAction action);
    QCoro::Task<> dispatch(DeleteCategoryAction action);
    QCoro::Task<> dispatch(SetPromptCollapsedAction action);
    QCoro::Task<> dispatch(SetPromptsCollapsedAction action);

    // Maps the last row list again; the app calls it when the interface language changed.
    void remapPromptRows();

    [[nodiscard]] double nextPromptSortOrder(bool newOnTop) const;
    [[nodiscard]] std::optional<double> knownPromptSortOrder(const QString& id) const;
    [[nodiscard]] bool hasKnownPromptSortOrder(const QString& id) const;
    [[nodiscard]] const QHash<QString, double>& pendingSortOrders() const { return m_sortOrders.pending(); }
    [[nodiscard]] const QStringList& collapsedIds() const { return m_collapsedIds; }

  Q_SIGNALS:
    void stateChanged(const lw::PromptsState& state);

  private:
    [[nodiscard]] WriteTarget writeTarget() { return m_source.writeTarget(); }
    void subscribePromptRows();
    QCoro::Task<> switchPromptDataSource(QString reason);
    void onSyncedPromptRows(QList<PromptEntryRow> rows);
    void onLocalPromptRows(QList<PromptEntryLocal> rows);
    void onPromptRowsFailed(std::exception_ptr error);
    // `kept` is the member that holds the previous list of this table and then the new one.
    template <typename Row> void onPromptRows(QList<Row>& kept, QList<Row> delivered, bool synced);
    // Keeps the collapsed ids among `present`.
    void pruneCollapsedPromptIds(const QSet<QString>& present);
    bool publishPrompts(QList<PromptEntry> prompts);
    void publishRowsLater(QList<PromptEntry> records, RowUpdateLog log);
    void publishPendingRows();
    void setState(PromptsState state);
    [[nodiscard]] PromptsState stateWithCurrentCollapsed() const;
    QCoro::Task<bool> setPromptCollapsed(QString id, bool collapsed);
    QCoro::Task<bool> setPromptsCollapsed(QStringList ids, bool collapsed);

    StatePreferences& m_preferences;
    AppDatabase& m_database;
    PromptStore m_promptStore;
    CategoryStore m_categoryStore;
    PowerSyncService& m_syncService;
    const SampleCatalog& m_catalog;
    Logger m_log{QStringLiteral("PromptsProvider")};

    HolderDataSource m_source{m_syncService, m_preferences};

    PromptsState m_state;
    std::unique_ptr<WatchSubscription> m_rowSubscription;
    // Insertion order kept; each id once.
    QStringList m_collapsedIds;
    SortOrderBook m_sortOrders;
    // The rows last delivered in published order (of the table in use; the other list is
    // empty), and their records, position by position.
    QList<PromptEntryRow> m_syncedRows;
    QList<PromptEntryLocal> m_localRows;
    QList<PromptEntry> m_rowRecords;
    std::optional<QString> m_lastSyncedUserId;
    // A row list mapped and not yet published (see publishRowsLater()).
    struct PendingRows {
        QList<PromptEntry> records;
        RowUpdateLog log;
    };
    std::optional<PendingRows> m_pendingRows;
    QTimer m_publishTimer;
};

} // namespace lw
