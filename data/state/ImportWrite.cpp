// SPDX-License-Identifier: MIT
#include "data/state/ImportWrite.h"

#include "data/Batch.h"
#include "data/DatabaseSession.h"
#include "data/state/CategoryStore.h"
#include "data/state/PromptStore.h"
#include "data/state/SampleCatalog.h"
#include "data/state/SampleLink.h"

namespace lw {

namespace {

// What every imported row shares.
struct ImportStamp {
    const SampleCatalog* catalog = nullptr;
    QString deviceId;
    QString userId;
    DateTime now; // UTC
};

template<typename Companion>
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

template<typename Companion>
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

// One insert per category, in list order, then one per prompt, in list order. Each
// companion is made just before its statement and dropped after it: ten thousand rows
// held whole twice over (as values, then as companions) would cost megabytes of fresh
// memory on every import.
template<typename CategoryCompanion, typename EntryCompanion>
    requires(CategoryCompanion::TableTraits::isCategory && !EntryCompanion::TableTraits::isCategory &&
             CategoryCompanion::TableTraits::localOnly == EntryCompanion::TableTraits::localOnly)
std::function<void(Batch&)> insertBatch(QList<PromptCategory> categories, QList<PromptEntry> prompts, ImportStamp stamp) {
    return [categories = std::move(categories), prompts = std::move(prompts), stamp = std::move(stamp)](Batch& batch) {
        batch.reserve(categories.size() + prompts.size());
        for (qsizetype i = 0; i < categories.size(); ++i)
            batch.insert(categoryCompanion<CategoryCompanion>(stamp, categories[i], i));
        for (qsizetype j = 0; j < prompts.size(); ++j)
            batch.insert(promptCompanion<EntryCompanion>(stamp, prompts[j], j));
    };
}

} // namespace

QCoro::Task<> writeImportedRows(DatabaseSession& session, const SampleCatalog& catalog, QList<PromptCategory> categories,
                                QList<PromptEntry> prompts, bool useSync, QString deviceId, QString userId, DateTime now) {
    const Filter ofUser = userIdEquals(userId);
    ImportStamp stamp{&catalog, std::move(deviceId), std::move(userId), now.toUtc()};
    if (useSync) {
        std::function<void(Batch&)> build =
            insertBatch<PromptCategoriesCompanion, PromptEntriesCompanion>(std::move(categories), std::move(prompts), std::move(stamp));
        co_await session.deleteWhere<PromptEntriesTable>(ofUser);
        co_await session.deleteWhere<PromptCategoriesTable>(ofUser);
        co_await session.batch(std::move(build));
    } else {
        std::function<void(Batch&)> build = insertBatch<PromptCategoriesLocalCompanion, PromptEntriesLocalCompanion>(
            std::move(categories), std::move(prompts), std::move(stamp));
        co_await session.deleteWhere<PromptEntriesLocalTable>(ofUser);
        co_await session.deleteWhere<PromptCategoriesLocalTable>(ofUser);
        co_await session.batch(std::move(build));
    }
}

} // namespace lw
