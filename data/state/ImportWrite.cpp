// SPDX-License-Identifier: MIT
#include "data/state/ImportWrite.h"

#include "data/Batch.h"
#include "data/DatabaseSession.h"
#include "data/NowUtc.h"
#include "data/state/CategoryStore.h"
#include "data/state/ImportProgress.h"
#include "data/state/PromptStore.h"
#include "data/state/SampleCatalog.h"
#include "data/state/SampleLink.h"
#include "engine/text/IdGenerator.h"

#include <QHash>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// What every imported row shares.
struct ImportStamp {
    const SampleCatalog* catalog = nullptr;
    QString deviceId;
    QString userId;
    DateTime now; // UTC
};

template <typename Companion>
Companion categoryCompanion(const ImportStamp& stamp, const PromptCategory& c, qsizetype position) {
    Companion v;
    v.id = c.id;
    v.userId = stamp.userId;
    v.originId = c.originId;
    v.name = samplelink::sampleCategoryText(*stamp.catalog, c.originId, c.name);
    v.color = samplelink::sampleCategoryNumber(*stamp.catalog, c.originId, c.color);
    v.icon = samplelink::sampleCategoryNumber(*stamp.catalog, c.originId, c.icon);
    v.createdAt = stamp.now;
    v.updatedAt = stamp.now;
    v.deletedAt = c.whenDeleted ? std::optional<DateTime>(c.whenDeleted->toUtc()) : std::nullopt;
    v.sortOrder = double(position);
    v.lastModifiedBy = stamp.deviceId;
    return v;
}

template <typename Companion>
Companion promptCompanion(const ImportStamp& stamp, const PromptEntry& p, qsizetype position) {
    Companion v;
    v.id = p.id;
    v.userId = stamp.userId;
    v.originId = p.originId;
    v.categoryId = p.categoryId;
    v.title = samplelink::samplePromptText(*stamp.catalog, p.originId, p.title);
    v.prompt = samplelink::samplePromptText(*stamp.catalog, p.originId, p.prompt);
    v.createdAt = p.timestamp.toUtc();
    v.updatedAt = stamp.now;
    v.deletedAt = p.whenDeleted ? std::optional<DateTime>(p.whenDeleted->toUtc()) : std::nullopt;
    v.sortOrder = double(position);
    v.lastModifiedBy = stamp.deviceId;
    return v;
}

std::function<void(qsizetype)> rowsWrittenInto(std::shared_ptr<ImportProgress> progress) {
    return [progress = std::move(progress)](qsizetype rows) { progress->advance(rows); };
}

// One insert per category, in list order, then one per prompt, in list order. Each
// companion is made just before its statement and dropped after it: ten thousand rows
// held whole twice over (as values, then as companions) would cost megabytes of fresh
// memory on every import.
template <typename CategoryCompanion, typename EntryCompanion>
requires(CategoryCompanion::TableTraits::isCategory && !EntryCompanion::TableTraits::isCategory &&
         CategoryCompanion::TableTraits::localOnly == EntryCompanion::TableTraits::localOnly)
    std::function<void(Batch&)> insertBatch(QList<PromptCategory> categories, QList<PromptEntry> prompts,
                                            ImportStamp stamp, std::shared_ptr<ImportProgress> progress) {
    return [categories = std::move(categories), prompts = std::move(prompts), stamp = std::move(stamp),
            progress = std::move(progress)](Batch& batch) {
        batch.reserve(categories.size() + prompts.size());
        for (qsizetype i = 0; i < categories.size(); ++i)
            batch.insert(categoryCompanion<CategoryCompanion>(stamp, categories[i], i));
        for (qsizetype j = 0; j < prompts.size(); ++j)
            batch.insert(promptCompanion<EntryCompanion>(stamp, prompts[j], j));
        if (progress) {
            progress->begin(ImportProgress::Step::Writing, batch.statements().size());
            batch.followRuns(rowsWrittenInto(progress));
        }
    };
}

// Built outside the coroutines: GCC 12 mishandles literals and initializer lists in them.
QString idsOfUserSql(QStringView table) {
    return u"SELECT id FROM %1 WHERE user_id = ?"_s.arg(table);
}

QVariantList userParams(const QString& userId) {
    return QVariantList{userId};
}

QCoro::Task<QSet<QString>> idsOfUser(DatabaseSession& session, QString sql, QVariantList params) {
    const QList<QVariantMap> rows = co_await session.customSelect(std::move(sql), std::move(params));
    QSet<QString> ids;
    ids.reserve(rows.size());
    for (const QVariantMap& row : rows)
        ids.insert(row.value(u"id"_s).toString());
    co_return ids;
}

// One fresh id per old id, so a file that names an id twice still fails as a whole.
QString fresh(QHash<QString, QString>& ids, const QString& old) {
    QString& id = ids[old];
    if (id.isEmpty())
        id = idGenerator().v4();
    return id;
}

// Ids are one key across every account on the backend, and an export keeps them: rows
// taken from another account's export carry ids that account still holds, and writing
// them would be refused. Every imported row whose id the signed-in account does not hold
// already gets a fresh id (its origin id stays), and its prompts follow their category.
QCoro::Task<> giveForeignRowsFreshIds(DatabaseSession& session, QList<PromptCategory>& categories,
                                      QList<PromptEntry>& prompts, const QString& userId) {
    const QSet<QString> heldCategories =
        co_await idsOfUser(session, idsOfUserSql(u"prompt_categories"), userParams(userId));
    const QSet<QString> heldPrompts =
        co_await idsOfUser(session, idsOfUserSql(u"prompt_entries"), userParams(userId));
    QHash<QString, QString> freshCategoryIds;
    QHash<QString, QString> freshPromptIds;
    for (PromptCategory& category : categories) {
        if (!heldCategories.contains(category.id))
            category.id = fresh(freshCategoryIds, category.id);
    }
    for (PromptEntry& prompt : prompts) {
        if (!heldPrompts.contains(prompt.id))
            prompt.id = fresh(freshPromptIds, prompt.id);
        const auto moved = freshCategoryIds.constFind(prompt.categoryId);
        if (moved != freshCategoryIds.cend())
            prompt.categoryId = *moved;
    }
}

} // namespace

QCoro::Task<> writeImportedRows(DatabaseSession& session, const SampleCatalog& catalog,
                                QList<PromptCategory> categories, QList<PromptEntry> prompts, bool useSync,
                                QString deviceId, QString userId, DateTime now,
                                std::shared_ptr<ImportProgress> progress) {
    const Filter ofUser = userIdEquals(userId);
    ImportStamp stamp{&catalog, std::move(deviceId), std::move(userId), now.toUtc()};
    if (useSync) {
        co_await giveForeignRowsFreshIds(session, categories, prompts, stamp.userId);
        co_await session.deleteWhere<PromptEntriesTable>(ofUser);
        co_await session.deleteWhere<PromptCategoriesTable>(ofUser);
        // The deletions were stamped as their statements ran; the insertions of the same
        // ids must come after them, or the account would keep the deletions and drop the
        // imported rows.
        stamp.now = std::max(stamp.now, nowUtc());
        std::function<void(Batch&)> build = insertBatch<PromptCategoriesCompanion, PromptEntriesCompanion>(
            std::move(categories), std::move(prompts), std::move(stamp), std::move(progress));
        co_await session.batch(std::move(build));
    } else {
        // Local rows queue nothing: their deletions have no time to come after.
        co_await session.deleteWhere<PromptEntriesLocalTable>(ofUser);
        co_await session.deleteWhere<PromptCategoriesLocalTable>(ofUser);
        std::function<void(Batch&)> build =
            insertBatch<PromptCategoriesLocalCompanion, PromptEntriesLocalCompanion>(
                std::move(categories), std::move(prompts), std::move(stamp), std::move(progress));
        co_await session.batch(std::move(build));
    }
}

} // namespace lw
