// SPDX-License-Identifier: MIT
#include "library/rules/ReorderGroups.h"

#include "library/rules/PromptListRules.h"

#include <QHash>
#include <QSet>

namespace lw {

// Splits the live prompts into one editable group per category and turns edited groups back into
// id lists. The groups hold copies, so rearranging them leaves the stored lists alone until
// mergedPromptOrder and groupCategoryOrder read the new order from them.
QList<ReorderGroup> buildReorderGroups(const QList<PromptCategory>& categories,
                                       const QList<PromptEntry>& prompts, bool all,
                                       const std::optional<QString>& filterCategoryId) {
    QHash<QString, QList<PromptEntry>> byCategory;
    for (const PromptEntry& p : prompts) {
        if (isLive(p))
            byCategory[p.categoryId].append(p);
    }
    QList<ReorderGroup> groups;
    for (const PromptCategory& c : categories) {
        if (!isLive(c))
            continue;
        // Without `all` and without a category id, no group is made.
        if (!all && (!filterCategoryId || c.id != *filterCategoryId))
            continue;
        groups.append(ReorderGroup{c, byCategory.value(c.id)});
    }
    return groups;
}

QStringList mergedPromptOrder(const QList<PromptEntry>& allPrompts, const QList<ReorderGroup>& groups) {
    QStringList edited;
    for (const ReorderGroup& g : groups) {
        for (const PromptEntry& p : g.prompts)
            edited.append(p.id);
    }
    const QSet<QString> grouped(edited.begin(), edited.end());
    QStringList order;
    order.reserve(allPrompts.size());
    qsizetype next = 0;
    for (const PromptEntry& p : allPrompts) {
        // Stored a, x, b, c with the edited sequence c, a, b gives c, x, a, b: x is in no group
        // and stays second. The bound on `next` matters if a grouped id occurs more often in
        // allPrompts than in the groups; the surplus places then keep their own id.
        if (grouped.contains(p.id) && next < edited.size())
            order.append(edited[next++]);
        else
            order.append(p.id);
    }
    return order;
}

QStringList groupCategoryOrder(const QList<ReorderGroup>& groups) {
    QStringList ids;
    for (const ReorderGroup& g : groups)
        ids.append(g.category.id);
    return ids;
}

} // namespace lw
