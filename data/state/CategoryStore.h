// SPDX-License-Identifier: MIT
#pragma once

#include "data/AppDatabase.h"
#include "data/Tables.h"
#include "data/WatchSubscription.h"
#include "data/state/SortOrderChanges.h"
#include "engine/time/DateTime.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>

namespace lw {

class DatabaseSession;

// The column values of a category write, for either table of the pair.
using CategoryValues = CategoryFields<CompanionField>;

// Table-level watches and writes of prompt_categories and prompt_categories_local.
// Every write takes `useLocal` (true: the local-only twin) and a session: the database
// itself or an open transaction. A write over an id list is one statement whatever its
// length; callers that make several run them inside a transaction to keep them atomic.
class CategoryStore {
  public:
    explicit CategoryStore(AppDatabase& database) : m_database(database) {}

    [[nodiscard]] AppDatabase& database() const { return m_database; }

    // Every row of the user, trashed included, by sort_order, created_at, id.
    [[nodiscard]] std::unique_ptr<WatchSubscription>
    watchCategoryRows(const QString& userId, std::function<void(QList<PromptCategoryRow>)> onRows,
                      std::function<void(std::exception_ptr)> onError = {});
    [[nodiscard]] std::unique_ptr<WatchSubscription>
    watchLocalCategoryRows(const QString& userId, std::function<void(QList<PromptCategoryLocal>)> onRows,
                           std::function<void(std::exception_ptr)> onError = {});

    // UPDATE by id with every present column; when no row changed, INSERT OR IGNORE.
    // created_at defaults to now, updated_at is always now.
    // `keepPlace`: an edit of a stored category keeps its stored sort order.
    static QCoro::Task<> upsertCategory(DatabaseSession& session, bool useLocal, CategoryValues values,
                                        bool keepPlace = false);
    // One batch: the updates of all, then the inserts-or-ignore of all; one time for all.
    static QCoro::Task<> upsertCategories(DatabaseSession& session, bool useLocal,
                                          QList<CategoryValues> values);
    // Sets updated_at, sort_order and last_modified_by of each row; one batch.
    static QCoro::Task<> writeCategorySortOrders(DatabaseSession& session, bool useLocal,
                                                 SortOrderChanges changes, QString lastModifiedBy);
    // Moves the rows to the trash at `time`.
    static QCoro::Task<> markCategoriesDeleted(DatabaseSession& session, bool useLocal, QStringList ids,
                                               DateTime time, QString lastModifiedBy);
    // Restores the restorable ones among the rows (live or trashed).
    static QCoro::Task<> restoreCategoriesByIds(DatabaseSession& session, bool useLocal, QStringList ids,
                                                QString lastModifiedBy);
    // Restores the restorable ones among the trashed rows; live rows stay untouched.
    static QCoro::Task<> restoreTrashedCategories(DatabaseSession& session, bool useLocal, QStringList ids,
                                                  QString lastModifiedBy);
    // Deletes the rows; yields how many.
    static QCoro::Task<qint64> deleteCategoriesByIds(DatabaseSession& session, bool useLocal,
                                                     QStringList ids);
    static QCoro::Task<QSet<QString>> selectRestorableCategoryIds(DatabaseSession& session, bool useLocal,
                                                                  QStringList ids, bool onlyDeleted = false);

  private:
    AppDatabase& m_database;
};

} // namespace lw
