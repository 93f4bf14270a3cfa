// SPDX-License-Identifier: MIT
#include "data/state/PromptListOrdering.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <vector>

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
    // Each trashed prompt with the keys it sorts by, read once, so that a list of 50,000
    // costs one pass when nothing is trashed and the sort looks nothing up.
    struct Trashed {
        qsizetype at = 0;
        std::optional<DateTime> categoryDeleted;
        std::optional<qsizetype> categoryPosition;
        qsizetype position = 0;
    };
    std::vector<Trashed> trashed;
    for (qsizetype i = 0; i < prompts.size(); ++i) {
        if (prompts[i].whenDeleted)
            trashed.push_back(Trashed{i, std::nullopt, std::nullopt, i});
    }
    if (trashed.empty())
        return {};

    // Of two categories (or prompts) with one id the later one counts.
    QHash<QString, qsizetype> categoryPosition;
    for (qsizetype i = 0; i < categories.size(); ++i)
        categoryPosition.insert(categories[i].id, i);
    QHash<QString, qsizetype> promptPosition;
    promptPosition.reserve(qsizetype(trashed.size()));
    for (const Trashed& t : trashed)
        promptPosition.insert(prompts[t.at].id, t.at);
    // A later prompt with a trashed one's id gives the place (lookups in the small table).
    for (qsizetype i = trashed.front().at + 1; i < prompts.size(); ++i) {
        if (const auto it = promptPosition.find(prompts[i].id); it != promptPosition.end())
            *it = i;
    }
    for (Trashed& t : trashed) {
        const PromptEntry& p = prompts[t.at];
        if (const auto it = categoryPosition.constFind(p.categoryId); it != categoryPosition.cend()) {
            t.categoryPosition = *it;
            t.categoryDeleted = categories[*it].whenDeleted;
        }
        t.position = promptPosition.value(p.id);
    }
    std::stable_sort(trashed.begin(), trashed.end(), [&prompts](const Trashed& a, const Trashed& b) {
        const PromptEntry& pa = prompts[a.at];
        const PromptEntry& pb = prompts[b.at];
        if (const int c = compareNewestFirst(pa.whenDeleted, pb.whenDeleted))
            return c < 0;
        if (const int c = compareNewestFirst(a.categoryDeleted, b.categoryDeleted))
            return c < 0;
        if (const int c = compareAscending(a.categoryPosition, b.categoryPosition))
            return c < 0;
        if (const int c = compareAscending(a.position, b.position))
            return c < 0;
        return pa.id < pb.id;
    });
    QList<PromptEntry> list;
    list.reserve(qsizetype(trashed.size()));
    for (const Trashed& t : trashed)
        list.append(prompts[t.at]);
    return list;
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
