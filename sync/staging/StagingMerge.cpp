// SPDX-License-Identifier: MIT
#include "sync/staging/StagingMerge.h"

#include "data/NowUtc.h"
#include "db/SchemaStatements.h"
#include "db/SyncDatabase.h"
#include "engine/text/IdGenerator.h"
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
    // Carries the parsed creation time and the id text beside the row's index, so each row's time
    // is parsed once and not again on every comparison of the sort. Rows are copied only at the
    // end, through index.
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
    // A row whose time can't be read counts as the epoch and so comes first. The id decides
    // between equal times, because std::sort does not keep the input order of equal elements and
    // the result would otherwise vary.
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
    // Picks the prompt side wherever the passes differ beyond names: which diff lists, remote
    // maps, upsert and result fields are used, and whether category_id is mapped.
    bool prompts = false;
    // The account's table. Merged rows are written here under the target user's id.
    QString table;
    // The signed-out staging table. The passes only read it, under the staged user's id; its rows
    // are deleted once both passes are done.
    QString localTable;
    // The order counts: writeRow() and softDeleteRows() append the values by position in this
    // order, and both results end up in the same upsert.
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

// A missing, null or empty value comes back as an empty string, so callers test a single case. The
// same form is used for every idMap lookup, which keeps keys and lookups alike.
QString text(const Row& row, const QString& column) {
    return nonEmptyText(row.value(column)).value_or(QString());
}

// Samples whose untouched copy the account holds and the device does not: an edited
// copy of one of them takes that copy's place instead of showing twice.
QStringList replaceableSamples(const OriginIndex& account, const QList<Row>& staged) {
    // Takes in trashed staged rows too: a sample that the device holds in any state is not offered
    // for replacement.
    QSet<QString> stagedOrigins;
    for (const Row& row : staged)
        stagedOrigins.insert(text(row, u"origin_id"_s));
    QStringList samples;
    for (auto it = account.constBegin(); it != account.constEnd(); ++it)
        if (it.key().startsWith(kSampleOriginPrefix) && isLiveRow(*it) && !stagedOrigins.contains(it.key()))
            samples.append(it.key());
    return samples;
}

// The account's untouched copy that the staged edited sample copy `row` replaces, taken
// out of `samples`; none when `row` is no edited copy of one of them.
std::optional<Row> takeReplacedSample(QStringList& samples, const OriginIndex& account, const Row& row) {
    // An edited copy has an origin of its own, which detachedSampleOrigin() derives from the
    // sample's origin and the copy's id. The link is therefore found by computing that origin for
    // each sample still open and comparing it with the row's.
    const QString id = text(row, u"id"_s);
    const QString origin = text(row, u"origin_id"_s);
    for (qsizetype i = 0; i < samples.size(); ++i) {
        // Taking the sample out of the list means that one account copy is replaced by one staged
        // row at most; a later row goes on as a new row. The loop returns at once, so the shifted
        // indexes don't matter.
        if (detachedSampleOrigin(samples[i], id) == origin)
            return account.value(samples.takeAt(i));
    }
    return std::nullopt;
}

// Rows of one pass chosen for writing, one per target id: two staged rows that reach
// the same target (twins sharing an origin) would be two inserts of one key, which
// fails the whole merge, so the row preferRow prefers stands for both.
struct RowsToWrite {
    // Grows at the end or has an entry replaced in place, but never shrinks or gets reordered,
    // because byTarget points into it by index.
    QList<Row> rows;
    // Target id to the position of its row in rows.
    QHash<QString, qsizetype> byTarget;
    // Counts the rows that met an already taken target, whichever of the two was kept. It is used
    // for log output only.
    int duplicateCount = 0;

    // For example, rows A and B that both resolve to target T: A is stored at index 0, then B
    // raises duplicateCount to 1 and takes index 0 only if preferRow(B, A) holds. One row for T
    // remains in either case.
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

// Builds the eleven values in the fixed order id, user_id, origin_id, the three payload columns,
// created_at, updated_at, deleted_at, sort_order, last_modified_by. The row supplies what needs no
// translation; ids, times and order that depend on the merge come in as arguments.
// softDeleteRows() builds the same order by hand, so a change here has to be made there as well.
QVariantList writeRow(const TableSpec& spec, const Row& staged, const QString& target,
                      const QString& toUserId, const QVariant& categoryId, const QVariant& updatedAt,
                      const QVariant& deletedAt, double sortOrder, const QVariant& lastModifiedBy) {
    QVariantList values{target, toUserId, staged.value(u"origin_id"_s)};
    // Only the prompt pass replaces category_id, since the staged id may differ from the id the
    // category has at the account.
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

// Compares by meaning, since the two sides come from different sources. A false difference here
// would turn into a write that carries a column nobody changed.
bool sameColumn(const QString& column, const QVariant& a, const QVariant& b) {
    if (column == u"sort_order"_s)
        return sortOrderOf(a) == sortOrderOf(b);
    // Two times are equal when they name the same instant, however they are written. Two values
    // that both give no time count as equal too, that is, as not deleted; a time against no time
    // is a difference.
    if (column == u"deleted_at"_s) {
        const auto ta = parseRowTime(a);
        const auto tb = parseRowTime(b);
        return ta.has_value() == tb.has_value() && (!ta || ta->instant() == tb->instant());
    }
    // Null equals only null. Null against an empty text therefore counts as a change.
    const bool noA = !a.isValid() || a.isNull();
    const bool noB = !b.isValid() || b.isNull();
    if (noA || noB)
        return noA == noB;
    // The account's numbers come as JSON numbers, the staged ones as integers.
    bool numberA = false;
    bool numberB = false;
    const double da = a.toDouble(&numberA);
    const double db = b.toDouble(&numberB);
    // At least one side must be a non-text for the numeric comparison. An integer 3 and a JSON 3.0
    // are then equal, while two texts "3" and "3.0", say two prompt titles, stay different.
    if ((a.typeId() != QMetaType::QString || b.typeId() != QMetaType::QString) && numberA && numberB)
        return da == db;
    return a.toString() == b.toString();
}

// One column a staged row changed and the time of that change.
struct ColumnChange {
    QString column;
    // The time as text, in the form it was recorded. It is parsed where times are compared and
    // written unchanged as updated_at.
    QString stamp;
};

// The columns of a staged row that this device changed, each with the time of its own
// change: those its queued changes named when the account left ("column@time", "*@time"
// for a whole row put), and those an edit while signed out changed, at the row's time.
// Without a record of the latter (a snapshot without column prints), every column that differs from the
// account's row counts, at the row's time.
QList<ColumnChange> changedColumns(const TableSpec& spec, const Row& staged, const Row& remote,
                                   const std::optional<LocalStagingDiff>& diff) {
    const QStringList versioned = versionedColumns(spec);
    const QString id = text(staged, u"id"_s);
    // The fallback time for changes that have no time of their own.
    const QString rowStamp = text(staged, u"updated_at"_s);
    QHash<QString, QString> stamps;
    bool whole = false;
    // Without a diff this stays true and changedSince stays empty, so every differing column is
    // reported at the row's time. The cross-user import relies on that.
    bool editedSince = true;
    // The columns an edit while signed out changed, when both snapshots recorded them.
    std::optional<QStringList> changedSince;
    if (diff) {
        const OrderedTextMap& queued = spec.prompts ? diff->queuedPromptColumns : diff->queuedCategoryColumns;
        const OrderedTextMap& stored =
            spec.prompts ? diff->storedPromptUpdatedAts : diff->storedCategoryUpdatedAts;
        const auto storedTime = parseRowTime(stored.value(id));
        const auto stagedTime = parseRowTime(staged.value(u"updated_at"_s));
        // The row counts as edited since the snapshot only if its time is later than the stored
        // one. If either time can't be read it counts as edited, so that a real change is not
        // dropped.
        editedSince = !storedTime || !stagedTime || stagedTime->instant() > storedTime->instant();
        // Example: "title@T1,*@T2" gives title the time T1 and all other columns T2. The reverse
        // order gives the same, because "*" fills only columns without a time, while a named
        // column overwrites what "*" set.
        for (const QString& entry : queued.value(id).split(u',', Qt::SkipEmptyParts)) {
            const qsizetype at = entry.indexOf(u'@');
            const QString column = at < 0 ? entry : entry.left(at);
            // An entry without a time, such as "title" or "title@", falls back to the row's own
            // time.
            const QString stamp = at < 0 || at + 1 == entry.size() ? rowStamp : entry.mid(at + 1);
            if (column == u"*"_s) {
                whole = true;
                for (const QString& name : versioned)
                    if (!stamps.contains(name))
                        stamps.insert(name, stamp);
            } else if (versioned.contains(column)) {
                stamps.insert(column, stamp);
            }
        }
        if (whole)
            editedSince = true;
        const OrderedTextMap& since =
            spec.prompts ? diff->changedPromptColumns : diff->changedCategoryColumns;
        // An entry that is present but empty differs from a missing one: it says that nothing was
        // changed while signed out, so only queued columns count. A missing entry leaves
        // changedSince unset and the broader rule below applies.
        if (since.contains(id))
            changedSince = since.value(id).split(u',', Qt::SkipEmptyParts);
    }
    QList<ColumnChange> columns;
    for (const QString& column : versioned) {
        const bool differs = !sameColumn(column, staged.value(column), remote.value(column));
        // A column that already has the same value at the account needs no write, even if it is
        // recorded as changed.
        if (!differs)
            continue;
        // The order of these cases matters. A column changed while signed out takes the row's time
        // even if an older queued change also named it; next come queued changes at their own
        // times; the last case is the broad rule for rows without a record. A column that fits
        // none differs because the account changed it, and keeps the account's value.
        if (changedSince && changedSince->contains(column))
            columns.append({column, rowStamp});
        else if (stamps.contains(column))
            columns.append({column, stamps.value(column)});
        else if (editedSince && !changedSince)
            columns.append({column, rowStamp});
    }
    return columns;
}

// The account's row with the staged values of the changed columns, at the latest of
// their times; the earlier changes go first (see writeEarlierChanges()), so that the
// upload's guard takes, column by column, whichever write is later. None when nothing
// would change.
std::optional<Row> mergedRow(const Row& staged, const Row& remote, const QList<ColumnChange>& columns) {
    if (columns.isEmpty())
        return std::nullopt;
    // Starts from the account's row, so every column outside the change list keeps the account's
    // value. With only title changed on the device and the category changed elsewhere, the result
    // has the device's title and the account's category.
    Row merged = remote;
    // The staged id goes back in because the passes look up the target with idMap, which is keyed
    // by staged ids. The account's id may be a different one and would not be found there.
    merged.insert(u"id"_s, staged.value(u"id"_s));
    QString latest;
    for (const ColumnChange& change : columns) {
        merged.insert(change.column, staged.value(change.column));
        // The isEmpty() test lets the first stamp in even when it reads as the epoch and so is not
        // later than the empty start value.
        if (rowTimeOrEpoch(change.stamp).instant() > rowTimeOrEpoch(latest).instant() || latest.isEmpty())
            latest = change.stamp;
    }
    merged.insert(u"updated_at"_s, latest);
    merged.insert(u"last_modified_by"_s, staged.value(u"last_modified_by"_s));
    return merged;
}

// The sort orders of account rows that this pass does not write. Rows being written are left out,
// because their old position must not serve as the bound that new rows are placed against.
QList<SortEntry> remoteOnlyEntries(const QList<SortEntry>& sort, const QSet<QString>& written) {
    QList<SortEntry> out;
    for (const SortEntry& e : sort) {
        if (!written.contains(e.id))
            out.append(e);
    }
    return out;
}

// Turns the deletions recorded against the staging snapshot into trashed account rows. Each
// deleted id is looked up by id first and by its origin second, since the account may hold the row
// under another id. An entry is dropped when the account has no such row, when its snapshot time
// can't be read, or when the account's row is newer.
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
        // Staged at 10:00 and merged at 12:00, the row gets updated_at 12:00 and deleted_at 10:00.
        // If the staged time is the later of the two, it is used for both. The comparison is one
        // of texts, which both come from utcTimeText().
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
    // The account's order as just read goes before the local table, which is asked only when that
    // list yields no minimum.
    std::optional<double> base = minSortOrder(remoteOnly);
    if (!base)
        base = co_await mergewrites::minLiveSortOrder(tx, table, userId);
    co_return base;
}

// Writes one pass's rows and records them in the result.
// The account's rows that a merge changes are first put in place as a download would
// (nothing queued), so the merge's write uploads only the columns the device changed,
// with the time it changed them: a column the device did not touch must not reach
// the account again with that time, over another device's later write.
QCoro::Task<> seedAccountRows(SyncTransaction& tx, const TableSpec* spec, QHash<QString, Row> accountRows,
                              QString toUserId) {
    if (accountRows.isEmpty())
        co_return;
    QList<QVariantList> rows;
    for (auto it = accountRows.constBegin(); it != accountRows.constEnd(); ++it) {
        const Row& row = *it;
        // The values go in as the account has them, with its own category id, times and modifier.
        // Only the id comes from the map key, the target the merge will write to.
        rows.append(writeRow(*spec, row, it.key(), toUserId, row.value(u"category_id"_s),
                             row.value(u"updated_at"_s), row.value(u"deleted_at"_s),
                             sortOrderOf(row.value(u"sort_order"_s)), row.value(u"last_modified_by"_s)));
    }
    const QVariantList marker{QString::fromLatin1(SchemaStatements::applyingKey)};
    // While this marker row exists, the writes count as applied downloads and are not queued for
    // upload. It has to be removed before writeEarlierChanges() and writePass() run in the same
    // transaction, or the merge's own changes would not be uploaded either.
    co_await tx.execute(u"INSERT OR REPLACE INTO ps_kv (key, value) VALUES (?, 1)"_s, marker);
    if (spec->prompts)
        co_await mergewrites::upsertPromptRows(tx, rows);
    else
        co_await mergewrites::upsertCategoryRows(tx, rows);
    co_await tx.execute(u"DELETE FROM ps_kv WHERE key = ?"_s, marker);
}

// A row's changes made before its latest one, each written at its own time and oldest
// first, so each reaches the account with the time it was made.
QCoro::Task<> writeEarlierChanges(SyncTransaction& tx, const TableSpec* spec,
                                  QHash<QString, std::pair<Row, QList<ColumnChange>>> changes,
                                  QHash<QString, QString> categoryIdMap, QString toUserId) {
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
        const Row& staged = it->first;
        // Keyed by microseconds, so iteration runs from oldest to newest, and stamps that name the
        // same instant in different spellings share one UPDATE.
        QMap<qint64, std::pair<QString, QStringList>> byTime;
        for (const ColumnChange& change : it->second) {
            auto& group = byTime[rowTimeOrEpoch(change.stamp).microsecondsSinceEpoch()];
            group.first = change.stamp;
            group.second.append(change.column);
        }
        // With a single time there is nothing earlier: the merged row carries all changes at that
        // time.
        if (byTime.size() < 2)
            continue;
        // The newest group is left to writePass(), whose row has exactly that time as updated_at.
        byTime.erase(std::prev(byTime.end()));
        // Iterating a QMap yields its values, so stamp is the recorded time text and not the
        // numeric key.
        for (const auto& [stamp, columns] : std::as_const(byTime)) {
            QStringList sets;
            QVariantList params;
            for (const QString& column : columns) {
                sets.append(column + u" = ?"_s);
                QVariant value = staged.value(column);
                // The category pass has already fixed the account's ids. An id that is not in the
                // map is written as it is.
                if (column == u"category_id"_s)
                    value = categoryIdMap.value(value.toString(), value.toString());
                params.append(value);
            }
            params << stamp << it.key() << toUserId;
            co_await tx.execute(u"UPDATE "_s + spec->table + u" SET "_s + sets.join(u", "_s) +
                                    u", updated_at = ? WHERE id = ? AND user_id = ?"_s,
                                params);
        }
    }
}

// Stores the rows through the upsert of the pass and replaces the id set and the remote-only order
// in the result. Callers that take ids out of the result must do so afterwards, since an earlier
// removal would be overwritten here.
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

// Pairs the category spec with the category maps of the remote rows. It only computes values and
// writes nothing; mergeSameUserDelta() appends them to the pass's upsert.
QList<QVariantList> StagingMerge::categorySoftDeleteRows(const SameUserRemoteRows& remote,
                                                         const QString& deviceId, const QString& toUserId,
                                                         const QString& mergeTime) {
    return softDeleteRows(kCategorySpec, remote.deletedCategoryUpdatedAts, remote.deletedCategoryOriginIds,
                          remote.categoriesById, remote.categoriesByOrigin, deviceId, toUserId, mergeTime);
}

// The prompt counterpart. The category_id of such a row is the account's own, as the values are
// taken from the matched account row, so no id mapping is needed.
QList<QVariantList> StagingMerge::promptSoftDeleteRows(const SameUserRemoteRows& remote,
                                                       const QString& deviceId, const QString& toUserId,
                                                       const QString& mergeTime) {
    return softDeleteRows(kPromptSpec, remote.deletedPromptUpdatedAts, remote.deletedPromptOriginIds,
                          remote.promptsById, remote.promptsByOrigin, deviceId, toUserId, mergeTime);
}

// The lambda keeps its own copy of the input, and runStagingMerge() takes it by value into its
// coroutine frame, so the running task does not depend on the lambda's captures. It does depend on
// this object, which must outlive the transaction.
std::function<QCoro::Task<StagingMergeResult>(SyncTransaction&)> StagingMerge::mergeBody(MergeInput input) {
    return [this, input](SyncTransaction& tx) { return runStagingMerge(tx, input); };
}

QCoro::Task<std::optional<StagingMergeResult>>
StagingMerge::mergeLocalStaging(bool preserveIds, QString toUserId, std::optional<LocalStagingDiff> diff) {
    // No target user or nothing staged gives an empty result, which callers can tell from a merge
    // that ran. Both returns leave the staging snapshot as it is.
    if (toUserId.isEmpty())
        co_return std::nullopt;
    // Rows made while signed out are stored under the device id in place of a user id.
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
    // One time for the whole merge, taken before the transaction, so all rows stamped with it
    // agree.
    input.mergeTime = utcTimeText(nowUtc());
    input.diff = diff;
    // The account's rows are read before the write transaction opens, so it does not stay open
    // while waiting for them. Only the member that belongs to the chosen mode is filled, and
    // runStagingMerge() reads only that one.
    if (preserveIds)
        input.sameUser = co_await m_reads.fetchRemoteForSameUserMerge(diff, stagedUserId, toUserId);
    else
        input.crossUser = co_await m_reads.fetchRemoteForCrossUserImport(stagedUserId, toUserId);
    auto body = mergeBody(std::move(input));
    StagingMergeResult result = co_await m_staging.database().writeTransaction(body);
    // Comes after the transaction: if the merge throws, this line is not reached and the snapshot
    // remains for another attempt, as the deletions and change times can't be worked out without
    // it.
    co_await m_staging.store().clearStagingSnapshot();
    co_return result;
}

// Runs entirely inside the caller's transaction: the merge of both tables, then the removal of the
// staged rows. Keeping the two together means that staged rows don't vanish without their merged
// counterpart. The counts before and after serve the log only.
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
    // Must follow the merge, which reads the staged rows from these tables in each pass.
    co_await m_staging.deleteLocalStagingRows(tx, input.stagedUserId);
    const StagingCounts after = co_await m_staging.countLocalStaging(tx, input.stagedUserId);
    Diagnostics complete{{u"toUserId"_s, input.toUserId}};
    after.addTo(complete);
    m_log.info(u"Merge local staging complete: "_s + complete.toString());
    co_return result;
}

// Brings the device's rows into an account they did not come from. Staged ids mean nothing there,
// so rows are matched by origin_id: unmatched rows are added under a new id, edited samples
// replace the account's untouched copy, and matched rows are merged column by column. The category
// pass runs first and hands its id map to the prompt pass.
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
        const QString accountSql = u"SELECT id, origin_id, "_s + spec->payload.join(u", "_s) +
                                   u", created_at, updated_at, deleted_at, sort_order FROM "_s + spec->table +
                                   u" WHERE user_id = ?"_s;
        const QVariantList accountParams{toUserId};
        const QueryResult accountResult = co_await tx.getAll(accountSql, accountParams);
        // Rows stored locally are indexed first and then combined with those read from the
        // account, so a match can come from either source. Creation order gives rows that share an
        // origin a fixed sequence.
        OriginIndex index = indexRowsByOrigin(inCreationOrder(rowsOf(accountResult)));
        mergeRowsByOrigin(index, spec->prompts ? remote.promptsByOrigin : remote.categoriesByOrigin);

        // Staged id to the id the row has at the account. After the category pass it becomes the
        // map for the prompts' category_id.
        QHash<QString, QString> idMap;
        RowsToWrite toWrite;
        // Every target id this pass writes, whether new, replaced or merged.
        QSet<QString> written;
        int skippedDeleted = 0;
        int unchanged = 0;
        int keptOrphans = 0;
        // Rows the account holds that a staged row changes, as the account holds them.
        QHash<QString, Row> accountRows;
        const QList<Row> staged = inCreationOrder(rowsOf(stagedResult));
        QStringList samples = replaceableSamples(index, staged);
        int replacedSamples = 0;
        for (const Row& row : staged) {
            const auto id = nonEmptyText(row.value(u"id"_s));
            if (!id)
                continue;
            // Trashed prompts are always left behind. A trashed category is taken only if a live
            // prompt uses it, and its deleted_at goes along, so it arrives in the trash.
            if (!isLiveRow(row) && (spec->prompts || !neededCategories.contains(*id))) {
                ++skippedDeleted;
                continue;
            }
            // A prompt whose category this device does not hold keeps its category id;
            // it shows without a category until that arrives, and can be moved.
            if (spec->prompts && categoryIdMap.value(text(row, u"category_id"_s)).isEmpty())
                ++keptOrphans;
            const auto origin = nonEmptyText(row.value(u"origin_id"_s));
            // Matching rests on origin_id alone in this mode, so a row without one is not
            // imported.
            if (!origin)
                continue;
            std::optional<Row> match;
            bool replacesSample = false;
            if (const auto found = index.constFind(*origin); found != index.constEnd()) {
                // A direct match by origin comes first; only a row without one is tried as an
                // edited copy of a sample.
                match = *found;
            } else if ((match = takeReplacedSample(samples, index, row))) {
                replacesSample = true;
                ++replacedSamples;
            }
            const QString target =
                match ? nonEmptyText(match->value(u"id"_s)).value_or(QString()) : QString();
            // A new row gets a fresh id, as the staged id is not carried over to another account.
            const QString targetId = target.isEmpty() ? idGenerator().v4() : target;
            idMap.insert(*id, targetId);
            // A replaced sample is written like a new row, as a whole and at the merge time. It
            // stays out of accountRows on purpose: otherwise it would be treated as a row to merge
            // by column.
            if (!match || replacesSample) {
                written.insert(targetId);
                toWrite.add(targetId, row);
                continue;
            }
            // A row the account holds: column by column, as the upload guard and the same
            // account's merge go. Each column this row holds otherwise goes up at the
            // row's time and the account keeps whichever write of it is later; the
            // account's order stays.
            Row inAccountTerms = row;
            // Translated before the comparison. If staged category c1 became a7 at the account and
            // the account's prompt is in a7, comparing c1 with a7 would report a move that never
            // happened.
            if (spec->prompts)
                inAccountTerms.insert(u"category_id"_s, categoryIdMap.value(text(row, u"category_id"_s),
                                                                            text(row, u"category_id"_s)));
            QList<ColumnChange> changes = changedColumns(*spec, inAccountTerms, *match, std::nullopt);
            // Without this, a matched row would take over the device's position and lose the place
            // it has at the account.
            changes.removeIf([](const ColumnChange& c) { return c.column == u"sort_order"_s; });
            const std::optional<Row> merged = mergedRow(inAccountTerms, *match, changes);
            if (!merged) {
                ++unchanged;
                continue;
            }
            written.insert(targetId);
            toWrite.add(targetId, *merged);
            accountRows.insert(targetId, *match);
        }
        // Has to come before existingIds(): account rows known so far only from the remote read
        // are stored by then, count as existing and keep their order.
        co_await seedAccountRows(tx, spec, accountRows, toUserId);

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
        // Only rows whose id is not in stored are to get a new place; the others keep the sort
        // order they carry.
        QList<SortEntry> entries = buildSortEntries(toWrite.rows, idMap, stored);
        const QHash<QString, double> newSort = assignNewSortOrders(entries, base);

        QList<QVariantList> rows;
        for (const Row& row : toWrite.rows) {
            // Works for merged rows too, because mergedRow() puts the staged id back into them.
            const QString targetId = idMap.value(text(row, u"id"_s));
            const double sort =
                stored.contains(targetId) ? sortOrderOf(row.value(u"sort_order"_s)) : newSort.value(targetId);
            const QVariant categoryId =
                spec->prompts
                    ? QVariant(categoryIdMap.value(text(row, u"category_id"_s), text(row, u"category_id"_s)))
                    : QVariant();
            // Merged rows keep the time of the change, so that a later write at the account can
            // win. New rows and replaced samples take the merge time.
            const QVariant updatedAt =
                accountRows.contains(targetId) && nonEmptyText(row.value(u"updated_at"_s))
                    ? row.value(u"updated_at"_s)
                    : QVariant(mergeTime);
            rows.append(writeRow(*spec, row, targetId, toUserId, categoryId, updatedAt,
                                 row.value(u"deleted_at"_s), sort, deviceId));
        }
        co_await writePass(tx, spec, rows, written, remoteOnly, &result);
        QSet<QString>& placed = spec->prompts ? result.promptIds : result.categoryIds;
        // Merged rows keep their place, so they are taken out of the set the normalizer receives.
        // This works only after writePass(), which has just filled that set.
        for (auto it = accountRows.constBegin(); it != accountRows.constEnd(); ++it)
            placed.remove(it.key());
        if (!spec->prompts)
            categoryIdMap = idMap;
        summary.add(u"insertedOrUpdated"_s + spec->Noun + u"Count"_s, written.size())
            .add(u"skippedDeleted"_s + spec->Noun + u"Count"_s, skippedDeleted)
            .add(u"unchanged"_s + spec->Noun + u"Count"_s, unchanged);
        if (spec->prompts)
            summary.add(u"keptOrphanPromptCount"_s, keptOrphans);
        if (replacedSamples > 0)
            summary.add(u"replacedSample"_s + spec->Noun + u"Count"_s, replacedSamples);
        if (toWrite.duplicateCount > 0)
            summary.add(u"reducedDuplicateOrigin"_s + spec->Noun + u"Count"_s, toWrite.duplicateCount);
    }

    // Runs after both passes, when the result holds the rows to place and the order of the
    // account's other rows for each table.
    co_await m_normalizer.normalizeTableSortOrder(tx, deviceId, result.categoryIds, mergeTime,
                                                  result.remoteOnlyCategorySort, kCategorySpec.table,
                                                  toUserId);
    co_await m_normalizer.normalizeTableSortOrder(tx, deviceId, result.promptIds, mergeTime,
                                                  result.remoteOnlyPromptSort, kPromptSpec.table, toUserId);
    m_log.info(u"Merged local staging using origin_id matching: "_s + summary.toString());
    co_return result;
}

// Brings signed-out work back into the account it came from. Ids are kept where possible, matching
// goes by id or origin, and with a diff only the rows it names as changed are written. Each pass
// seeds the account's rows, writes earlier changes at their own times, then upserts merged, new
// and trashed rows together. As in the import, categories come first because prompts need their id
// map.
QCoro::Task<StagingMergeResult> StagingMerge::mergeSameUserDelta(SyncTransaction& tx, QString stagedUserId,
                                                                 QString toUserId, QString mergeTime,
                                                                 std::optional<LocalStagingDiff> diff,
                                                                 SameUserRemoteRows remote) {
    const QString deviceId = m_staging.deviceId();
    // Computed from the remote rows alone, before anything is written. Each pass later adds those
    // whose target it does not write itself.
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
        // Covers all staged rows and not just the changed ones: a changed prompt may be in an
        // unchanged category that the account holds under another id, and its category_id still
        // has to be translated.
        for (const Row& row : staged) {
            const auto id = nonEmptyText(row.value(u"id"_s));
            if (id)
                idMap.insert(*id, resolveTargetId(row, byId, byOrigin).value_or(*id));
        }
        QList<Row> candidates = staged;
        // Without a diff there is no record of what changed, so every staged row is a candidate
        // and the column comparison sorts out the equal ones.
        if (diff) {
            const QStringList& changed = spec->prompts ? diff->changedPromptIds : diff->changedCategoryIds;
            candidates = filterRowsByIds(candidates, QSet<QString>(changed.begin(), changed.end()));
        }
        // Column by column, as the upload guard merges: a staged change of one column is
        // kept although the account changed another column of the row later.
        RowsToWrite toWrite;
        QHash<QString, Row> accountRows;
        QHash<QString, std::pair<Row, QList<ColumnChange>>> earlier;
        // Account copies of samples that an edited copy made here while signed out
        // replaces, written at the merge's time: the account's copy may be later.
        QSet<QString> replacedSamples;
        // Checked against all staged rows, so an unchanged sample that the device still holds is
        // not taken for missing.
        QStringList samples = replaceableSamples(byOrigin, staged);
        int unchanged = 0;
        for (const Row& row : candidates) {
            const std::optional<Row> remoteRow = resolveTargetRow(row, byId, byOrigin);
            if (!remoteRow) {
                QString targetId = idMap.value(text(row, u"id"_s));
                if (const std::optional<Row> sample = takeReplacedSample(samples, byOrigin, row)) {
                    targetId = text(*sample, u"id"_s);
                    // Redirects the staged id to the account's copy. The lookups below then find
                    // it, and in the category pass the prompts follow the category to that id.
                    idMap.insert(text(row, u"id"_s), targetId);
                    replacedSamples.insert(targetId);
                }
                toWrite.add(targetId, row);
                continue;
            }
            const QList<ColumnChange> changes = changedColumns(*spec, row, *remoteRow, diff);
            const std::optional<Row> merged = mergedRow(row, *remoteRow, changes);
            if (!merged) {
                ++unchanged;
                continue;
            }
            const QString targetId = idMap.value(text(row, u"id"_s));
            toWrite.add(targetId, *merged);
            accountRows.insert(targetId, *remoteRow);
            // Keeps the staged row itself and not the merged one, since writeEarlierChanges()
            // reads each changed value from it.
            earlier.insert(targetId, {row, changes});
        }
        // The order of these two calls is fixed: the earlier changes are updates to the seeded
        // rows. Both come before existingIds() below, so that seeded rows count as stored and keep
        // their order.
        co_await seedAccountRows(tx, spec, accountRows, toUserId);
        co_await writeEarlierChanges(tx, spec, earlier, categoryIdMap, toUserId);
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
        if (!replacedSamples.isEmpty())
            m.add(u"replacedSample"_s + spec->Noun + u"Count"_s, replacedSamples.size());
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
            // Stored rows keep the sort order they carry, which for merged rows is the account's
            // unless the device changed it. Rows new to the account get a place assigned relative
            // to base.
            const double sort =
                stored.contains(targetId) ? sortOrderOf(row.value(u"sort_order"_s)) : newSort.value(targetId);
            QVariant categoryId;
            if (spec->prompts) {
                const QVariant stagedCategory = row.value(u"category_id"_s);
                const auto found = categoryIdMap.constFind(stagedCategory.toString());
                // An id that is not in the map stays the original value, so a null category
                // remains null and does not turn into an empty text.
                categoryId = found != categoryIdMap.constEnd() ? QVariant(*found) : stagedCategory;
            }
            // The row's own time is kept, so that a later write at the account still wins. The
            // merge time stands in when there is none, and for replaced samples, where an older
            // time could lose to the account's copy.
            const QVariant updatedAt =
                nonEmptyText(row.value(u"updated_at"_s)) && !replacedSamples.contains(targetId)
                    ? row.value(u"updated_at"_s)
                    : QVariant(mergeTime);
            // Keeps the recorded author of the change if there is one; otherwise this device is
            // named.
            const QVariant lastModifiedBy = nonEmptyText(row.value(u"last_modified_by"_s))
                                                ? row.value(u"last_modified_by"_s)
                                                : QVariant(deviceId);
            rows.append(writeRow(*spec, row, targetId, toUserId, categoryId, updatedAt,
                                 row.value(u"deleted_at"_s), sort, lastModifiedBy));
        }
        for (const QVariantList& soft : spec->prompts ? softPrompts : softCategories) {
            // A row that is being written wins over its recorded deletion. The test also keeps a
            // second row with the same id out of the upsert. Value 0 is the target id, as laid out
            // by softDeleteRows().
            if (!targets.contains(soft.value(0).toString()))
                rows.append(soft);
        }
        co_await writePass(tx, spec, rows, targets, remoteOnly, &result);
        // A row the account holds keeps its place; only rows new to the account are
        // placed (another device may have moved the others since).
        QSet<QString>& placed = spec->prompts ? result.promptIds : result.categoryIds;
        for (auto it = accountRows.constBegin(); it != accountRows.constEnd(); ++it)
            placed.remove(it.key());
        // Set only after the category pass. Until then the map is empty, which does no harm, as
        // category rows have no category_id to translate.
        if (!spec->prompts)
            categoryIdMap = idMap;
    }

    // Receives only ids of rows new to the account or put in place of a sample; merged rows were
    // taken out above and trashed ones were never in the set.
    co_await m_normalizer.normalizeTableSortOrder(tx, deviceId, result.categoryIds, mergeTime,
                                                  result.remoteOnlyCategorySort, kCategorySpec.table,
                                                  toUserId);
    co_await m_normalizer.normalizeTableSortOrder(tx, deviceId, result.promptIds, mergeTime,
                                                  result.remoteOnlyPromptSort, kPromptSpec.table, toUserId);
    co_return result;
}

} // namespace lw
