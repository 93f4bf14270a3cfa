// SPDX-License-Identifier: MIT
#include "data/state/PromptListOrdering.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace lw {

namespace {

// Newest first; absent last.
int compareNewestFirst(const std::optional<DateTime>& a, const std::optional<DateTime>& b) {
    if (a.has_value() != b.has_value())
        return a ? -1 : 1;
    if (!a || a->instant() == b->instant())
        return 0;
    return a->instant() > b->instant() ? -1 : 1;
}

// Ascending; absent last.
int compareAscending(const std::optional<qsizetype>& a, const std::optional<qsizetype>& b) {
    if (a.has_value() != b.has_value())
        return a ? -1 : 1;
    if (!a || *a == *b)
        return 0;
    return *a < *b ? -1 : 1;
}

} // namespace

QList<PromptEntry> trashedPromptsInOrder(const QList<PromptCategory>& categories,
                                         const QList<PromptEntry>& prompts) {
    QHash<QString, const PromptCategory*> categoryById;
    QHash<QString, qsizetype> categoryPosition;
    for (qsizetype i = 0; i < categories.size(); ++i) {
        categoryById.insert(categories[i].id, &categories[i]);
        categoryPosition.insert(categories[i].id, i);
    }
    QHash<QString, qsizetype> promptPosition;
    for (qsizetype i = 0; i < prompts.size(); ++i)
        promptPosition.insert(prompts[i].id, i);

    QList<PromptEntry> trashed;
    for (const PromptEntry& prompt : prompts) {
        if (prompt.whenDeleted)
            trashed.append(prompt);
    }
    auto categoryDeleted = [&](const PromptEntry& p) -> std::optional<DateTime> {
        const PromptCategory* c = categoryById.value(p.categoryId, nullptr);
        return c ? c->whenDeleted : std::nullopt;
    };
    auto position = [](const QHash<QString, qsizetype>& map, const QString& id) -> std::optional<qsizetype> {
        const auto it = map.constFind(id);
        return it == map.cend() ? std::nullopt : std::optional<qsizetype>(*it);
    };
    std::stable_sort(trashed.begin(), trashed.end(), [&](const PromptEntry& a, const PromptEntry& b) {
        if (const int c = compareNewestFirst(a.whenDeleted, b.whenDeleted))
            return c < 0;
        if (const int c = compareNewestFirst(categoryDeleted(a), categoryDeleted(b)))
            return c < 0;
        if (const int c = compareAscending(position(categoryPosition, a.categoryId),
                                           position(categoryPosition, b.categoryId)))
            return c < 0;
        if (const int c = compareAscending(position(promptPosition, a.id), position(promptPosition, b.id)))
            return c < 0;
        return a.id < b.id;
    });
    return trashed;
}

QList<PromptEntry> groupPromptsByCategoryOrder(const QList<PromptCategory>& categories,
                                               const QList<PromptEntry>& prompts) {
    QStringList groupOrder;
    QHash<QString, QList<PromptEntry>> groups;
    for (const PromptEntry& prompt : prompts) {
        if (!groups.contains(prompt.categoryId))
            groupOrder.append(prompt.categoryId);
        groups[prompt.categoryId].append(prompt);
    }
    QList<PromptEntry> result;
    result.reserve(prompts.size());
    for (const PromptCategory& category : categories) {
        const auto it = groups.find(category.id);
        if (it == groups.end())
            continue;
        result.append(*it);
        groups.erase(it);
    }
    for (const QString& id : std::as_const(groupOrder)) {
        const auto it = groups.constFind(id);
        if (it != groups.cend())
            result.append(*it);
    }
    return result;
}

bool isUnusedTrashedCategory(const PromptCategory& category, const QSet<QString>& idsInUse) {
    return category.whenDeleted.has_value() && !idsInUse.contains(category.id);
}

bool isCategoryInSet(const PromptCategory& category, const QSet<QString>& ids) {
    return ids.contains(category.id);
}

bool isTrashedCategoryInSet(const PromptCategory& category, const QSet<QString>& ids) {
    return category.whenDeleted.has_value() && ids.contains(category.id);
}

bool isSelectedItem(const PromptEntry& entry, const QSet<QString>& selected) {
    return selected.contains(entry.id);
}

bool isPromptInCategorySet(const PromptEntry& entry, const QSet<QString>& categoryIds) {
    return categoryIds.contains(entry.categoryId);
}

QString readCategoryIdColumn(const QVariantMap& row) {
    return row.value(QStringLiteral("category_id")).toString();
}

} // namespace lw
