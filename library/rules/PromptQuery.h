// SPDX-License-Identifier: MIT
#pragma once

#include "library/rules/PreparedPrompts.h"
#include "library/rules/PromptListRules.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace lw {

// The prompt list the main page shows: the prompts that pass the filter (the list before
// the search), and of those the ones that match the search, as keys of the prepared
// library. Keeps the results of the queries just typed, so that typing on narrows the
// last result and erasing goes back through the cached ones instead of searching again.
//
// A search over a long list runs on a worker thread of its own, which also builds the
// search index of a large library as soon as the library changes: the keystroke returns
// at once, the list keeps showing the last result, and the result of the latest query
// (only that one) replaces it when it is found, with visibleChanged().
class PromptQuery : public QObject {
    Q_OBJECT

  public:
    explicit PromptQuery(const PreparedPrompts& library, QObject* parent = nullptr);
    ~PromptQuery() override;

    // The prompts of `filter` now; false (and the cache kept) when that is the same list.
    bool refilter(const PromptFilter& filter);
    // The matches of `searchText` (as the search field has it) over the filtered list.
    void search(const QString& searchText);

    [[nodiscard]] const QList<int>& beforeSearch() const { return m_beforeSearch; }
    [[nodiscard]] const QList<int>& visible() const { return m_visibleKeys; }
    // A search runs on the worker; visible() is the list before it.
    [[nodiscard]] bool pending() const { return m_pendingSequence != 0; }

    // Lists of at least `count` prompts are searched on the worker, and libraries of at
    // least that many get their index built there.
    void setWorkerFrom(qsizetype count) { m_workerFrom = count; }

  Q_SIGNALS:
    // A search that ran on the worker has replaced visible().
    void visibleChanged();

  private:
    // Starts building the library's index on the worker, once per plan.
    void prepareIndex();
    void startSearch(const QString& query, const QList<int>& base, std::shared_ptr<SearchIndexPlan> plan);
    void finishSearch(quint64 sequence, const QString& query, const QList<int>& found);
    void remember(const QString& query, const QList<int>& keys);
    // Drops the search on the worker: its result, when it comes, is not shown.
    void cancelPending();

    const PreparedPrompts& m_library;
    QList<int> m_beforeSearch;
    QList<int> m_visibleKeys;
    // The query m_visibleKeys is the whole result of over m_beforeSearch; a longer query
    // that contains it only narrows that list.
    QString m_visibleQuery;
    bool m_visibleValid = false;
    // The query the worker is searching for; its sequence number, 0 for none.
    QString m_pendingQuery;
    quint64 m_pendingSequence = 0;
    quint64 m_lastSequence = 0;
    // The latest sequence number, read by the worker to skip searches nobody waits for.
    std::shared_ptr<std::atomic<quint64>> m_latest = std::make_shared<std::atomic<quint64>>(0);
    // The last results over m_beforeSearch by query.
    QList<QPair<QString, QList<int>>> m_recentSearches;
    qsizetype m_workerFrom = 50000;
    std::weak_ptr<SearchIndexPlan> m_preparedPlan;
    // One thread: jobs run in the order they were given, so a search given after a change
    // of the library finds the index of the changed one.
    QThreadPool m_worker;
};

} // namespace lw
