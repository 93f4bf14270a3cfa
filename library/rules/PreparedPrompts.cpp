// SPDX-License-Identifier: MIT
#include "library/rules/PreparedPrompts.h"

#include "data/state/PromptListOrdering.h"

#include <QSet>

namespace lw {

PreparedPrompts::Update PreparedPrompts::update(const QList<PromptCategory>& categories,
                                                const QList<PromptEntry>& prompts) {
    Update result;
    // A holder that republishes (a collapsed card, the loaded flag) hands the same lists.
    result.categoriesChanged = !categories.isSharedWith(m_categories) && categories != m_categories;
    if (result.categoriesChanged)
        updateCategories(categories);
    auto slotOf = [this](const PromptEntry& p) { return m_slotByCategoryId.value(p.categoryId, -1); };

    QList<int> refolded;
    if (!prompts.isSharedWith(m_prompts)) {
        const int generation = ++m_generation;
        m_keyById.reserve(prompts.size());
        // A first load knows how many rows come: no doubled capacity for 50,000 of them.
        if (m_rows.empty())
            m_rows.reserve(size_t(prompts.size()));
        QList<int> stored;
        stored.reserve(prompts.size());
        // Prompts mostly come in the order they had: the key at the place after the last
        // prompt found is tried before a lookup by id. Its place is the record's place
        // while no id was listed twice.
        const bool placesAreKeys = m_storedKeys.size() == m_prompts.size();
        // Read only: m_prompts is shared with the holder, and a write access would copy it.
        const QList<PromptEntry>& last = m_prompts;
        qsizetype next = 0;
        for (qsizetype at = 0; at < prompts.size(); ++at) {
            const PromptEntry& p = prompts[at];
            int key = -1;
            if (placesAreKeys && next < m_storedKeys.size()) {
                const int candidate = m_storedKeys[next];
                const Row& row = m_rows[size_t(candidate)];
                if (row.seen != generation && last[row.at].id == p.id)
                    key = candidate;
            }
            if (key < 0)
                key = m_keyById.value(p.id, -1);
            if (placesAreKeys && key >= 0 && m_rows[size_t(key)].seen != generation)
                next = m_rows[size_t(key)].at + 1;
            if (key < 0) {
                key = int(m_rows.size());
                Row row;
                row.at = at;
                row.categorySlot = slotOf(p);
                row.present = true;
                row.seen = generation;
                m_rows.push_back(std::move(row));
                refolded.append(key);
                m_keyById.insert(p.id, key);
                stored.append(key);
                result.promptsChanged = true;
                continue;
            }
            Row& row = m_rows[size_t(key)];
            if (row.seen == generation)
                continue; // a second row with the same id: the first one counts
            row.seen = generation;
            stored.append(key);
            // The record as the last list had it (m_prompts is still that list).
            const PromptEntry& before = last[row.at];
            row.at = at;
            if (before == p)
                continue;
            const bool textChanged = before.title != p.title || before.prompt != p.prompt;
            if (before.categoryId != p.categoryId)
                row.categorySlot = slotOf(p);
            if (textChanged)
                refolded.append(key);
            result.changedKeys.append(key);
            result.promptsChanged = true;
        }
        // Keys of prompts that went are never handed out again, so a list model that
        // still shows one cannot mistake a new prompt for it.
        for (const int key : std::as_const(m_storedKeys)) {
            Row& row = m_rows[size_t(key)];
            if (row.seen == generation || !row.present)
                continue;
            m_keyById.remove(last[row.at].id);
            row = Row{};
            result.promptsChanged = true;
        }
        // A new order changes the lists too.
        result.promptsChanged = result.promptsChanged || stored != m_storedKeys;
        m_prompts = prompts;
        m_storedKeys = stored;
    }
    if (result.categoriesChanged) {
        for (const int key : std::as_const(m_storedKeys))
            m_rows[size_t(key)].categorySlot = slotOf(entry(key));
    }
    if (result.promptsChanged || result.categoriesChanged) {
        updateSequences();
        planSearchIndex(refolded);
    }
    return result;
}

void PreparedPrompts::updateCategories(const QList<PromptCategory>& categories) {
    m_categories = categories;
    m_slotByCategoryId.clear();
    m_foldedCategoryNames.clear();
    m_liveCategories.clear();
    for (qsizetype i = 0; i < categories.size(); ++i) {
        const PromptCategory& c = categories[i];
        // The first of two categories with one id is the one found by id.
        if (!m_slotByCategoryId.contains(c.id))
            m_slotByCategoryId.insert(c.id, int(i));
        m_foldedCategoryNames.append(c.name.toLower());
        if (isLive(c))
            m_liveCategories.append(c);
    }
}

void PreparedPrompts::updateSequences() {
    m_liveByCategory.clear();
    m_trashedByCategory.clear();
    m_liveCount = 0;
    QSet<QString> liveCategoryIds;
    for (const PromptCategory& c : std::as_const(m_liveCategories))
        liveCategoryIds.insert(c.id);
    // The prompts by category id: a prompt's category slot names its group without a
    // lookup by text; the ids no category has get groups after the slots.
    struct Group {
        QString categoryId;
        bool liveCategory = false;
        QList<int> live;
        qint64 trashed = 0;
    };
    std::vector<Group> groups;
    groups.reserve(size_t(m_categories.size()));
    for (const PromptCategory& c : std::as_const(m_categories))
        groups.push_back(Group{c.id, liveCategoryIds.contains(c.id), {}, 0});
    QHash<QString, size_t> unknownGroups;
    std::vector<size_t> orphanGroups;
    for (const int key : std::as_const(m_storedKeys)) {
        const PromptEntry& p = entry(key);
        size_t slot = size_t(m_rows[size_t(key)].categorySlot);
        if (m_rows[size_t(key)].categorySlot < 0) {
            auto it = unknownGroups.constFind(p.categoryId);
            if (it == unknownGroups.cend()) {
                it = unknownGroups.insert(p.categoryId, groups.size());
                groups.push_back(Group{p.categoryId, false, {}, 0});
            }
            slot = *it;
        }
        Group& group = groups[slot];
        if (!isLive(p)) {
            ++group.trashed;
            continue;
        }
        ++m_liveCount;
        if (group.live.isEmpty() && !group.liveCategory)
            orphanGroups.push_back(slot);
        group.live.append(key);
    }
    QStringList orphanIds;
    for (const size_t slot : orphanGroups)
        orphanIds.append(groups[slot].categoryId);
    for (Group& group : groups) {
        if (group.trashed > 0)
            m_trashedByCategory.insert(group.categoryId, group.trashed);
        if (!group.live.isEmpty())
            m_liveByCategory.insert(group.categoryId, std::move(group.live));
    }

    // Each live category's prompts, then those of trashed or missing categories grouped
    // by category id in order of first occurrence.
    m_allPrompts.clear();
    m_allPrompts.reserve(m_liveCount);
    QSet<QString> placed;
    for (const PromptCategory& c : std::as_const(m_liveCategories)) {
        if (placed.contains(c.id))
            continue;
        placed.insert(c.id);
        m_allPrompts.append(m_liveByCategory.value(c.id));
    }
    for (const QString& id : std::as_const(orphanIds))
        m_allPrompts.append(m_liveByCategory.value(id));

    updateTrash();
}

void PreparedPrompts::updateTrash() {
    m_trash.clear();
    if (m_storedKeys.size() != m_prompts.size()) {
        // An id listed twice: the rule's own reading, which looks every trashed prompt up.
        std::vector<bool> listed(m_rows.size(), false);
        for (const qsizetype at : trashedPromptPositionsInOrder(m_categories, m_prompts)) {
            const int key = keyOf(m_prompts[at].id);
            if (key >= 0 && entry(key).whenDeleted && !listed[size_t(key)]) {
                listed[size_t(key)] = true;
                m_trash.append(key);
            }
        }
        return;
    }
    // Each id once: the stored keys are the places, and a prompt's category slot names
    // its category (the last of two with one id counts, as in the rule) without a
    // look-up by id, which for 200,000 trashed prompts took a quarter of a second.
    std::vector<qsizetype> lastSlot(size_t(m_categories.size()));
    {
        QHash<QString, qsizetype> last;
        for (qsizetype i = 0; i < m_categories.size(); ++i)
            last.insert(m_categories[i].id, i);
        for (qsizetype i = 0; i < m_categories.size(); ++i)
            lastSlot[size_t(i)] = last.value(m_categories[i].id);
    }
    std::vector<TrashedSortKey> trashed;
    for (qsizetype at = 0; at < m_storedKeys.size(); ++at) {
        const Row& row = m_rows[size_t(m_storedKeys[at])];
        const auto& deleted = m_prompts[at].whenDeleted;
        if (!deleted)
            continue;
        TrashedSortKey key{at, deleted->microsecondsSinceEpoch(), 0, 0, at, false, false};
        if (row.categorySlot >= 0)
            setTrashedCategory(key, m_categories, lastSlot[size_t(row.categorySlot)]);
        trashed.push_back(key);
    }
    sortTrashed(trashed, m_prompts);
    m_trash.reserve(qsizetype(trashed.size()));
    for (const TrashedSortKey& t : trashed)
        m_trash.append(m_storedKeys[t.at]);
}

const PromptEntry& PreparedPrompts::entry(int key) const {
    // A prompt that went keeps its key unused; it reads as an empty record.
    static const PromptEntry none;
    const qsizetype at = m_rows[size_t(key)].at;
    return at < 0 ? none : m_prompts[at];
}

const PromptEntry* PreparedPrompts::find(const QString& id) const {
    const int key = keyOf(id);
    return key < 0 ? nullptr : &entry(key);
}

const PromptCategory* PreparedPrompts::categoryOf(int key) const {
    const int slot = m_rows[size_t(key)].categorySlot;
    return slot < 0 ? nullptr : &m_categories[slot];
}

const PromptCategory* PreparedPrompts::category(const QString& id) const {
    const int slot = m_slotByCategoryId.value(id, -1);
    return slot < 0 ? nullptr : &m_categories[slot];
}

QList<int> PreparedPrompts::beforeSearch(const PromptFilter& filter) const {
    if (filter.trashView)
        return m_trash;
    if (filter.categoryId)
        return livePromptsOf(*filter.categoryId);
    return m_allPrompts;
}

void PreparedPrompts::planSearchIndex(const QList<int>& refolded) {
    SearchIndex::Source source;
    auto [base, baseIsBuilt] =
        m_searchPlan ? m_searchPlan->baseForNext() : std::pair<std::shared_ptr<const SearchIndex>, bool>{};
    // Keys the last plan was to fold still need it when that plan was never built.
    if (baseIsBuilt || !base)
        m_refold.assign(m_rows.size(), false);
    m_refold.resize(m_rows.size(), false);
    for (const int key : refolded)
        m_refold[size_t(key)] = true;
    source.base = std::move(base);
    source.refold = m_refold;
    source.prompts = m_prompts;
    source.order.reserve(size_t(m_storedKeys.size()));
    source.categorySlots.resize(m_rows.size(), -1);
    for (const int key : std::as_const(m_storedKeys)) {
        const Row& row = m_rows[size_t(key)];
        source.order.emplace_back(key, row.at);
        source.categorySlots[size_t(key)] = row.categorySlot;
    }
    source.categoryNames = m_foldedCategoryNames;
    m_searchPlan = std::make_shared<SearchIndexPlan>(std::move(source));
}

QList<int> PreparedPrompts::matching(const QList<int>& keys, const QString& query) const {
    if (query.isEmpty())
        return keys;
    if (!m_searchPlan)
        return {};
    return m_searchPlan->index()->matching(keys, query);
}

QList<int> PreparedPrompts::matchingEach(const QList<int>& keys, const QString& query) const {
    if (query.isEmpty())
        return keys;
    const QVarLengthArray<bool, 64> categoryMatches = categoryNameMatches(m_foldedCategoryNames, query);
    QList<int> found;
    for (const int key : keys) {
        const int slot = m_rows[size_t(key)].categorySlot;
        const PromptEntry& p = entry(key);
        if ((slot >= 0 && categoryMatches[slot]) || p.title.toLower().contains(query) ||
            p.prompt.toLower().contains(query))
            found.append(key);
    }
    return found;
}

QList<PromptEntry> PreparedPrompts::entries(const QList<int>& keys) const {
    QList<PromptEntry> list;
    list.reserve(keys.size());
    for (const int key : keys)
        list.append(entry(key));
    return list;
}

QStringList PreparedPrompts::ids(const QList<int>& keys) const {
    QStringList list;
    list.reserve(keys.size());
    for (const int key : keys)
        list.append(entry(key).id);
    return list;
}

} // namespace lw
