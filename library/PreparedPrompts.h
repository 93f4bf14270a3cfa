// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/PromptCategory.h"
#include "data/state/PromptEntry.h"
#include "library/PromptListRules.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace lw {

// The holders' prompts as the main page's lists use them, kept between publications:
// one prepared row per prompt with its lower-cased title and text (made when the prompt
// changes, not at every keystroke), a small integer key per prompt id that stays the
// same while the prompt exists (the list models diff these keys), and the sequences of
// keys that the filters show. A search or a filter switch then only walks keys.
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
    [[nodiscard]] const QStringList& allPromptIds() const { return m_allPromptIds; }
    [[nodiscard]] QList<int> livePromptsOf(const QString& categoryId) const {
        return m_liveByCategory.value(categoryId);
    }
    [[nodiscard]] const QList<int>& trash() const { return m_trash; }
    // The list of the filter before the search.
    [[nodiscard]] QList<int> beforeSearch(const PromptFilter& filter) const;

    // The keys of `keys` whose lower-cased title, text or category name contains `query`
    // (already in searchQuery()'s form), in order.
    [[nodiscard]] QList<int> matching(const QList<int>& keys, const QString& query) const;

    [[nodiscard]] QList<PromptEntry> entries(const QList<int>& keys) const;
    [[nodiscard]] QStringList ids(const QList<int>& keys) const;

  private:
    struct Row {
        // Where the record is in m_prompts (the holders' list, not copied); -1 once gone.
        qsizetype at = -1;
        // The lower-cased title and text live only in m_arena (one copy of the texts less
        // in memory): the title at foldedAt, then NUL, the text, NUL. -1 until placed.
        qsizetype foldedAt = -1;
        qsizetype titleLength = 0;
        qsizetype textLength = 0;
        // Position in m_categories, -1 when no category has the prompt's category id.
        int categorySlot = -1;
        bool present = false;
        // The update that last saw the prompt.
        int seen = 0;
    };

    void updateCategories(const QList<PromptCategory>& categories);
    void updateSequences();
    void updateTrash();
    void updateArena();
    // Whether the arena can stay as it is; then drops the places of the prompts that went.
    [[nodiscard]] bool keepArena();
    [[nodiscard]] bool rowMatches(const Row& row, QStringView query) const;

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
    QStringList m_allPromptIds;
    QHash<QString, QList<int>> m_liveByCategory;
    QHash<QString, qint64> m_trashedByCategory;
    QList<int> m_trash;

    // The lower-cased titles and texts of all prompts, each as title, NUL, text, NUL, so
    // that a search over many prompts is one scan of one text. Built in stored order; a
    // later order or prompts that went leave it as it is (see keepArena()).
    QString m_arena;
    // In arena order: where each prompt's title starts in m_arena, and its key.
    std::vector<qsizetype> m_arenaStarts;
    std::vector<int> m_arenaKeys;
    // New and changed rows, whose texts the next arena build lower-cases.
    QSet<int> m_unfolded;
};

} // namespace lw
