// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/PromptEntry.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace lw {

// Per lower-cased category name: whether it contains `query`.
[[nodiscard]] QVarLengthArray<bool, 64> categoryNameMatches(const QStringList& names, const QString& query);

// The lower-cased titles and texts of a library's prompts, for the main page's search:
// each prompt as title, NUL, text, NUL, so that a search over many prompts is one scan of
// one text. Texts that lower-case to Latin-1 (most of them) are kept a byte a character;
// the others as UTF-16. Immutable once built, so a search may read it on any thread while
// the page goes on with the next library.
class SearchIndex {
  public:
    // What an index is made from.
    struct Source {
        // The holders' list the texts are read from (shared, never written).
        QList<PromptEntry> prompts;
        // In stored order: each prompt's key and its place in `prompts`.
        std::vector<std::pair<int, qsizetype>> order;
        // By key: the prompt's place in `categoryNames`, -1 for none.
        std::vector<int> categorySlots;
        // Lower-cased.
        QStringList categoryNames;
        // A built index whose folded texts are taken over for the keys `refold` does not
        // mark (by key; a key past its end is marked).
        std::shared_ptr<const SearchIndex> base;
        std::vector<bool> refold;
    };

    [[nodiscard]] static std::shared_ptr<const SearchIndex> build(const Source& source);

    // The keys of `keys` whose lower-cased title, text or category name contains `query`
    // (already lower-cased and trimmed), in order. Every key must be one the index was
    // built with.
    [[nodiscard]] QList<int> matching(const QList<int>& keys, const QString& query) const;

  private:
    struct Entry {
        // Where the title starts in its arena; -1: no prompt of this key.
        qsizetype at = -1;
        int titleLength = 0;
        int textLength = 0;
        bool wide = false;
    };
    [[nodiscard]] bool entryMatches(const Entry& entry, QStringView query, const QByteArray& narrowQuery,
                                    bool narrowable) const;
    // Marks the keys of `keys` (in text order) whose title or text holds a match that
    // `find(from)` (the next match's place in the arena, -1 for none) reports.
    template <typename Find>
    void scan(qsizetype arenaSize, qsizetype length, const std::vector<int>& keys, Find find,
              std::vector<bool>& hit) const;

    // The place of the next match of `needle` in m_narrow at or after `from`, -1 for none.
    [[nodiscard]] qsizetype findNarrow(qsizetype from, const QByteArray& needle) const;

    // By key.
    std::vector<Entry> m_entries;
    QByteArray m_narrow;
    // How often each byte occurs in m_narrow: a scan looks for the query's rarest byte.
    std::array<qsizetype, 256> m_byteCounts{};
    QString m_wide;
    std::vector<int> m_narrowKeys;
    std::vector<int> m_wideKeys;
    std::vector<int> m_categorySlots;
    QStringList m_categoryNames;
};

// An index to be built from its source, once, by the first thread that asks for it; the
// source (and with it the index it builds on) is let go when it is built.
class SearchIndexPlan {
  public:
    explicit SearchIndexPlan(SearchIndex::Source source) : m_source(std::move(source)) {}

    // Builds the index unless it is built; a second caller waits for the first.
    [[nodiscard]] std::shared_ptr<const SearchIndex> index();
    // The index if it is built.
    [[nodiscard]] std::shared_ptr<const SearchIndex> built() const;
    // What the next plan builds on: this index when it is built (true), else the index
    // this one builds on (false), whose folded texts for the keys this one refolds are stale.
    [[nodiscard]] std::pair<std::shared_ptr<const SearchIndex>, bool> baseForNext() const;

  private:
    mutable QMutex m_building;
    mutable QMutex m_state;
    SearchIndex::Source m_source;
    std::shared_ptr<const SearchIndex> m_index;
};

} // namespace lw
