// SPDX-License-Identifier: MIT
#include "library/PromptQuery.h"

namespace lw {

bool PromptQuery::refilter(const PromptFilter& filter) {
    QList<int> before = m_library.beforeSearch(filter);
    // The prepared lists are shared: the same list means the search result still holds.
    if (before.isSharedWith(m_beforeSearch))
        return false;
    m_beforeSearch = std::move(before);
    m_visibleValid = false;
    m_recentSearches.clear();
    return true;
}

void PromptQuery::search(const QString& searchText) {
    const QString query = searchQuery(searchText);
    if (m_visibleValid && query == m_visibleQuery)
        return;
    const bool narrowing = m_visibleValid && !m_visibleQuery.isEmpty() && query.contains(m_visibleQuery);
    m_visibleQuery = query;
    m_visibleValid = true;
    if (query.isEmpty()) {
        m_visibleKeys = m_beforeSearch;
        return;
    }
    for (const auto& [recent, keys] : std::as_const(m_recentSearches)) {
        if (recent == query) {
            m_visibleKeys = keys;
            return;
        }
    }
    // A text that contains the longer query contains the shorter one.
    m_visibleKeys = m_library.matching(narrowing ? m_visibleKeys : m_beforeSearch, query);
    constexpr qsizetype kRecentSearches = 16;
    // The kept results are bounded by their keys too: over 200,000 prompts sixteen results
    // of short queries would hold some 13 MB for as long as the list is shown.
    constexpr qsizetype kRecentKeys = 400000;
    if (m_recentSearches.size() == kRecentSearches)
        m_recentSearches.removeFirst();
    m_recentSearches.append({query, m_visibleKeys});
    qsizetype kept = 0;
    for (const auto& recent : std::as_const(m_recentSearches))
        kept += recent.second.size();
    while (kept > kRecentKeys && m_recentSearches.size() > 1) {
        kept -= m_recentSearches.first().second.size();
        m_recentSearches.removeFirst();
    }
}

} // namespace lw
