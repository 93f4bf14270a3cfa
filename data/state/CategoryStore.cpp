// SPDX-License-Identifier: MIT
#include "data/state/CategoryStore.h"

#include "data/AppDatabase.h"
#include "data/state/IdChunks.h"
#include "data/state/RestorableRows.h"

namespace lw {

using namespace Qt::Literals::StringLiterals;

namespace {

template<typename Companion>
Companion companionOf(const CategoryValues& values) {
    Companion companion;
    static_cast<CategoryValues&>(companion) = values;
    return companion;
}

QList<OrderingTerm> storedOrder() {
    return {OrderingTerm::asc(u"sort_order"_s), OrderingTerm::asc(u"created_at"_s), OrderingTerm::asc(u"id"_s)};
}

QString tableName(bool useLocal) { return useLocal ? u"prompt_categories_local"_s : u"prompt_categories"_s; }

template<typename Companion>
QCoro::Task<> upsertOne(DatabaseSession& session, CategoryValues values) {
    const DateTime now = nowUtc();
    if (values.createdAt.isAbsent())
        values.createdAt = now;
    values.updatedAt = now;
    const Companion companion = companionOf<Companion>(values);
    if (companion.id.hasValue()) {
        const Filter byId = idEquals(companion.id.value());
        const qint64 changed = co_await session.update(byId, companion);
        if (changed > 0)
            co_return;
    }
    co_await session.insert(companion, InsertMode::InsertOrIgnore);
}

template<typename Companion>
std::function<void(Batch&)> upsertBatch(QList<CategoryValues> values) {
    const DateTime now = nowUtc();
    for (CategoryValues& v : values) {
        if (v.createdAt.isAbsent())
            v.createdAt = now;
        v.updatedAt = now;
    }
    return [values = std::move(values)](Batch& batch) {
        for (const CategoryValues& v : values) {
            if (v.id.hasValue())
                batch.update(idEquals(v.id.value()), companionOf<Companion>(v));
        }
        for (const CategoryValues& v : values)
            batch.insert(companionOf<Companion>(v), InsertMode::InsertOrIgnore);
    };
}

template<typename Companion>
std::function<void(Batch&)> sortOrderBatch(SortOrderChanges changes, QString lastModifiedBy) {
    const DateTime now = nowUtc();
    return [changes = std::move(changes), lastModifiedBy = std::move(lastModifiedBy), now](Batch& batch) {
        for (const auto& [id, sortOrder] : changes) {
            Companion companion;
            companion.updatedAt = now;
            companion.sortOrder = sortOrder;
            companion.lastModifiedBy = lastModifiedBy;
            batch.update(idEquals(id), companion);
        }
    };
}

template<typename Companion>
QCoro::Task<> updateInChunks(DatabaseSession& session, QStringList ids, Companion companion, bool onlyTrashed) {
    for (const QStringList& chunk : chunksOf900(ids))
    {
        // Built before the await: GCC 12 destroys temporaries of a conditional inside a
        // co_await expression twice.
        const Filter filter = onlyTrashed ? idInListTrashed(chunk) : Filter::inList(u"id"_s, chunk);
        co_await session.update(filter, companion);
    }
}

template<typename Table>
QCoro::Task<qint64> deleteInChunks(DatabaseSession& session, QStringList ids) {
    qint64 deleted = 0;
    for (const QStringList& chunk : chunksOf900(ids)) {
        const Filter filter = Filter::inList(u"id"_s, chunk);
        const qint64 n = co_await session.deleteWhere<Table>(filter);
        deleted += n;
    }
    co_return deleted;
}

template<typename Companion>
Companion restoreCompanion(const QString& lastModifiedBy) {
    Companion companion;
    companion.updatedAt = nowUtc();
    companion.deletedAt = std::nullopt;
    companion.lastModifiedBy = lastModifiedBy;
    return companion;
}

template<typename Companion>
Companion trashCompanion(const DateTime& time, const QString& lastModifiedBy) {
    Companion companion;
    companion.updatedAt = time;
    companion.deletedAt = time;
    companion.lastModifiedBy = lastModifiedBy;
    return companion;
}

QStringList sortedIds(const QSet<QString>& ids) {
    QStringList list(ids.begin(), ids.end());
    list.sort();
    return list;
}

} // namespace

std::unique_ptr<WatchSubscription> CategoryStore::watchCategoryRows(const QString& userId,
                                                                   std::function<void(QList<PromptCategoryRow>)> onRows) {
    return m_database.watch<PromptCategoriesTable>(userIdEquals(userId), storedOrder(), std::move(onRows));
}

std::unique_ptr<WatchSubscription> CategoryStore::watchLocalCategoryRows(const QString& userId,
                                                                        std::function<void(QList<PromptCategoryLocal>)> onRows) {
    return m_database.watch<PromptCategoriesLocalTable>(userIdEquals(userId), storedOrder(), std::move(onRows));
}

QCoro::Task<> CategoryStore::upsertCategory(DatabaseSession& session, bool useLocal, CategoryValues values) {
    if (useLocal)
        co_await upsertOne<PromptCategoriesLocalCompanion>(session, std::move(values));
    else
        co_await upsertOne<PromptCategoriesCompanion>(session, std::move(values));
}

QCoro::Task<> CategoryStore::upsertCategories(DatabaseSession& session, bool useLocal, QList<CategoryValues> values) {
    if (values.isEmpty())
        co_return;
    std::function<void(Batch&)> build = useLocal ? upsertBatch<PromptCategoriesLocalCompanion>(std::move(values))
                                                 : upsertBatch<PromptCategoriesCompanion>(std::move(values));
    co_await session.batch(std::move(build));
}

QCoro::Task<> CategoryStore::writeCategorySortOrders(DatabaseSession& session, bool useLocal, SortOrderChanges changes,
                                                     QString lastModifiedBy) {
    if (changes.empty())
        co_return;
    std::function<void(Batch&)> build = useLocal ? sortOrderBatch<PromptCategoriesLocalCompanion>(std::move(changes), std::move(lastModifiedBy))
                                                 : sortOrderBatch<PromptCategoriesCompanion>(std::move(changes), std::move(lastModifiedBy));
    co_await session.batch(std::move(build));
}

QCoro::Task<> CategoryStore::markCategoriesDeleted(DatabaseSession& session, bool useLocal, QStringList ids, DateTime time,
                                                   QString lastModifiedBy) {
    if (ids.isEmpty())
        co_return;
    if (useLocal) {
        const auto companion = trashCompanion<PromptCategoriesLocalCompanion>(time, lastModifiedBy);
        co_await updateInChunks(session, ids, companion, false);
    } else {
        const auto companion = trashCompanion<PromptCategoriesCompanion>(time, lastModifiedBy);
        co_await updateInChunks(session, ids, companion, false);
    }
}

QCoro::Task<> CategoryStore::restoreCategoriesByIds(DatabaseSession& session, bool useLocal, QStringList ids, QString lastModifiedBy) {
    const QSet<QString> restorable = co_await selectRestorableCategoryIds(session, useLocal, ids, false);
    if (restorable.isEmpty())
        co_return;
    const QStringList restoreIds = sortedIds(restorable);
    if (useLocal) {
        const auto companion = restoreCompanion<PromptCategoriesLocalCompanion>(lastModifiedBy);
        co_await updateInChunks(session, restoreIds, companion, false);
    } else {
        const auto companion = restoreCompanion<PromptCategoriesCompanion>(lastModifiedBy);
        co_await updateInChunks(session, restoreIds, companion, false);
    }
}

QCoro::Task<> CategoryStore::restoreTrashedCategories(DatabaseSession& session, bool useLocal, QStringList ids, QString lastModifiedBy) {
    const QSet<QString> restorable = co_await selectRestorableCategoryIds(session, useLocal, ids, true);
    if (restorable.isEmpty())
        co_return;
    const QStringList restoreIds = sortedIds(restorable);
    if (useLocal) {
        const auto companion = restoreCompanion<PromptCategoriesLocalCompanion>(lastModifiedBy);
        co_await updateInChunks(session, restoreIds, companion, true);
    } else {
        const auto companion = restoreCompanion<PromptCategoriesCompanion>(lastModifiedBy);
        co_await updateInChunks(session, restoreIds, companion, true);
    }
}

QCoro::Task<qint64> CategoryStore::deleteCategoriesByIds(DatabaseSession& session, bool useLocal, QStringList ids) {
    if (ids.isEmpty())
        co_return 0;
    qint64 deleted = 0;
    if (useLocal)
        deleted = co_await deleteInChunks<PromptCategoriesLocalTable>(session, ids);
    else
        deleted = co_await deleteInChunks<PromptCategoriesTable>(session, ids);
    co_return deleted;
}

QCoro::Task<QSet<QString>> CategoryStore::selectRestorableCategoryIds(DatabaseSession& session, bool useLocal, QStringList ids,
                                                                      bool onlyDeleted) {
    const QString table = tableName(useLocal);
    QSet<QString> result = co_await selectRestorableIds(session, table, std::move(ids), onlyDeleted);
    co_return result;
}

} // namespace lw
