// SPDX-License-Identifier: MIT
#include "data/state/ImportWrite.h"

#include "data/DatabaseSession.h"
#include "data/ImportRows.h"
#include "data/state/CategoryStore.h"
#include "data/state/PromptStore.h"
#include "data/state/SampleCatalog.h"
#include "data/state/SampleLink.h"

namespace lw {

namespace {

struct ImportValues {
    QList<CategoryValues> categories;
    QList<EntryValues> prompts;
};

ImportValues importValues(const SampleCatalog& catalog, const QList<PromptCategory>& categories, const QList<PromptEntry>& prompts,
                          const QString& deviceId, const QString& userId, const DateTime& now) {
    ImportValues out;
    for (qsizetype i = 0; i < categories.size(); ++i) {
        const PromptCategory& c = categories[i];
        CategoryValues v;
        v.id = c.id;
        v.userId = userId;
        v.originId = c.originId;
        v.name = samplelink::sampleCategoryText(catalog, c.originId, c.name);
        v.color = samplelink::sampleCategoryNumber(catalog, c.originId, c.color);
        v.icon = samplelink::sampleCategoryNumber(catalog, c.originId, c.icon);
        v.createdAt = now.toUtc();
        v.updatedAt = now.toUtc();
        v.deletedAt = c.whenDeleted ? std::optional<DateTime>(c.whenDeleted->toUtc()) : std::nullopt;
        v.sortOrder = double(i);
        v.lastModifiedBy = deviceId;
        out.categories.append(v);
    }
    for (qsizetype j = 0; j < prompts.size(); ++j) {
        const PromptEntry& p = prompts[j];
        EntryValues v;
        v.id = p.id;
        v.userId = userId;
        v.originId = p.originId;
        v.categoryId = p.categoryId;
        v.title = samplelink::samplePromptText(catalog, p.originId, p.title);
        v.prompt = samplelink::samplePromptText(catalog, p.originId, p.prompt);
        v.createdAt = p.timestamp.toUtc();
        v.updatedAt = now.toUtc();
        v.deletedAt = p.whenDeleted ? std::optional<DateTime>(p.whenDeleted->toUtc()) : std::nullopt;
        v.sortOrder = double(j);
        v.lastModifiedBy = deviceId;
        out.prompts.append(v);
    }
    return out;
}

template<typename CategoryCompanion, typename EntryCompanion>
std::function<void(Batch&)> insertBatch(const ImportValues& values) {
    QList<CategoryCompanion> categories;
    for (const CategoryValues& v : values.categories) {
        CategoryCompanion c;
        static_cast<CategoryValues&>(c) = v;
        categories.append(c);
    }
    QList<EntryCompanion> prompts;
    for (const EntryValues& v : values.prompts) {
        EntryCompanion e;
        static_cast<EntryValues&>(e) = v;
        prompts.append(e);
    }
    return [categories = std::move(categories), prompts = std::move(prompts)](Batch& batch) {
        insertImportRows(batch, categories, prompts);
    };
}

} // namespace

QCoro::Task<> writeImportedRows(DatabaseSession& session, const SampleCatalog& catalog, QList<PromptCategory> categories,
                                QList<PromptEntry> prompts, bool useSync, QString deviceId, QString userId, DateTime now) {
    const ImportValues values = importValues(catalog, categories, prompts, deviceId, userId, now);
    const Filter ofUser = userIdEquals(userId);
    if (useSync) {
        std::function<void(Batch&)> build = insertBatch<PromptCategoriesCompanion, PromptEntriesCompanion>(values);
        co_await session.deleteWhere<PromptEntriesTable>(ofUser);
        co_await session.deleteWhere<PromptCategoriesTable>(ofUser);
        co_await session.batch(std::move(build));
    } else {
        std::function<void(Batch&)> build = insertBatch<PromptCategoriesLocalCompanion, PromptEntriesLocalCompanion>(values);
        co_await session.deleteWhere<PromptEntriesLocalTable>(ofUser);
        co_await session.deleteWhere<PromptCategoriesLocalTable>(ofUser);
        co_await session.batch(std::move(build));
    }
}

} // namespace lw
