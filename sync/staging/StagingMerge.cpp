// SPDX-License-Identifier: MIT
#include "sync/staging/StagingMerge.h"

#include "data/IdGenerator.h"
#include "sync/client/SyncDatabase.h"
#include "sync/staging/MergeWrites.h"
#include "sync/staging/SortOrderNormalizer.h"

#include <algorithm>
#include <array>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Oldest first by the parsed creation time, then by id. Ordering the texts would put
// "…:00Z" after "…:00.120Z" of the same second.
QList<Row> inCreationOrder(const QList<Row>& rows) {
    struct Keyed {
        qint64 created;
        QString id;
        qsizetype index;
    };
    std::vector<Keyed> keys;
    keys.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        keys.push_back({rowTimeOrEpoch(rows[i].value(u"created_at"_s)).microsecondsSinceEpoch(),
                        rows[i].value(u"id"_s).toString(), i});
    std::sort(keys.begin(), keys.end(), [](const Keyed& a, const Keyed& b) {
        return a.created != b.created ? a.created < b.created : a.id < b.id;
    });
    QList<Row> ordered;
    ordered.reserve(rows.size());
    for (const Keyed& key : keys)
        ordered.append(rows[key.index]);
    return ordered;
}

// What differs between the category and the prompt pass.
struct TableSpec {
    bool prompts = false;
    QString table;
    QString localTable;
    QStringList payload; // the three columns between origin_id and created_at
    QString noun;        // "category" / "prompt" in log texts
    QString Noun;        // "Category" / "Prompt" in log keys
};

const TableSpec kCategorySpec{false,
                              u"prompt_categories"_s,
                              u"prompt_categories_local"_s,
                              QStringList{u"name"_s, u"color"_s, u"icon"_s},
                              u"category"_s,
                              u"Category"_s};
const TableSpec kPromptSpec{true,
                            u"prompt_entries"_s,
                            u"prompt_entries_local"_s,
                            QStringList{u"category_id"_s, u"title"_s, u"prompt"_s},
                            u"prompt"_s,
                            u"Prompt"_s};

// Categories first: the prompt pass moves category_id along the category id map.
const std::array<const TableSpec*, 2> kSpecs{&kCategorySpec, &kPromptSpec};

QString text(const Row& row, const QString& column) {
    return nonEmptyText(row.value(column)).value_or(QString());
}

// Rows of one pass chosen for writing, one per target id: two staged rows that reach
// the same target (twins sharing an origin) would be two inserts of one key, which
// fails the whole merge, so the row preferRow prefers stands for both.
struct RowsToWrite {
    QList<Row> rows;
    QHash<QString, qsizetype> byTarget;
    int duplicateCount = 0;

    void add(const QString& target, const Row& row) {
        const auto found = byTarget.constFind(target);
        if (found == byTarget.constEnd()) {
            byTarget.insert(target, rows.size());
            rows.append(row);
            return;
        }
        ++duplicateCount;
        if (preferRow(row, rows.at(*found)))
            rows[*found] = row;
    }
};

QVariantList writeRow(const TableSpec& spec, const Row& staged, const QString& target,
                      const QString& toUserId, const QVariant& categoryId, const QVariant& updatedAt,
                      const QVariant& deletedAt, double sortOrder, const QVariant& lastModifiedBy) {
    QVariantList values{target, toUserId, staged.value(u"origin_id"_s)};
    for (const QString& column : spec.payload)
        values.append(spec.prompts && column == u"category_id"_s ? categoryId : staged.value(column));
    values << staged.value(u"created_at"_s) << updatedAt << deletedAt << sortOrder << lastModifiedBy;
    return values;
}

// The columns of a row that carry a write of their own at the account.
QStringList versionedColumns(const TableSpec& spec) {
    QStringList columns{u"origin_id"_s};
    columns << spec.payload << u"deleted_at"_s << u"sort_order"_s;
    return columns;
}

bool sameColumn(const QString& column, const QVariant& a, const QVariant& b) {
    if (column == u"sort_order"_s)
        return sortOrderOf(a) == sortOrderOf(b);
    if (column == u"deleted_at"_s) {
        const auto ta = parseRowTime(a);
        const auto tb = parseRowTime(b);
        return ta.has_value() == tb.has_value() && (!ta || ta->instant() == tb->instant());
    }
    const bool noA = !a.isValid() || a.isNull();
    const bool noB = !b.isValid() || b.isNull();
    if (noA || noB)
        return noA == noB;
    // The account's numbers come as JSON numbers, the staged ones as integers.
    bool numberA = false;
    bool numberB = false;
    const double da = a.toDouble(&numberA);
    const double db = b.toDouble(&numberB);
    if ((a.typeId() != QMetaType::QString || b.typeId() != QMetaType::QString) && numberA && numberB)
        return da == db;
    return a.toString() == b.toString();
}

// The columns of a staged row that this device changed: those its queued changes named
// when the account left, unless the row was edited again while signed out (then, as for
// a row without queued changes, every column that differs from the account's row).
QStringList changedColumns(const TableSpec& spec, const Row& staged, const Row& remote,
                           const std::optional<LocalStagingDiff>& diff) {
    const QStringList versioned = versionedColumns(spec);
    const QString id = text(staged, u"id"_s);
    if (diff) {
        const OrderedTextMap& queued = spec.prompts ? diff->queuedPromptColumns : diff->queuedCategoryColumns;
        const OrderedTextMap& stored =
            spec.prompts ? diff->storedPromptUpdatedAts : diff->storedCategoryUpdatedAts;
        const auto storedTime = parseRowTime(stored.value(id));
        const auto stagedTime = parseRowTime(staged.value(u"updated_at"_s));
        const bool editedSince = !storedTime || !stagedTime || stagedTime->instant() > storedTime->instant();
        const QString named = queued.value(id);
        if (queued.contains(id) && named != u"*"_s && !editedSince) {
            QStringList columns;
            for (const QString& column : named.split(u',', Qt::SkipEmptyParts)) {
                if (versioned.contains(column))
                    columns.append(column);
            }
            return columns;
        }
    }
    QStringList columns;
    for (const QString& column : versioned) {
        if (!sameColumn(column, staged.value(column), remote.value(column)))
            columns.append(column);
    }
    return columns;
}

// The account's row with the staged values of `columns` and the staged row's time, so
// that the upload's guard takes, column by column, whichever write is later; none when
// it would change nothing.
std::optional<Row> mergedRow(const Row& staged, const Row& remote, const QStringList& columns) {
    bool changes = false;
    Row merged = remote;
    merged.insert(u"id"_s, staged.value(u"id"_s));
    for (const QString& column : columns) {
        changes = changes || !sameColumn(column, staged.value(column), remote.value(column));
        merged.insert(column, staged.value(column));
    }
    if (!changes)
        return std::nullopt;
    merged.insert(u"updated_at"_s, staged.value(u"updated_at"_s));
    merged.insert(u"last_modified_by"_s, staged.value(u"last_modified_by"_s));
    return merged;
}

QList<SortEntry> remoteOnlyEntries(const QList<SortEntry>& sort, const QSet<QString>& written) {
    QList<SortEntry> out;
    for (const SortEntry& e : sort) {
        if (!written.contains(e.id))
            out.append(e);
    }
    return out;
}

QList<QVariantList> softDeleteRows(const TableSpec& spec, const OrderedTextMap& deletedUpdatedAts,
                                   const OrderedTextMap& deletedOriginIds, const RowsById& byId,
                                   const OriginIndex& byOrigin, const QString& deviceId,
                                   const QString& toUserId, const QString& mergeTime) {
    QList<QVariantList> out;
    for (const auto& [id, snapshotTime] : deletedUpdatedAts.entries()) {
        std::optional<Row> match;
        if (const auto found = byId.constFind(id); found != byId.constEnd())
            match = *found;
        if (!match) {
            const QString origin = deletedOriginIds.value(id);
            if (const auto found = byOrigin.constFind(origin);
                !origin.isEmpty() && found != byOrigin.constEnd())
                match = *found;
        }
        if (!match)
            continue;
        const auto lt = parseRowTime(snapshotTime);
        if (!lt)
            continue;
        const auto remoteTime = parseRowTime(match->value(u"updated_at"_s));
        // The account changed the row after it was staged: its edit wins.
        if (remoteTime && remoteTime->instant() > lt->instant())
            continue;
        // The account guards its rows against writes that are not newer than what it
        // holds, and the untouched account row carries the staged time itself; the
        // deletion is therefore stamped with the merge time (deleted_at keeps the
        // staged time).
        const QString ts = utcTimeText(*lt);
        const QString targetId = nonEmptyText(match->value(u"id"_s)).value_or(id);
        QVariantList values{targetId, toUserId, match->value(u"origin_id"_s)};
        for (const QString& column : spec.payload)
            values.append(match->value(column));
        values << match->value(u"created_at"_s) << std::max(mergeTime, ts) << ts
               << match->value(u"sort_order"_s) << deviceId;
        out.append(values);
    }
    return out;
}

// Where new rows go: below the account's smallest sort order as read from the backend,
// else below the smallest one stored locally, else from 0.
QCoro::Task<std::optional<double>> sortBase(SyncTransaction& tx, QString table, QString userId,
                                            QList<SortEntry> remoteOnly) {
    std::optional<double> base = minSortOrder(remoteOnly);
    if (!base)
        base = co_await mergewrites::minLiveSortOrder(tx, table, userId);
    co_return base;
}

// Writes one pass's rows and records them in the result.
QCoro::Task<> writePass(SyncTransaction& tx, const TableSpec* spec, QList<QVariantList> rows,
                        QSet<QString> targets, QList<SortEntry> remoteOnly, StagingMergeResult* result) {
    if (spec->prompts) {
        co_await mergewrites::upsertPromptRows(tx, rows);
        result->promptIds = targets;
        result->remoteOnlyPromptSort = remoteOnly;
    } else {
        co_await mergewrites::upsertCategoryRows(tx, rows);
        result->categoryIds = targets;
        result->remoteOnlyCategorySort = remoteOnly;
    }
}

} // namespace

StagingMerge::StagingMerge(LocalStaging& staging, StagingRemoteReads& reads, SortOrderNormalizer& normalizer,
                           Logger log)
    : m_staging(staging), m_reads(reads), m_normalizer(normalizer), m_log(std::move(log)) {}

QList<QVariantList> StagingMerge::categorySoftDeleteRows(const SameUserRemoteRows& remote,
                                                         const QString& deviceId, const QString& toUserId,
                                                         const QString& mergeTime) {
    return softDeleteRows(kCategorySpec, remote.deletedCategoryUpdatedAts, remote.deletedCategoryOriginIds,
                          remote.categoriesById, remote.categoriesByOrigin, deviceId, toUserId, mergeTime);
}

QList<QVariantList> StagingMerge::promptSoftDeleteRows(const SameUserRemoteRows& remote,
                                                       const QString& deviceId, const QString& toUserId,
                                                       const QString& mergeTime) {
    return softDeleteRows(kPromptSpec, remote.deletedPromptUpdatedAts, remote.deletedPromptOriginIds,
                          remote.promptsById, remote.promptsByOrigin, deviceId, toUserId, mergeTime);
}

std::function<QCoro::Task<StagingMergeResult>(SyncTransaction&)> StagingMerge::mergeBody(MergeInput input) {
    return [this, input](SyncTransaction& tx) { return runStagingMerge(tx, input); };
}

QCoro::Task<std::optional<StagingMergeResult>>
StagingMerge::mergeLocalStaging(bool preserveIds, QString toUserId, std::optional<LocalStagingDiff> diff) {
    if (toUserId.isEmpty())
        co_return std::nullopt;
    const QString stagedUserId = m_staging.deviceId();
    const bool staged = co_await m_staging.hasLocalStaging(stagedUserId);
    if (!staged) {
        m_log.info(u"No local staging data to merge: "_s + Diagnostics{{u"toUserId"_s, toUserId}}.toString());
        co_return std::nullopt;
    }
    MergeInput input;
    input.preserveIds = preserveIds;
    input.stagedUserId = stagedUserId;
    input.toUserId = toUserId;
    input.mergeTime = utcTimeText(nowUtc());
    input.diff = diff;
    if (preserveIds)
        input.sameUser = co_await m_reads.fetchRemoteForSameUserMerge(diff, stagedUserId, toUserId);
    else
        input.crossUser = co_await m_reads.fetchRemoteForCrossUserImport(stagedUserId, toUserId);
    auto body = mergeBody(std::move(input));
    StagingMergeResult result = co_await m_staging.database().writeTransaction(body);
    co_await m_staging.store().clearStagingSnapshot();
    co_return result;
}

QCoro::Task<StagingMergeResult> StagingMerge::runStagingMerge(SyncTransaction& tx, MergeInput input) {
    const StagingCounts before = co_await m_staging.countLocalStaging(tx, input.stagedUserId);
    Diagnostics start{{u"toUserId"_s, input.toUserId}, {u"preserveIds"_s, input.preserveIds}};
    before.addTo(start);
    m_log.info(u"Merge local staging start: "_s + start.toString());
    StagingMergeResult result;
    if (input.preserveIds)
        result = co_await mergeSameUserDelta(tx, input.stagedUserId, input.toUserId, input.mergeTime,
                                             input.diff, input.sameUser);
    else
        result = co_await importCrossUserByOrigin(tx, input.stagedUserId, input.toUserId, input.mergeTime,
                                                  input.crossUser);
    const Diagnostics ids{{u"toUserId"_s, input.toUserId},
                          {u"preserveIds"_s, result.preserveIds},
                          {u"localCategoryCount"_s, result.categoryIds.size()},
                          {u"localPromptCount"_s, result.promptIds.size()}};
    m_log.info(u"Merge local staging ids: "_s + ids.toString());
    co_await m_staging.deleteLocalStagingRows(tx, input.stagedUserId);
    const StagingCounts after = co_await m_staging.countLocalStaging(tx, input.stagedUserId);
    Diagnostics complete{{u"toUserId"_s, input.toUserId}};
    after.addTo(complete);
    m_log.info(u"Merge local staging complete: "_s + complete.toString());
    co_return result;
}

QCoro::Task<StagingMergeResult> StagingMerge::importCrossUserByOrigin(SyncTransaction& tx,
                                                                      QString stagedUserId, QString toUserId,
                                                                      QString mergeTime,
                                                                      CrossUserRemoteRows remote) {
    const QString deviceId = m_staging.deviceId();
    StagingMergeResult result;
    result.preserveIds = false;
    QHash<QString, QString> categoryIdMap;
    Diagnostics summary{{u"toUserId"_s, toUserId}};
    QList<int> counts;
    // A trashed category that a live prompt is in goes along with it: the prompt keeps
    // its category instead of being dropped.
    const QString neededSql =
        u"SELECT DISTINCT category_id FROM prompt_entries_local WHERE user_id = ? AND deleted_at IS NULL"_s;
    const QVariantList neededParams{stagedUserId};
    const QueryResult neededResult = co_await tx.getAll(neededSql, neededParams);
    QSet<QString> neededCategories;
    for (const QVariantList& row : neededResult.rows)
        neededCategories.insert(row.value(0).toString());

    for (const TableSpec* spec : kSpecs) {
        const QString stagedSql = u"SELECT id, origin_id, "_s + spec->payload.join(u", "_s) +
                                  u", created_at, updated_at, deleted_at, sort_order FROM "_s +
                                  spec->localTable + u" WHERE user_id = ?"_s;
        const QVariantList stagedParams{stagedUserId};
        const QueryResult stagedResult = co_await tx.getAll(stagedSql, stagedParams);
        const QString accountSql = u"SELECT id, origin_id, created_at, updated_at, deleted_at FROM "_s +
                                   spec->table + u" WHERE user_id = ?"_s;
        const QVariantList accountParams{toUserId};
        const QueryResult accountResult = co_await tx.getAll(accountSql, accountParams);
        OriginIndex index = indexRowsByOrigin(inCreationOrder(rowsOf(accountResult)));
        mergeRowsByOrigin(index, spec->prompts ? remote.promptsByOrigin : remote.categoriesByOrigin);

        QHash<QString, QString> idMap;
        RowsToWrite toWrite;
        QSet<QString> written;
        int skippedDeleted = 0;
        int skippedRemoteNewer = 0;
        int keptOrphans = 0;
        const QList<Row> staged = inCreationOrder(rowsOf(stagedResult));
        for (const Row& row : staged) {
            const auto id = nonEmptyText(row.value(u"id"_s));
            if (!id)
                continue;
            if (!isLiveRow(row) && (spec->prompts || !neededCategories.contains(*id))) {
                ++skippedDeleted;
                continue;
            }
            // A prompt whose category this device does not hold keeps its category id;
            // it shows without a category until that arrives, and can be moved.
            if (spec->prompts && categoryIdMap.value(text(row, u"category_id"_s)).isEmpty())
                ++keptOrphans;
            const auto origin = nonEmptyText(row.value(u"origin_id"_s));
            if (!origin)
                continue;
            std::optional<Row> match;
            if (const auto found = index.constFind(*origin); found != index.constEnd())
                match = *found;
            const QString target =
                match ? nonEmptyText(match->value(u"id"_s)).value_or(QString()) : QString();
            const QString targetId = target.isEmpty() ? idGenerator().v4() : target;
            idMap.insert(*id, targetId);
            if (!match || isLocalNewer(row, match)) {
                written.insert(targetId);
                toWrite.add(targetId, row);
            } else {
                ++skippedRemoteNewer;
            }
        }

        const QStringList writtenList(written.begin(), written.end());
        const QSet<QString> stored =
            co_await mergewrites::existingIds(tx, spec->table, writtenList, toUserId);
        const QList<SortEntry> remoteOnly =
            remoteOnlyEntries(spec->prompts ? remote.remotePromptSort : remote.remoteCategorySort, written);
        const std::optional<double> base = co_await sortBase(tx, spec->table, toUserId, remoteOnly);
        Diagnostics context{{u"toUserId"_s, toUserId},
                            {u"written"_s + spec->Noun + u"Count"_s, written.size()},
                            {u"remoteOnlySortCount"_s, remoteOnly.size()}};
        addSortPreview(context, u"remoteOnlySort"_s, remoteOnly);
        m_log.info(u"Cross-user "_s + spec->noun + u" import sort context: "_s + context.toString());
        QList<SortEntry> entries = buildSortEntries(toWrite.rows, idMap, stored);
        const QHash<QString, double> newSort = assignNewSortOrders(entries, base);

        QList<QVariantList> rows;
        for (const Row& row : toWrite.rows) {
            const QString targetId = idMap.value(text(row, u"id"_s));
            const double sort =
                stored.contains(targetId) ? sortOrderOf(row.value(u"sort_order"_s)) : newSort.value(targetId);
            const QVariant categoryId =
                spec->prompts ? QVariant(categoryIdMap.value(text(row, u"category_id"_s), text(row, u"category_id"_s)))
                              : QVariant();
            rows.append(writeRow(*spec, row, targetId, toUserId, categoryId, mergeTime,
                                 row.value(u"deleted_at"_s), sort, deviceId));
        }
        co_await writePass(tx, spec, rows, written, remoteOnly, &result);
        if (!spec->prompts)
            categoryIdMap = idMap;
        summary.add(u"insertedOrUpdated"_s + spec->Noun + u"Count"_s, written.size())
            .add(u"skippedDeleted"_s + spec->Noun + u"Count"_s, skippedDeleted)
            .add(u"skippedRemoteNewer"_s + spec->Noun + u"Count"_s, skippedRemoteNewer);
        if (spec->prompts)
            summary.add(u"keptOrphanPromptCount"_s, keptOrphans);
        if (toWrite.duplicateCount > 0)
            summary.add(u"reducedDuplicateOrigin"_s + spec->Noun + u"Count"_s, toWrite.duplicateCount);
    }

    co_await m_normalizer.normalizeTableSortOrder(tx, deviceId, result.categoryIds, mergeTime,
                                                  result.remoteOnlyCategorySort, kCategorySpec.table,
                                                  toUserId);
    co_await m_normalizer.normalizeTableSortOrder(tx, deviceId, result.promptIds, mergeTime,
                                                  result.remoteOnlyPromptSort, kPromptSpec.table, toUserId);
    m_log.info(u"Merged local staging using origin_id matching: "_s + summary.toString());
    co_return result;
}

QCoro::Task<StagingMergeResult> StagingMerge::mergeSameUserDelta(SyncTransaction& tx, QString stagedUserId,
                                                                 QString toUserId, QString mergeTime,
                                                                 std::optional<LocalStagingDiff> diff,
                                                                 SameUserRemoteRows remote) {
    const QString deviceId = m_staging.deviceId();
    const QList<QVariantList> softCategories = categorySoftDeleteRows(remote, deviceId, toUserId, mergeTime);
    const QList<QVariantList> softPrompts = promptSoftDeleteRows(remote, deviceId, toUserId, mergeTime);
    if (diff) {
        Diagnostics delta{{u"toUserId"_s, toUserId}};
        addStagingDiffSummary(delta, *diff);
        delta.add(u"softDeletedHardDeleteCategories"_s, softCategories.size())
            .add(u"softDeletedHardDeletePrompts"_s, softPrompts.size());
        m_log.info(u"Applying local staging delta: "_s + delta.toString());
    }
    StagingMergeResult result;
    result.preserveIds = true;
    QHash<QString, QString> categoryIdMap;

    for (const TableSpec* spec : kSpecs) {
        const RowsById& byId = spec->prompts ? remote.promptsById : remote.categoriesById;
        const OriginIndex& byOrigin = spec->prompts ? remote.promptsByOrigin : remote.categoriesByOrigin;
        const QString stagedSql =
            u"SELECT id, origin_id, "_s + spec->payload.join(u", "_s) +
            u", created_at, updated_at, deleted_at, sort_order, last_modified_by FROM "_s + spec->localTable +
            u" WHERE user_id = ?"_s;
        const QVariantList stagedParams{stagedUserId};
        const QueryResult stagedResult = co_await tx.getAll(stagedSql, stagedParams);
        const QList<Row> staged = rowsOf(stagedResult);

        QHash<QString, QString> idMap;
        for (const Row& row : staged) {
            const auto id = nonEmptyText(row.value(u"id"_s));
            if (id)
                idMap.insert(*id, resolveTargetId(row, byId, byOrigin).value_or(*id));
        }
        QList<Row> candidates = staged;
        if (diff) {
            const QStringList& changed = spec->prompts ? diff->changedPromptIds : diff->changedCategoryIds;
            candidates = filterRowsByIds(candidates, QSet<QString>(changed.begin(), changed.end()));
        }
        // Column by column, as the upload guard merges: a staged change of one column is
        // kept although the account changed another column of the row later.
        RowsToWrite toWrite;
        int unchanged = 0;
        for (const Row& row : candidates) {
            const std::optional<Row> remoteRow = resolveTargetRow(row, byId, byOrigin);
            if (!remoteRow) {
                toWrite.add(idMap.value(text(row, u"id"_s)), row);
                continue;
            }
            const std::optional<Row> merged =
                mergedRow(row, *remoteRow, changedColumns(*spec, row, *remoteRow, diff));
            if (!merged) {
                ++unchanged;
                continue;
            }
            toWrite.add(idMap.value(text(row, u"id"_s)), *merged);
        }
        if (unchanged > 0)
            m_log.info(u"Skipped unchanged local "_s + spec->noun + u" rows during same-user merge: "_s +
                       Diagnostics{{u"toUserId"_s, toUserId}, {u"skippedCount"_s, unchanged}}.toString());
        const QSet<QString> targets = targetIdSet(toWrite.rows, idMap);
        const IdRemapStats stats = targetRemapStats(toWrite.rows, idMap);
        Diagnostics m{{u"toUserId"_s, toUserId},
                      {u"staged"_s + spec->Noun + u"Count"_s, staged.size()},
                      {u"write"_s + spec->Noun + u"Count"_s, toWrite.rows.size()},
                      {u"target"_s + spec->Noun + u"Count"_s, targets.size()},
                      {u"originIdRemapCount"_s, stats.count}};
        if (!stats.preview.isEmpty())
            m.add(u"originIdRemapPreview"_s, stats.preview);
        if (toWrite.duplicateCount > 0)
            m.add(u"reducedDuplicateOriginCount"_s, toWrite.duplicateCount);
        m_log.info(u"Resolved same-user "_s + spec->noun + u" merge ids: "_s + m.toString());

        const QStringList targetList(targets.begin(), targets.end());
        const QSet<QString> stored = co_await mergewrites::existingIds(tx, spec->table, targetList, toUserId);
        const QList<SortEntry> remoteOnly =
            remoteOnlyEntries(spec->prompts ? remote.remotePromptSort : remote.remoteCategorySort, targets);
        const std::optional<double> base = co_await sortBase(tx, spec->table, toUserId, remoteOnly);
        m.add(u"remoteOnlySortCount"_s, remoteOnly.size());
        addSortPreview(m, u"remoteOnlySort"_s, remoteOnly);
        m_log.info(u"Same-user "_s + spec->noun + u" merge sort context: "_s + m.toString());
        QList<SortEntry> entries = buildSortEntries(toWrite.rows, idMap, stored);
        const QHash<QString, double> newSort = assignNewSortOrders(entries, base);
        if (!newSort.isEmpty())
            m_log.info(u"Adjusted "_s + spec->noun + u" sort_order for merge: "_s +
                       Diagnostics{{u"toUserId"_s, toUserId}, {u"localCount"_s, newSort.size()}}.toString());

        QList<QVariantList> rows;
        for (const Row& row : toWrite.rows) {
            const QString targetId = idMap.value(text(row, u"id"_s));
            const double sort =
                stored.contains(targetId) ? sortOrderOf(row.value(u"sort_order"_s)) : newSort.value(targetId);
            QVariant categoryId;
            if (spec->prompts) {
                const QVariant stagedCategory = row.value(u"category_id"_s);
                const auto found = categoryIdMap.constFind(stagedCategory.toString());
                categoryId = found != categoryIdMap.constEnd() ? QVariant(*found) : stagedCategory;
            }
            const QVariant updatedAt =
                nonEmptyText(row.value(u"updated_at"_s)) ? row.value(u"updated_at"_s) : QVariant(mergeTime);
            const QVariant lastModifiedBy = nonEmptyText(row.value(u"last_modified_by"_s))
                                                ? row.value(u"last_modified_by"_s)
                                                : QVariant(deviceId);
            rows.append(writeRow(*spec, row, targetId, toUserId, categoryId, updatedAt,
                                 row.value(u"deleted_at"_s), sort, lastModifiedBy));
        }
        for (const QVariantList& soft : spec->prompts ? softPrompts : softCategories) {
            if (!targets.contains(soft.value(0).toString()))
                rows.append(soft);
        }
        co_await writePass(tx, spec, rows, targets, remoteOnly, &result);
        if (!spec->prompts)
            categoryIdMap = idMap;
    }

    co_await m_normalizer.normalizeTableSortOrder(tx, deviceId, result.categoryIds, mergeTime,
                                                  result.remoteOnlyCategorySort, kCategorySpec.table,
                                                  toUserId);
    co_await m_normalizer.normalizeTableSortOrder(tx, deviceId, result.promptIds, mergeTime,
                                                  result.remoteOnlyPromptSort, kPromptSpec.table, toUserId);
    co_return result;
}

} // namespace lw
