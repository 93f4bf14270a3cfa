// SPDX-License-Identifier: MIT
#include "library/rules/PromptQuery.h"

#include <vector>

namespace lw {

PromptQuery::PromptQuery(const PreparedPrompts& library, QObject* parent)
    : QObject(parent), m_library(library) {
    m_worker.setMaxThreadCount(1);
    m_worker.setObjectName(QStringLiteral("PromptSearch"));
}

PromptQuery::~PromptQuery() {
    m_latest->store(0);
    m_worker.clear();
    m_worker.waitForDone();
}

bool PromptQuery::refilter(const PromptFilter& filter) {
    prepareIndex();
    QList<int> before = m_library.beforeSearch(filter);
    // The prepared lists are shared: the same list means the search result still holds.
    if (before.isSharedWith(m_beforeSearch))
        return false;
    m_beforeSearch = std::move(before);
    m_visibleValid = false;
    m_recentSearches.clear();
    cancelPending();
    if (!m_visibleQuery.isEmpty()) {
        // Until the search over the new list is found, the last result as far as the new
        // list still holds it, in the new list's order.
        std::vector<bool> shown(size_t(m_library.keyLimit()), false);
        for (const int key : std::as_const(m_visibleKeys)) {
            if (key < m_library.keyLimit())
                shown[size_t(key)] = true;
        }
        QList<int> kept;
        for (const int key : std::as_const(m_beforeSearch)) {
            if (shown[size_t(key)])
                kept.append(key);
        }
        m_visibleKeys = std::move(kept);
    }
    return true;
}

void PromptQuery::prepareIndex() {
    const std::shared_ptr<SearchIndexPlan>& plan = m_library.searchPlan();
    if (!plan || m_library.keyLimit() < m_workerFrom || m_preparedPlan.lock() == plan)
        return;
    m_preparedPlan = plan;
    m_worker.start([weak = std::weak_ptr<SearchIndexPlan>(plan)] {
        // A plan the library has let go of is not needed any more.
        if (const std::shared_ptr<SearchIndexPlan> later = weak.lock())
            (void)later->index();
    });
}

void PromptQuery::cancelPending() {
    m_pendingSequence = 0;
    m_pendingQuery.clear();
    m_latest->store(++m_lastSequence);
}

void PromptQuery::search(const QString& searchText) {
    const QString query = searchQuery(searchText);
    if (m_visibleValid && query == m_visibleQuery) {
        if (pending())
            cancelPending();
        return;
    }
    if (pending() && query == m_pendingQuery)
        return;
    const bool narrowing = m_visibleValid && !m_visibleQuery.isEmpty() && query.contains(m_visibleQuery);
    if (query.isEmpty()) {
        cancelPending();
        m_visibleQuery = query;
        m_visibleValid = true;
        m_visibleKeys = m_beforeSearch;
        return;
    }
    for (const auto& [recent, keys] : std::as_const(m_recentSearches)) {
        if (recent == query) {
            cancelPending();
            m_visibleQuery = query;
            m_visibleValid = true;
            m_visibleKeys = keys;
            return;
        }
    }
    // A text that contains the longer query contains the shorter one.
    const QList<int> base = narrowing ? m_visibleKeys : m_beforeSearch;
    // A long list is searched on the worker, over the index's plan; without a plan yet it is
    // searched here like a short one, so that a search never waits for a worker that has
    // nothing to search with.
    if (base.size() >= m_workerFrom) {
        if (std::shared_ptr<SearchIndexPlan> plan = m_library.searchPlan()) {
            startSearch(query, base, std::move(plan));
            return;
        }
    }
    cancelPending();
    // A large library's index may still be on its way: a short list is searched without it
    // rather than waiting.
    const bool useIndex = m_library.searchIndexBuilt() || m_library.keyLimit() < m_workerFrom;
    m_visibleKeys = useIndex ? m_library.matching(base, query) : m_library.matchingEach(base, query);
    m_visibleQuery = query;
    m_visibleValid = true;
    remember(query, m_visibleKeys);
}

void PromptQuery::startSearch(const QString& query, const QList<int>& base,
                              std::shared_ptr<SearchIndexPlan> plan) {
    const quint64 sequence = ++m_lastSequence;
    m_latest->store(sequence);
    m_pendingSequence = sequence;
    m_pendingQuery = query;
    m_worker.start([this, plan, base, query, sequence, latest = m_latest] {
        // Typing on has made a newer query: this one is not searched.
        if (latest->load() != sequence)
            return;
        QList<int> found = plan->index()->matching(base, query);
        QMetaObject::invokeMethod(
            this, [this, sequence, query, found = std::move(found)] { finishSearch(sequence, query, found); },
            Qt::QueuedConnection);
    });
}

void PromptQuery::finishSearch(quint64 sequence, const QString& query, const QList<int>& found) {
    // Only the latest query's result is shown.
    if (sequence != m_pendingSequence)
        return;
    m_pendingSequence = 0;
    m_pendingQuery.clear();
    m_visibleKeys = found;
    m_visibleQuery = query;
    m_visibleValid = true;
    remember(query, found);
    Q_EMIT visibleChanged();
}

void PromptQuery::remember(const QString& query, const QList<int>& keys) {
    constexpr qsizetype kRecentSearches = 16;
    // The kept results are bounded by their keys too: over 200,000 prompts sixteen results
    // of short queries would hold some 13 MB for as long as the list is shown.
    constexpr qsizetype kRecentKeys = 400000;
    if (m_recentSearches.size() == kRecentSearches)
        m_recentSearches.removeFirst();
    m_recentSearches.append({query, keys});
    qsizetype kept = 0;
    for (const auto& recent : std::as_const(m_recentSearches))
        kept += recent.second.size();
    while (kept > kRecentKeys && m_recentSearches.size() > 1) {
        kept -= m_recentSearches.first().second.size();
        m_recentSearches.removeFirst();
    }
}

} // namespace lw
