// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/PromptCategory.h"
#include "data/state/PromptEntry.h"
#include "library/rules/PromptListRules.h"
#include "library/rules/SearchIndex.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace lw {

// The holders' prompts as the main page's lists use them, kept between publications:
// one prepared row per prompt, a small integer key per prompt id that stays the same
// while the prompt exists (the list models diff these keys), the sequences of keys that
// the filters show, and the plan of the search index (the lower-cased titles and texts,
// made when prompts change, not at every keystroke, and only when a search or a worker
// asks for it). A search or a filter switch then only walks keys.
class PreparedPrompts {
  public:
    struct Update {
        // Keys of prompts that stayed but whose record changed.
        QList<int> changedKeys;
        bool categoriesChanged = false;
        bool promptsChanged = false;
    };

    // Takes the holders' current lists (all rows, trashed ones included, in stored order).
    Update update(const QList<PromptCategory>& categories, const QList<PromptEntry>& prompts);

    // Every key is below this.
    [[nodiscard]] int keyLimit() const { return int(m_rows.size()); }
    // -1 when no prompt has the id.
    [[nodiscard]] int keyOf(const QString& id) const { return m_keyById.value(id, -1); }
    [[nodiscard]] const PromptEntry& entry(int key) const;
    [[nodiscard]] const PromptEntry* find(const QString& id) const;
    // The prompt's category among all categories (trashed ones too), or none.
    [[nodiscard]] const PromptCategory* categoryOf(int key) const;
    [[nodiscard]] const PromptCategory* category(const QString& id) const;

    [[nodiscard]] const QList<PromptCategory>& liveCategories() const { return m_liveCategories; }
    [[nodiscard]] int liveCount() const { return m_liveCount; }
    [[nodiscard]] int trashCount() const { return int(m_trash.size()); }
    [[nodiscard]] qint64 liveCount(const QString& categoryId) const {
        return m_liveByCategory.value(categoryId).size();
    }
    [[nodiscard]] qint64 trashedCount(const QString& categoryId) const {
        return m_trashedByCategory.value(categoryId);
    }

    // "All Prompts" (each live category's live prompts, then the orphans).
    [[nodiscard]] const QList<int>& allPrompts() const { return m_allPrompts; }
    [[nodiscard]] QStringList allPromptIds() const { return ids(m_allPrompts); }
    [[nodiscard]] QList<int> livePromptsOf(const QString& categoryId) const {
        return m_liveByCategory.value(categoryId);
    }
    [[nodiscard]] const QList<int>& trash() const { return m_trash; }
    // The list of the filter before the search.
    [[nodiscard]] QList<int> beforeSearch(const PromptFilter& filter) const;

    // The keys of `keys` whose lower-cased title, text or category name contains `query`
    // (already in searchQuery()'s form), in order. Builds the search index unless it is built.
    [[nodiscard]] QList<int> matching(const QList<int>& keys, const QString& query) const;
    // The same without the index: each prompt lower-cased as it is looked at, for a few
    // prompts while the index of a large library is still being built.
    [[nodiscard]] QList<int> matchingEach(const QList<int>& keys, const QString& query) const;
    // The index of the current prompts, built by the first caller of its index() (any thread).
    [[nodiscard]] const std::shared_ptr<SearchIndexPlan>& searchPlan() const { return m_searchPlan; }
    [[nodiscard]] bool searchIndexBuilt() const { return m_searchPlan && m_searchPlan->built(); }

    [[nodiscard]] QList<PromptEntry> entries(const QList<int>& keys) const;
    [[nodiscard]] QStringList ids(const QList<int>& keys) const;

  private:
    struct Row {
        // Where the record is in m_prompts (the holders' list, not copied); -1 once gone.
        qsizetype at = -1;
        // Position in m_categories, -1 when no category has the prompt's category id.
        int categorySlot = -1;
        bool present = false;
        // The update that last saw the prompt.
        int seen = 0;
    };

    void updateCategories(const QList<PromptCategory>& categories);
    void updateSequences();
    // A new plan of the search index, on the last built one; `refolded`: keys whose texts
    // are new or changed since the last plan.
    void planSearchIndex(const QList<int>& refolded);
    void updateTrash();

    std::vector<Row> m_rows;
    QHash<QString, int> m_keyById;
    int m_generation = 0;

    QList<PromptCategory> m_categories;
    QList<PromptEntry> m_prompts;
    // The keys of m_prompts in order, each once.
    QList<int> m_storedKeys;
    QHash<QString, int> m_slotByCategoryId;
    QStringList m_foldedCategoryNames;
    QList<PromptCategory> m_liveCategories;

    int m_liveCount = 0;
    QList<int> m_allPrompts;
    QHash<QString, QList<int>> m_liveByCategory;
    QHash<QString, qint64> m_trashedByCategory;
    QList<int> m_trash;

    std::shared_ptr<SearchIndexPlan> m_searchPlan;
    // By key: texts new or changed since the index the plan builds on.
    std::vector<bool> m_refold;
};

} // namespace lw
