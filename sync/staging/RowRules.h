// SPDX-License-Identifier: MIT
#pragma once

#include "db/QueryResult.h"
#include "engine/log/Diagnostics.h"
#include "engine/time/DateTime.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace lw {

// The rules that the staging merge, its remote reads and the sort-order normalisation
// share. A row is a column → value map as the local database or the backend returns
// it; a row is live when its deleted_at is null. Values of the wrong kind are absorbed:
// a non-text id or origin counts as none, a non-numeric sort order as 0, an unparsable
// time as none (or the epoch where rowTimeOrEpoch is used).
using Row = QVariantMap;
using RowsById = QHash<QString, Row>;
// origin_id → the one row that stands for that origin.
using OriginIndex = QHash<QString, Row>;
// The origins of rows that stand for a catalogue sample start with this.
inline const QString kSampleOriginPrefix = QStringLiteral("sample:");

// One row's place in an ordered list.
struct SortEntry {
    QString id;
    std::optional<QString> originId;
    double sortOrder = 0;
    DateTime createdAt;

    friend bool operator==(const SortEntry&, const SortEntry&) = default;
};

// What one staging merge wrote: the target ids per table, whether ids were kept (the
// same account's staging) and the account's live rows the merge did not write.
struct StagingMergeResult {
    QSet<QString> categoryIds;
    QSet<QString> promptIds;
    bool preserveIds = false;
    QList<SortEntry> remoteOnlyCategorySort;
    QList<SortEntry> remoteOnlyPromptSort;

    [[nodiscard]] bool hasMergedRows() const { return !categoryIds.isEmpty() || !promptIds.isEmpty(); }
};

// Counted id remappings with the first five as a log preview.
struct IdRemapStats {
    int count = 0;
    QVariantList preview;
};

// A text read as an ISO-8601 date or date-time ("Z" or an offset gives UTC, none local
// time); a QDateTime is taken as it is; anything else, or text that does not parse,
// gives none.
[[nodiscard]] std::optional<DateTime> parseRowTime(const QVariant& value);
[[nodiscard]] DateTime rowTimeOrEpoch(const QVariant& value);
// The UTC ISO-8601 form of every time the merge writes.
[[nodiscard]] QString utcTimeText(const DateTime& time);
[[nodiscard]] std::optional<QString> nonEmptyText(const QVariant& value);
[[nodiscard]] bool isLiveRow(const Row& row);
// The sort_order as a number, 0 when it is none.
[[nodiscard]] double sortOrderOf(const QVariant& value);

// Whether `candidate` should replace `current`: the later updated_at wins; on the same
// instant (and zone kind) a live row beats a deleted one, then the smaller id wins.
[[nodiscard]] bool preferRow(const Row& candidate, const Row& current);

// The account's counterpart of a staged row: an origin match under another id wins
// over an id match; then the id match, then the origin match.
[[nodiscard]] std::optional<Row> resolveTargetRow(const Row& staged, const RowsById& byId,
                                                  const OriginIndex& byOrigin);
[[nodiscard]] std::optional<QString> resolveTargetId(const Row& staged, const RowsById& byId,
                                                     const OriginIndex& byOrigin);
[[nodiscard]] QSet<QString> targetIdSet(const QList<Row>& rows, const QHash<QString, QString>& idMap);

// Rows with a non-empty id and origin, one per origin chosen by preferRow.
[[nodiscard]] OriginIndex indexRowsByOrigin(const QList<Row>& rows);
void mergeRowsByOrigin(OriginIndex& into, const OriginIndex& other);
[[nodiscard]] QSet<QString> idSet(const QList<Row>& rows);
[[nodiscard]] QSet<QString> originIdSet(const QList<Row>& rows);
[[nodiscard]] QList<Row> filterRowsByIds(const QList<Row>& rows, const QSet<QString>& ids);

// By sortOrder, then createdAt, then id (ordinal).
[[nodiscard]] int compareSortEntries(const SortEntry& a, const SortEntry& b);
void sortEntries(QList<SortEntry>& entries);
[[nodiscard]] std::optional<double> minSortOrder(const QList<SortEntry>& entries);
[[nodiscard]] std::optional<double> maxSortOrder(const QList<SortEntry>& entries);
[[nodiscard]] SortEntry sortEntryOf(const Row& row, const QString& id);
// label+"MinSortOrder", label+"MaxSortOrder" and label+"Preview" (first five, sorted).
void addSortPreview(Diagnostics& log, const QString& label, const QList<SortEntry>& entries);

// Entries for the rows whose target is not yet stored locally.
[[nodiscard]] QList<SortEntry> buildSortEntries(const QList<Row>& rows, const QHash<QString, QString>& idMap,
                                                const QSet<QString>& storedIds);
// base − n … base − 1 in compareSortEntries order (0 … n − 1 without a base).
[[nodiscard]] QHash<QString, double> assignNewSortOrders(QList<SortEntry>& entries,
                                                         std::optional<double> base);

[[nodiscard]] IdRemapStats originRemapStats(const QList<Row>& staged, const OriginIndex& remoteByOrigin);
[[nodiscard]] IdRemapStats targetRemapStats(const QList<Row>& rows, const QHash<QString, QString>& idMap);

// Consecutive slices of at most n items.
template <typename T> [[nodiscard]] QList<QList<T>> chunkList(const QList<T>& items, qsizetype n) {
    QList<QList<T>> chunks;
    for (qsizetype i = 0; i < items.size(); i += n)
        chunks.append(items.mid(i, n));
    return chunks;
}

// The rows of a local query result.
[[nodiscard]] QList<Row> rowsOf(const QueryResult& result);

// The two synced tables, in the local database and on the backend.
inline const QString kCategoriesTable = QStringLiteral("prompt_categories");
inline const QString kPromptsTable = QStringLiteral("prompt_entries");

// n bind marks for an IN (...) list: "?,?,?".
[[nodiscard]] QString sqlPlaceholders(qsizetype n);

} // namespace lw
