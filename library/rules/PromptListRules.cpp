// SPDX-License-Identifier: MIT
#include "library/rules/PromptListRules.h"

#include "data/state/PromptListOrdering.h"

namespace lw {

// Turns the stored category and prompt lists into the list to show, without keeping state between
// calls. The filter first picks the trash, one category or everything, and the search then drops
// what does not match without changing the order. visiblePrompts runs that whole chain; the other
// functions are its steps or small lookups for display.
QList<PromptCategory> liveCategories(const QList<PromptCategory>& categories) {
    QList<PromptCategory> live;
    live.reserve(categories.size());
    for (const PromptCategory& c : categories) {
        if (isLive(c))
            live.append(c);
    }
    return live;
}

QList<PromptEntry> livePrompts(const QList<PromptEntry>& prompts) {
    QList<PromptEntry> live;
    live.reserve(prompts.size());
    for (const PromptEntry& p : prompts) {
        if (isLive(p))
            live.append(p);
    }
    return live;
}

QString searchQuery(const QString& searchText) {
    return searchText.trimmed().toLower();
}

QList<PromptEntry> allPromptsInDisplayOrder(const QList<PromptCategory>& categories,
                                            const QList<PromptEntry>& prompts) {
    QList<PromptEntry> live = livePrompts(prompts);
    // Grouping cannot change the order of fewer than two prompts, so it is skipped.
    if (live.size() < 2)
        return live;
    return groupPromptsByCategoryOrder(liveCategories(categories), live);
}

QList<PromptEntry> promptsBeforeSearch(const QList<PromptCategory>& categories,
                                       const QList<PromptEntry>& prompts, const PromptFilter& filter) {
    // The trash wins when a category id is set as well.
    if (filter.trashView)
        return trashedPromptsInOrder(categories, prompts);
    if (filter.categoryId) {
        QList<PromptEntry> inCategory;
        // Only the prompt is tested for being live, so the id of a trashed category still lists
        // its live prompts, in stored order.
        for (const PromptEntry& p : prompts) {
            if (isLive(p) && p.categoryId == *filter.categoryId)
                inCategory.append(p);
        }
        return inCategory;
    }
    return allPromptsInDisplayOrder(categories, prompts);
}

bool matchesSearch(const PromptEntry& prompt, const QString& query,
                   const QHash<QString, const PromptCategory*>& categoriesById) {
    // The query must already be lower-cased: "Tea" would never be found in the lowered "green
    // tea".
    if (prompt.title.toLower().contains(query) || prompt.prompt.toLower().contains(query))
        return true;
    const PromptCategory* category = categoriesById.value(prompt.categoryId, nullptr);
    return category && category->name.toLower().contains(query);
}

QList<PromptEntry> visiblePrompts(const QList<PromptCategory>& categories, const QList<PromptEntry>& prompts,
                                  const PromptFilter& filter) {
    QList<PromptEntry> list = promptsBeforeSearch(categories, prompts, filter);
    const QString query = searchQuery(filter.searchText);
    // A search of spaces alone trims to nothing and shows the whole list.
    if (query.isEmpty())
        return list;
    // The pointers refer into `categories`, which outlives this local hash.
    QHash<QString, const PromptCategory*> byId;
    for (const PromptCategory& c : categories)
        byId.insert(c.id, &c);
    QList<PromptEntry> found;
    for (const PromptEntry& p : list) {
        if (matchesSearch(p, query, byId))
            found.append(p);
    }
    return found;
}

int filterPosition(const QList<PromptCategory>& live, const PromptFilter& filter) {
    if (filter.trashView)
        return -1;
    if (!filter.categoryId)
        return 0;
    // With live categories A, B and C, a filter on B matches at i = 1 and gives 2, as 0 is taken
    // by all prompts.
    for (qsizetype i = 0; i < live.size(); ++i) {
        if (live[i].id == *filter.categoryId)
            return int(i) + 1;
    }
    return 0;
}

QString promptDisplayTitle(const PromptEntry& prompt) {
    return prompt.title.trimmed().isEmpty() ? prompt.prompt : prompt.title;
}

} // namespace lw
