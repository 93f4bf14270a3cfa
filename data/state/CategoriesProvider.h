// SPDX-License-Identifier: MIT
#pragma once

#include "data/Tables.h"
#include "data/WatchSubscription.h"
#include "data/state/CategoriesState.h"
#include "data/state/CategoryActions.h"
#include "data/state/CategoryStore.h"
#include "data/state/HolderDataSource.h"
#include "data/state/SortOrderBook.h"
#include "data/state/WriteTarget.h"
#include "engine/log/Logger.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>

#include <memory>
#include <optional>

namespace lw {

class AppDatabase;
class PowerSyncService;
class SampleCatalog;
class StatePreferences;

// Holder of the current user's categories. It watches prompt_categories under the
// active user id while sync is enabled, else prompt_categories_local under the device
// id, switches on the sync service's signals, and publishes a new state only when it
// differs by value. Every category write runs through its actions.
class CategoriesProvider : public QObject {
    Q_OBJECT

  public:
    CategoriesProvider(StatePreferences& preferences, AppDatabase& database, PowerSyncService& syncService,
                       const SampleCatalog& catalog, QObject* parent = nullptr);
    ~CategoriesProvider() override;

    [[nodiscard]] const CategoriesState& state() const { return m_state; }
    // The catalogue linked rows are read and written through (the import stores with it).
    [[nodiscard]] const SampleCatalog& catalog() const { return m_catalog; }

    QCoro::Task<> dispatch(UpsertCategoryAction action);
    QCoro::Task<> dispatch(UpsertCategoriesAction action);
    QCoro::Task<> dispatch(ReorderCategoriesAction action);
    QCoro::Task<> dispatch(RestoreCategoriesAction action);
    QCoro::Task<> dispatch(PurgeCategoriesAction action);

    // Maps the last row list again; the app calls it when the interface language changed.
    void remapCategoryRows();

    // Sort-order look-ups over the stored and in-flight values.
    [[nodiscard]] double nextCategorySortOrder(bool newOnTop) const;
    [[nodiscard]] std::optional<double> knownCategorySortOrder(const QString& id) const;
    [[nodiscard]] bool hasKnownCategorySortOrder(const QString& id) const;
    [[nodiscard]] const QHash<QString, double>& pendingSortOrders() const { return m_sortOrders.pending(); }
    [[nodiscard]] const std::optional<QString>& dataUserId() const { return m_source.dataUserId(); }

  Q_SIGNALS:
    void stateChanged(const lw::CategoriesState& state);

  private:
    [[nodiscard]] WriteTarget writeTarget() { return m_source.writeTarget(); }
    void subscribeCategoryRows();
    void switchCategoryDataSource(const QString& reason);
    void onSyncedCategoryRows(QList<PromptCategoryRow> rows);
    void onLocalCategoryRows(QList<PromptCategoryLocal> rows);
    void onCategoryRowsFailed(std::exception_ptr error);
    template <typename Row> void onCategoryRows(QList<Row> previous, const QList<Row>& rows, bool synced);
    bool publishCategories(QList<PromptCategory> categories);
    void setState(CategoriesState state);
    [[nodiscard]] const PromptCategory* currentCategory(const QString& id) const;
    [[nodiscard]] DateTime knownCategoryCreatedAt(const QString& id) const;

    StatePreferences& m_preferences;
    AppDatabase& m_database;
    CategoryStore m_categoryStore;
    PowerSyncService& m_syncService;
    const SampleCatalog& m_catalog;
    Logger m_log{QStringLiteral("CategoriesProvider")};

    HolderDataSource m_source{m_syncService, m_preferences};

    CategoriesState m_state;
    std::unique_ptr<WatchSubscription> m_rowSubscription;
    SortOrderBook m_sortOrders;
    QHash<QString, DateTime> m_createdAtById;
    QList<PromptCategoryRow> m_syncedRows;
    QList<PromptCategoryLocal> m_localRows;
};

} // namespace lw
