// SPDX-License-Identifier: MIT
#include "data/state/PromptListOrdering.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <vector>

namespace lw {

// Orders prompts for display and answers small membership questions about prompts and categories.
// For the trash, one pass collects a key per trashed prompt, hash tables add the places of its
// category and its id, and this sort compares those keys; the records are copied only after the
// order is settled. Grouping instead gathers prompts per category and emits the groups in category
// order. Keys refer to prompts by index, so the list must stay unchanged between collecting and
// sorting.
void sortTrashed(std::vector<TrashedSortKey>& trashed, const QList<PromptEntry>& prompts) {
    // The keys sit in the sorted elements: the sort compares integers next to each other
    // in memory instead of reaching into records spread over the heap.
    std::stable_sort(trashed.begin(), trashed.end(),
                     [&prompts](const TrashedSortKey& a, const TrashedSortKey& b) {
                         // Latest deletion first. Each later test is reached only when all those
                         // before it tie.
                         if (a.deleted != b.deleted)
                             return a.deleted > b.deleted;
                         // Prompts whose category is in the trash as well come before those whose
                         // category is live or not found.
                         if (a.hasCategoryDeleted != b.hasCategoryDeleted)
                             return a.hasCategoryDeleted;
                         // Without a category deletion both keys hold 0 and tie here.
                         if (a.categoryDeleted != b.categoryDeleted)
                             return a.categoryDeleted > b.categoryDeleted;
                         if (a.hasCategory != b.hasCategory)
                             return a.hasCategory;
                         if (a.categoryPosition != b.categoryPosition)
                             return a.categoryPosition < b.categoryPosition;
                         if (a.position != b.position)
                             return a.position < b.position;
                         // Keys built below share a position only when their prompts share an id,
                         // so this ties as well and the stable sort keeps them in list order.
                         return prompts[a.at].id < prompts[b.at].id;
                     });
}

// Expects a valid index into categories. The flag is separate from the time, so a category deleted
// at microsecond 0 still differs from a live one, whose key keeps 0 with the flag unset.
void setTrashedCategory(TrashedSortKey& key, const QList<PromptCategory>& categories, qsizetype position) {
    key.hasCategory = true;
    key.categoryPosition = position;
    if (const auto& deleted = categories[position].whenDeleted) {
        key.hasCategoryDeleted = true;
        key.categoryDeleted = deleted->microsecondsSinceEpoch();
    }
}

std::vector<qsizetype> trashedPromptPositionsInOrder(const QList<PromptCategory>& categories,
                                                     const QList<PromptEntry>& prompts) {
    std::vector<TrashedSortKey> trashed;
    for (qsizetype i = 0; i < prompts.size(); ++i) {
        if (const auto& deleted = prompts[i].whenDeleted)
            trashed.push_back(TrashedSortKey{i, deleted->microsecondsSinceEpoch(), 0, 0, i, false, false});
    }
    // Besides saving work, this keeps trashed.front() below from being called on an empty vector.
    if (trashed.empty())
        return {};

    // Of two categories (or prompts) with one id the later one counts.
    QHash<QString, qsizetype> categoryPosition;
    for (qsizetype i = 0; i < categories.size(); ++i)
        categoryPosition.insert(categories[i].id, i);
    QHash<QString, qsizetype> promptPosition;
    promptPosition.reserve(qsizetype(trashed.size()));
    for (const TrashedSortKey& t : trashed)
        promptPosition.insert(prompts[t.at].id, t.at);
    // A later prompt with a trashed one's id gives the place (lookups in the small table).
    for (qsizetype i = trashed.front().at + 1; i < prompts.size(); ++i) {
        // Live prompts count too: with X trashed at 0, Y at 1 and X live at 2, the entry for X
        // moves from 0 to 2, and the trashed X sorts by place 2.
        if (const auto it = promptPosition.find(prompts[i].id); it != promptPosition.end())
            *it = i;
    }
    for (TrashedSortKey& t : trashed) {
        const PromptEntry& p = prompts[t.at];
        // A prompt whose category isn't in the list keeps its flags unset and so sorts after the
        // others in a tie.
        if (const auto it = categoryPosition.constFind(p.categoryId); it != categoryPosition.cend())
            setTrashedCategory(t, categories, *it);
        // The id is sure to be found, since every trashed prompt's id was inserted above.
        t.position = promptPosition.value(p.id);
    }
    sortTrashed(trashed, prompts);
    std::vector<qsizetype> positions;
    positions.reserve(trashed.size());
    for (const TrashedSortKey& t : trashed)
        positions.push_back(t.at);
    return positions;
}

QList<PromptEntry> trashedPromptsInOrder(const QList<PromptCategory>& categories,
                                         const QList<PromptEntry>& prompts) {
    const std::vector<qsizetype> positions = trashedPromptPositionsInOrder(categories, prompts);
    QList<PromptEntry> list;
    list.reserve(qsizetype(positions.size()));
    for (const qsizetype at : positions)
        list.append(prompts[at]);
    return list;
}

// Prompts keep their list order within a group. For categories B, A and prompts a1 (A), x1 (X), b1
// (B), a2 (A) the result is b1, a1, a2, x1: groups without a listed category go last.
QList<PromptEntry> groupPromptsByCategoryOrder(const QList<PromptCategory>& categories,
                                               const QList<PromptEntry>& prompts) {
    QStringList groupOrder;
    QHash<QString, QList<PromptEntry>> groups;
    for (const PromptEntry& prompt : prompts) {
        // Must run before the operator[] below, which creates the group; afterwards the id would
        // look known and never enter groupOrder.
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
        // A category id listed twice must not emit its prompts twice, and what remains are the
        // groups no category claimed.
        groups.erase(it);
    }
    // QHash has no defined order, so the leftovers follow the order in which their ids first
    // appeared.
    for (const QString& id : std::as_const(groupOrder)) {
        const auto it = groups.constFind(id);
        if (it != groups.cend())
            result.append(*it);
    }
    return result;
}

// A live category is never unused by this test, even when no prompt refers to it.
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
    // A row without this column gives an empty string, not an error.
    return row.value(QStringLiteral("category_id")).toString();
}

} // namespace lw
