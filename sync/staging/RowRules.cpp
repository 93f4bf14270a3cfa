// SPDX-License-Identifier: MIT
#include "sync/staging/RowRules.h"

#include "engine/time/DateTimeTextConverter.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace lw {

// Holds the rules by which loosely typed row maps are read, matched and ordered. The readers for
// times, texts and numbers feed preferRow, which picks the one row that stands for an origin, and
// resolveTargetRow uses the resulting index to find the counterpart of a staged row. Sort entries
// made from the same rows are ordered by compareSortEntries and then numbered by
// assignNewSortOrders. The functions keep no state between calls; a row whose id is not a
// non-empty text is skipped wherever rows are collected by id.
std::optional<DateTime> parseRowTime(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::QDateTime)
        return DateTime::fromQDateTime(value.toDateTime());
    // A number would also convert through toString(), so other types are turned away before the
    // text is parsed.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return DateTimeTextConverter::tryFromText(value.toString());
}

// In preferRow a row without a readable updated_at therefore loses to one dated after the epoch.
DateTime rowTimeOrEpoch(const QVariant& value) {
    return parseRowTime(value).value_or(DateTime());
}

QString utcTimeText(const DateTime& time) {
    return DateTimeTextConverter::toText(time.toUtc());
}

// The type is tested, not converted: an integer id 5 gives none rather than "5".
std::optional<QString> nonEmptyText(const QVariant& value) {
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    QString text = value.toString();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Whatever non-null value deleted_at holds marks the row as deleted, even an empty text; it is not
// parsed as a time.
bool isLiveRow(const Row& row) {
    const QVariant deleted = row.value(u"deleted_at"_s);
    return !deleted.isValid() || deleted.isNull();
}

// Numbers held as text are not converted: "3" gives 0, just as null does.
double sortOrderOf(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return value.toDouble();
    default:
        return 0;
    }
}

bool preferRow(const Row& candidate, const Row& current) {
    const DateTime tc = rowTimeOrEpoch(candidate.value(u"updated_at"_s));
    const DateTime tk = rowTimeOrEpoch(current.value(u"updated_at"_s));
    // Rows of the same instant but different zones also leave here. The comparison is then false,
    // so the current row stays and neither deletion nor id is looked at.
    if (!(tc.isAtSameMomentAs(tk) && tc.zone() == tk.zone()))
        return tc.instant() > tk.instant();
    const bool candidateLive = isLiveRow(candidate);
    const bool currentLive = isLiveRow(current);
    if (candidateLive != currentLive)
        return candidateLive;
    const QString candidateId = nonEmptyText(candidate.value(u"id"_s)).value_or(QString());
    const QString currentId = nonEmptyText(current.value(u"id"_s)).value_or(QString());
    // The test is strict, so on equal ids the current row stays. A missing id counts as empty text
    // and sorts before the others.
    return QString::compare(candidateId, currentId, Qt::CaseSensitive) < 0;
}

std::optional<Row> resolveTargetRow(const Row& staged, const RowsById& byId, const OriginIndex& byOrigin) {
    const auto id = nonEmptyText(staged.value(u"id"_s));
    const auto origin = nonEmptyText(staged.value(u"origin_id"_s));
    std::optional<Row> idMatch;
    if (id) {
        const auto found = byId.constFind(*id);
        if (found != byId.constEnd())
            idMatch = *found;
    }
    std::optional<Row> originMatch;
    if (origin) {
        const auto found = byOrigin.constFind(*origin);
        if (found != byOrigin.constEnd())
            originMatch = *found;
    }
    if (!originMatch)
        return idMatch;
    const auto originMatchId = nonEmptyText(originMatch->value(u"id"_s));
    // With staged id "a" and an origin match whose id is "b", row "b" is returned even when byId
    // also holds "a". A staged row without an id differs from each id, so its origin match is
    // taken here too.
    if (originMatchId && originMatchId != id)
        return originMatch;
    // Reached when the origin match has the staged row's own id or no id at all; the row from byId
    // then goes first.
    return idMatch ? idMatch : originMatch;
}

// Gives none both when nothing matched and when the matched row has no text id.
std::optional<QString> resolveTargetId(const Row& staged, const RowsById& byId, const OriginIndex& byOrigin) {
    const auto row = resolveTargetRow(staged, byId, byOrigin);
    if (!row)
        return std::nullopt;
    return nonEmptyText(row->value(u"id"_s));
}

QSet<QString> targetIdSet(const QList<Row>& rows, const QHash<QString, QString>& idMap) {
    QSet<QString> out;
    for (const Row& row : rows) {
        const auto id = nonEmptyText(row.value(u"id"_s));
        if (!id)
            continue;
        // An id absent from the map reads as an empty text and is left out. Rows that share a
        // target count once, so the set can be smaller than the list.
        const QString target = idMap.value(*id);
        if (!target.isEmpty())
            out.insert(target);
    }
    return out;
}

namespace {
// Building and merging both go through here, so one row per origin is kept by the same rule
// wherever the row came from.
void putByOrigin(OriginIndex& index, const QString& origin, const Row& row) {
    const auto found = index.find(origin);
    if (found == index.end())
        index.insert(origin, row);
    else if (preferRow(row, *found))
        *found = row;
}
} // namespace

OriginIndex indexRowsByOrigin(const QList<Row>& rows) {
    OriginIndex index;
    for (const Row& row : rows) {
        const auto origin = nonEmptyText(row.value(u"origin_id"_s));
        if (!origin || !nonEmptyText(row.value(u"id"_s)))
            continue;
        putByOrigin(index, *origin, row);
    }
    return index;
}

// Rows of the other index compete with those already present; they do not simply overwrite them.
void mergeRowsByOrigin(OriginIndex& into, const OriginIndex& other) {
    for (auto it = other.cbegin(); it != other.cend(); ++it)
        putByOrigin(into, it.key(), it.value());
}

QSet<QString> idSet(const QList<Row>& rows) {
    QSet<QString> out;
    for (const Row& row : rows) {
        if (const auto id = nonEmptyText(row.value(u"id"_s)))
            out.insert(*id);
    }
    return out;
}

QSet<QString> originIdSet(const QList<Row>& rows) {
    QSet<QString> out;
    for (const Row& row : rows) {
        if (const auto origin = nonEmptyText(row.value(u"origin_id"_s)))
            out.insert(*origin);
    }
    return out;
}

QList<Row> filterRowsByIds(const QList<Row>& rows, const QSet<QString>& ids) {
    QList<Row> out;
    for (const Row& row : rows) {
        const auto id = nonEmptyText(row.value(u"id"_s));
        if (id && ids.contains(*id))
            out.append(row);
    }
    return out;
}

// Only the sign of the result counts, since QString::compare may return values other than -1 and
// 1. Times are compared as instants, whatever their zone.
int compareSortEntries(const SortEntry& a, const SortEntry& b) {
    if (a.sortOrder != b.sortOrder)
        return a.sortOrder < b.sortOrder ? -1 : 1;
    if (a.createdAt.instant() != b.createdAt.instant())
        return a.createdAt.instant() < b.createdAt.instant() ? -1 : 1;
    return QString::compare(a.id, b.id, Qt::CaseSensitive);
}

void sortEntries(QList<SortEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SortEntry& a, const SortEntry& b) { return compareSortEntries(a, b) < 0; });
}

// An empty list gives none, which keeps it apart from a list whose smallest value is 0.
std::optional<double> minSortOrder(const QList<SortEntry>& entries) {
    std::optional<double> out;
    for (const SortEntry& e : entries) {
        if (!out || e.sortOrder < *out)
            out = e.sortOrder;
    }
    return out;
}

std::optional<double> maxSortOrder(const QList<SortEntry>& entries) {
    std::optional<double> out;
    for (const SortEntry& e : entries) {
        if (!out || e.sortOrder > *out)
            out = e.sortOrder;
    }
    return out;
}

// The id is passed separately because buildSortEntries files a row under its target id, not its
// own.
SortEntry sortEntryOf(const Row& row, const QString& id) {
    return SortEntry{id, nonEmptyText(row.value(u"origin_id"_s)), sortOrderOf(row.value(u"sort_order"_s)),
                     rowTimeOrEpoch(row.value(u"created_at"_s))};
}

void addSortPreview(Diagnostics& log, const QString& label, const QList<SortEntry>& entries) {
    // Also guards the dereferences below, as the minimum and maximum of an empty list are none.
    if (entries.isEmpty())
        return;
    log.add(label + u"MinSortOrder"_s, *minSortOrder(entries));
    log.add(label + u"MaxSortOrder"_s, *maxSortOrder(entries));
    QList<SortEntry> sorted = entries;
    sortEntries(sorted);
    QVariantList preview;
    for (qsizetype i = 0; i < sorted.size() && i < 5; ++i) {
        const SortEntry& e = sorted.at(i);
        QVariantMap item{
            {u"id"_s, e.id}, {u"sortOrder"_s, e.sortOrder}, {u"createdAt"_s, utcTimeText(e.createdAt)}};
        if (e.originId)
            item.insert(u"originId"_s, *e.originId);
        preview.append(item);
    }
    log.add(label + u"Preview"_s, preview);
}

QList<SortEntry> buildSortEntries(const QList<Row>& rows, const QHash<QString, QString>& idMap,
                                  const QSet<QString>& storedIds) {
    QList<SortEntry> out;
    for (const Row& row : rows) {
        const auto id = nonEmptyText(row.value(u"id"_s));
        if (!id)
            continue;
        const QString target = idMap.value(*id);
        // Rows without a mapping get no entry, and neither do rows whose target already has a
        // place locally.
        if (target.isEmpty() || storedIds.contains(target))
            continue;
        out.append(sortEntryOf(row, target));
    }
    return out;
}

QHash<QString, double> assignNewSortOrders(QList<SortEntry>& entries, std::optional<double> base) {
    QHash<QString, double> out;
    if (entries.isEmpty())
        return out;
    // Sorts the caller's own list, so its order has changed when the function returns.
    sortEntries(entries);
    // With base 10 and three entries the start is 7 and they get 7, 8 and 9, directly below the
    // base.
    const double start = base ? *base - double(entries.size()) : 0.0;
    for (qsizetype j = 0; j < entries.size(); ++j)
        out.insert(entries.at(j).id, start + double(j));
    return out;
}

IdRemapStats originRemapStats(const QList<Row>& staged, const OriginIndex& remoteByOrigin) {
    IdRemapStats stats;
    for (const Row& row : staged) {
        const auto id = nonEmptyText(row.value(u"id"_s));
        const auto origin = nonEmptyText(row.value(u"origin_id"_s));
        if (!id || !origin)
            continue;
        const auto found = remoteByOrigin.constFind(*origin);
        if (found == remoteByOrigin.constEnd())
            continue;
        const auto remoteId = nonEmptyText(found->value(u"id"_s));
        if (!remoteId || *remoteId == *id)
            continue;
        // The count goes on after the preview is full: twelve remappings give a count of 12 and
        // five preview items.
        ++stats.count;
        if (stats.preview.size() < 5)
            stats.preview.append(
                QVariantMap{{u"originId"_s, *origin}, {u"localId"_s, *id}, {u"remoteId"_s, *remoteId}});
    }
    return stats;
}

IdRemapStats targetRemapStats(const QList<Row>& rows, const QHash<QString, QString>& idMap) {
    IdRemapStats stats;
    for (const Row& row : rows) {
        const auto id = nonEmptyText(row.value(u"id"_s));
        if (!id)
            continue;
        const auto found = idMap.constFind(*id);
        // constFind tells a missing mapping from a changed one; value() would return an empty
        // text, which would pass for a new id.
        if (found == idMap.constEnd() || *found == *id)
            continue;
        ++stats.count;
        if (stats.preview.size() < 5) {
            QVariantMap item{{u"localId"_s, *id}, {u"targetId"_s, *found}};
            if (const auto origin = nonEmptyText(row.value(u"origin_id"_s)))
                item.insert(u"originId"_s, *origin);
            stats.preview.append(item);
        }
    }
    return stats;
}

QList<Row> rowsOf(const QueryResult& result) {
    return result.rowMaps();
}

// Zero gives an empty text. The slices of chunkList hold at least one item, so a list built from
// them has at least one mark.
QString sqlPlaceholders(qsizetype n) {
    QStringList marks;
    marks.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        marks.append(u"?"_s);
    return marks.join(u","_s);
}

} // namespace lw
