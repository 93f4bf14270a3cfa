// SPDX-License-Identifier: MIT
#pragma once

#include "library/PreparedPrompts.h"
#include "library/PromptListRules.h"

#include <QList>
#include <QPair>
#include <QString>

namespace lw {

// The prompt list the main page shows: the prompts that pass the filter (the list before
// the search), and of those the ones that match the search, as keys of the prepared
// library. Keeps the results of the queries just typed, so that typing on narrows the
// last result and erasing goes back through the cached ones instead of searching again.
class PromptQuery {
  public:
    explicit PromptQuery(const PreparedPrompts& library) : m_library(library) {}

    // The prompts of `filter` now; false (and the cache kept) when that is the same list.
    bool refilter(const PromptFilter& filter);
    // The matches of `searchText` (as the search field has it) over the filtered list.
    void search(const QString& searchText);

    [[nodiscard]] const QList<int>& beforeSearch() const { return m_beforeSearch; }
    [[nodiscard]] const QList<int>& visible() const { return m_visibleKeys; }

  private:
    const PreparedPrompts& m_library;
    QList<int> m_beforeSearch;
    QList<int> m_visibleKeys;
    // The query m_visibleKeys was found with; a longer query that contains it only
    // narrows that list.
    QString m_visibleQuery;
    bool m_visibleValid = false;
    // The last results over m_beforeSearch by query.
    QList<QPair<QString, QList<int>>> m_recentSearches;
};

} // namespace lw
