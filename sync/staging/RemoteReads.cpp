// SPDX-License-Identifier: MIT
#include "sync/staging/RemoteReads.h"

#include "db/SyncDatabase.h"
#include "engine/Errors.h"
#include "sync/backend/BackendAccess.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Collects from the backend what a merge has to compare the staged rows with. Each of the two
// public merge reads checks the session, loads the staged rows from the local database, builds
// sets of ids and origins to ask for, and then reads the account's sort entries and matching rows.
// Those reads go through the three fetch methods, which all end in select. The sort entries have
// to come before the reads by origin, because they add sample origins to the set. The closing log
// lines only report counts and do not affect the result.
const QString kCategoryColumns =
    u"id, user_id, origin_id, name, color, icon, created_at, updated_at, deleted_at, sort_order, last_modified_by"_s;
const QString kPromptColumns =
    u"id, user_id, origin_id, category_id, title, prompt, created_at, updated_at, deleted_at, sort_order, last_modified_by"_s;
// Enough for a SortEntry and no more, as these are read for all the account's rows. deleted_at is
// needed for the live-row test and origin_id for finding sample copies.
const QString kSortColumns = u"id, origin_id, created_at, deleted_at, sort_order"_s;
// Serves both as the limit asked for and as the mark of a full page. The backend must be willing
// to return this many rows at once, or the first page would look like the last.
constexpr int kPageSize = 1000;
constexpr int kInListSize = 100;

// The operator is part of the value, in the PostgREST manner: user id "u1" gives "eq.u1".
RestFilter userFilter(const QString& userId) {
    return RestFilter{u"user_id"_s, u"eq."_s + userId};
}

// Keeps the first occurrence of each value in its place: "a", "", "b", "a" gives "a", "b".
QStringList distinctNonEmpty(const QStringList& values) {
    QStringList out;
    QSet<QString> seen;
    for (const QString& v : values) {
        if (v.isEmpty() || seen.contains(v))
            continue;
        seen.insert(v);
        out.append(v);
    }
    return out;
}

// A QSet has no fixed iteration order. Sorting makes the same set give the same slices, and so the
// same requests, on each run.
QStringList sortedList(const QSet<QString>& set) {
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

void addRemapPreview(Diagnostics& log, const QString& key, const IdRemapStats& stats) {
    if (!stats.preview.isEmpty())
        log.add(key, stats.preview);
}

// The account's sample copies: an edited copy on this device may take the place of
// one (see StagingMerge).
void addSampleOrigins(QSet<QString>& origins, const QList<SortEntry>& entries) {
    // An entry may have no origin, so the optional is tested before it is read. Origins already in
    // the set are not added twice.
    for (const SortEntry& entry : entries)
        if (entry.originId && entry.originId->startsWith(kSampleOriginPrefix))
            origins.insert(*entry.originId);
}

int liveRows(const OriginIndex& index) {
    return StagingRemoteReads::countLiveRows(index);
}

// The part of the "Fetched remote rows" lines that both merge modes share.
void addFoundRows(Diagnostics& log, const OriginIndex& categoriesByOrigin, const OriginIndex& promptsByOrigin,
                  const QList<SortEntry>& categorySort, const QList<SortEntry>& promptSort,
                  const QList<Row>& stagedCategories, const QList<Row>& stagedPrompts) {
    // Computed for the log alone; the rows handed to the merge do not depend on these figures.
    const IdRemapStats categoryRemap = originRemapStats(stagedCategories, categoriesByOrigin);
    const IdRemapStats promptRemap = originRemapStats(stagedPrompts, promptsByOrigin);
    log.add(u"remoteCategoryByOriginCount"_s, categoriesByOrigin.size())
        .add(u"remotePromptByOriginCount"_s, promptsByOrigin.size())
        .add(u"remoteActiveCategoryByOriginCount"_s, liveRows(categoriesByOrigin))
        .add(u"remoteActivePromptByOriginCount"_s, liveRows(promptsByOrigin))
        .add(u"remoteActiveCategorySortCount"_s, categorySort.size())
        .add(u"remoteActivePromptSortCount"_s, promptSort.size())
        .add(u"categoryOriginRemapCount"_s, categoryRemap.count)
        .add(u"promptOriginRemapCount"_s, promptRemap.count);
    addSortPreview(log, u"remoteActiveCategory"_s, categorySort);
    addSortPreview(log, u"remoteActivePrompt"_s, promptSort);
    addRemapPreview(log, u"categoryOriginRemapPreview"_s, categoryRemap);
    addRemapPreview(log, u"promptOriginRemapPreview"_s, promptRemap);
}

} // namespace

StagingRemoteReads::StagingRemoteReads(SyncDatabase& database, BackendAccess& backend, Logger log)
    : m_database(database), m_backend(backend), m_log(std::move(log)) {}

// Each key of the object ends up in the row, also when its value is null, so a reader can tell a
// column that is null from one that was not asked for.
Row StagingRemoteReads::rowFromJson(const QJsonObject& object) {
    Row row;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QJsonValue value = it.value();
        switch (value.type()) {
        case QJsonValue::String:
            row.insert(it.key(), value.toString());
            break;
        case QJsonValue::Double:
            // JSON has one number type, so whole numbers arrive as doubles too: a sort_order of 3
            // becomes 3.0.
            row.insert(it.key(), value.toDouble());
            break;
        case QJsonValue::Bool:
            row.insert(it.key(), value.toBool());
            break;
        default:
            // Takes null, but also arrays and objects: these have no column form here and are
            // stored as an invalid QVariant.
            row.insert(it.key(), QVariant());
        }
    }
    return row;
}

int StagingRemoteReads::countLiveRows(const OriginIndex& index) {
    int count = 0;
    for (const Row& row : index) {
        if (isLiveRow(row))
            ++count;
    }
    return count;
}

QCoro::Task<QJsonArray> StagingRemoteReads::select(QString table, QString columns, QList<RestFilter> filters,
                                                   std::optional<int> offset, std::optional<int> limit) {
    // The client is asked for on each call and not kept in a member, so each page or slice uses
    // the one that is configured at that moment. Without one, this throws before any request is
    // sent.
    BackendClient* client = m_backend.client();
    if (!client)
        throw StateError(u"Supabase is not configured."_s);
    QJsonArray rows = co_await client->select(table, columns, filters, offset, limit);
    co_return rows;
}

// Reads page after page until one comes back short. With 2300 rows the offsets are 0, 1000 and
// 2000, and the third page of 300 ends the loop; with exactly 2000 rows an empty third page does.
QCoro::Task<QList<SortEntry>> StagingRemoteReads::fetchRemoteSortEntries(QString table, QString userId) {
    QList<SortEntry> entries;
    if (userId.isEmpty())
        co_return entries;
    int offset = 0;
    while (true) {
        // The order travels in the filter list as one more query parameter. Offsets mean the same
        // rows from page to page only while this order is fixed, so it must stay on a unique
        // column.
        QList<RestFilter> filters{userFilter(userId), RestFilter{u"order"_s, u"id.asc"_s}};
        const std::optional<int> pageOffset = offset;
        const std::optional<int> pageLimit = kPageSize;
        const QJsonArray page = co_await select(table, kSortColumns, filters, pageOffset, pageLimit);
        for (const QJsonValue& value : page) {
            const Row row = rowFromJson(value.toObject());
            // Trashed rows are dropped here and not by the request, so they still take up room in
            // a page.
            if (!isLiveRow(row))
                continue;
            const auto id = nonEmptyText(row.value(u"id"_s));
            if (!id)
                continue;
            entries.append(sortEntryOf(row, *id));
        }
        // Counts the rows received, not the entries kept. Testing the entries would end the loop
        // early as soon as a page held one trashed row.
        if (page.size() < kPageSize)
            break;
        offset += kPageSize;
    }
    co_return entries;
}

// The result covers live and trashed rows. An empty user id gives an empty index without a
// request, and so does a list with no usable origin, since there is then no slice to send.
QCoro::Task<OriginIndex> StagingRemoteReads::fetchRemoteRowsByOrigin(QString columns, QStringList origins,
                                                                     QString table, QString userId) {
    OriginIndex index;
    if (userId.isEmpty())
        co_return index;
    const QStringList values = distinctNonEmpty(origins);
    // The values are distinct, so all rows that share an origin are asked for in the same slice
    // and indexRowsByOrigin sees them together. For example, 250 origins make three requests, of
    // 100, 100 and 50.
    for (const QStringList& slice : chunkList(values, kInListSize)) {
        QList<RestFilter> filters{userFilter(userId),
                                  RestFilter{u"origin_id"_s, BackendClient::inList(slice)}};
        // Left unset on purpose: offset and limit are not used, as each slice is read with a
        // single request.
        const std::optional<int> unpaged;
        const QJsonArray rows = co_await select(table, columns, filters, unpaged, unpaged);
        QList<Row> list;
        for (const QJsonValue& value : rows)
            list.append(rowFromJson(value.toObject()));
        // Rows without an id cannot be targets; indexRowsByOrigin passes them over.
        mergeRowsByOrigin(index, indexRowsByOrigin(list));
    }
    co_return index;
}

// Ids that the account does not hold are simply missing from the result, without an error, so
// callers must be ready for a lookup that finds nothing. The user filter applies here as well: an
// id alone is not enough to match.
QCoro::Task<RowsById> StagingRemoteReads::fetchRemoteRowsById(QString columns, QStringList ids, QString table,
                                                              QString userId) {
    RowsById byId;
    if (userId.isEmpty())
        co_return byId;
    const QStringList values = distinctNonEmpty(ids);
    for (const QStringList& slice : chunkList(values, kInListSize)) {
        QList<RestFilter> filters{userFilter(userId), RestFilter{u"id"_s, BackendClient::inList(slice)}};
        const std::optional<int> unpaged;
        const QJsonArray rows = co_await select(table, columns, filters, unpaged, unpaged);
        for (const QJsonValue& value : rows) {
            const Row row = rowFromJson(value.toObject());
            // A row without an id has no key to be stored under and is passed over.
            if (const auto id = nonEmptyText(row.value(u"id"_s)))
                byId.insert(*id, row);
        }
    }
    co_return byId;
}

// Two accounts are named: stagedUserId selects the local staging rows, targetUserId the backend
// rows. With a diff, only rows changed or deleted since the snapshot are looked up; without one,
// each staged row is a candidate.
QCoro::Task<SameUserRemoteRows>
StagingRemoteReads::fetchRemoteForSameUserMerge(std::optional<LocalStagingDiff> diff, QString stagedUserId,
                                                QString targetUserId) {
    // Comes before the local reads, so that a missing session ends the merge with an error instead
    // of with empty remote lists, which would look like an account that holds nothing.
    const auto session = co_await m_backend.ensureFreshSession(false, true);
    if (!session)
        throw StateError(u"Cannot merge local staging without an active Supabase session."_s);
    const QVariantList params{stagedUserId};
    const QString categorySql =
        u"SELECT id, origin_id, updated_at FROM prompt_categories_local WHERE user_id = ?"_s;
    const QueryResult categoryResult = co_await m_database.getAll(categorySql, params);
    const QString promptSql =
        u"SELECT id, origin_id, updated_at FROM prompt_entries_local WHERE user_id = ?"_s;
    const QueryResult promptResult = co_await m_database.getAll(promptSql, params);
    QList<Row> stagedCategories = rowsOf(categoryResult);
    QList<Row> stagedPrompts = rowsOf(promptResult);
    SameUserRemoteRows remote;
    // With 200 staged categories of which 3 changed, the staged list shrinks to those 3. The
    // deleted rows are no longer in staging, so what is known of them has to come from the diff.
    if (diff) {
        const QSet<QString> changedCategories(diff->changedCategoryIds.begin(),
                                              diff->changedCategoryIds.end());
        const QSet<QString> changedPrompts(diff->changedPromptIds.begin(), diff->changedPromptIds.end());
        stagedCategories = filterRowsByIds(stagedCategories, changedCategories);
        stagedPrompts = filterRowsByIds(stagedPrompts, changedPrompts);
        remote.deletedCategoryUpdatedAts = diff->deletedCategoryUpdatedAts;
        remote.deletedPromptUpdatedAts = diff->deletedPromptUpdatedAts;
        remote.deletedCategoryOriginIds = diff->deletedCategoryOriginIds;
        remote.deletedPromptOriginIds = diff->deletedPromptOriginIds;
    }
    QSet<QString> categoryIds = idSet(stagedCategories);
    // Adds the deleted rows, which the staged list cannot supply. The ids are the keys of the time
    // map, so a deleted row without a stored time is not looked up by id. Without a diff the map
    // is empty and nothing is added.
    for (const QString& id : remote.deletedCategoryUpdatedAts.keys())
        categoryIds.insert(id);
    QSet<QString> promptIds = idSet(stagedPrompts);
    for (const QString& id : remote.deletedPromptUpdatedAts.keys())
        promptIds.insert(id);
    QSet<QString> categoryOrigins = originIdSet(stagedCategories);
    // Deleted rows are searched for by origin as well, which also finds a row that the account
    // holds under another id.
    for (const auto& [id, origin] : remote.deletedCategoryOriginIds.entries())
        if (!origin.isEmpty())
            categoryOrigins.insert(origin);
    QSet<QString> promptOrigins = originIdSet(stagedPrompts);
    for (const auto& [id, origin] : remote.deletedPromptOriginIds.entries())
        if (!origin.isEmpty())
            promptOrigins.insert(origin);

    // Must run before the reads by origin further down: addSampleOrigins takes its origins from
    // these entries, and one added after sortedList had copied the set would not be fetched.
    remote.remoteCategorySort = co_await fetchRemoteSortEntries(kCategoriesTable, targetUserId);
    remote.remotePromptSort = co_await fetchRemoteSortEntries(kPromptsTable, targetUserId);
    addSampleOrigins(categoryOrigins, remote.remoteCategorySort);
    addSampleOrigins(promptOrigins, remote.remotePromptSort);
    // The id sets are final at this point; the sample copies extend only the origin sets.
    remote.categoriesById = co_await fetchRemoteRowsById(kCategoryColumns, sortedList(categoryIds),
                                                         kCategoriesTable, targetUserId);
    remote.promptsById =
        co_await fetchRemoteRowsById(kPromptColumns, sortedList(promptIds), kPromptsTable, targetUserId);
    remote.categoriesByOrigin = co_await fetchRemoteRowsByOrigin(
        kCategoryColumns, sortedList(categoryOrigins), kCategoriesTable, targetUserId);
    remote.promptsByOrigin = co_await fetchRemoteRowsByOrigin(kPromptColumns, sortedList(promptOrigins),
                                                              kPromptsTable, targetUserId);

    // The origin counts include the sample origins just added, so they can be higher than the
    // number of origins in staging: 5 staged origins and 2 further sample copies give 7.
    Diagnostics log{{u"toUserId"_s, targetUserId},
                    {u"categoryIdCandidateCount"_s, categoryIds.size()},
                    {u"promptIdCandidateCount"_s, promptIds.size()},
                    {u"categoryOriginCandidateCount"_s, categoryOrigins.size()},
                    {u"promptOriginCandidateCount"_s, promptOrigins.size()},
                    {u"remoteCategoryByIdCount"_s, remote.categoriesById.size()},
                    {u"remotePromptByIdCount"_s, remote.promptsById.size()}};
    addFoundRows(log, remote.categoriesByOrigin, remote.promptsByOrigin, remote.remoteCategorySort,
                 remote.remotePromptSort, stagedCategories, stagedPrompts);
    m_log.info(u"Fetched remote rows for same-user local merge: "_s + log.toString());
    co_return remote;
}

// Matches by origin only. The staged ids belong to another user's rows, and every staged row is a
// candidate because no diff is passed in.
QCoro::Task<CrossUserRemoteRows> StagingRemoteReads::fetchRemoteForCrossUserImport(QString stagedUserId,
                                                                                   QString targetUserId) {
    const auto session = co_await m_backend.ensureFreshSession(false, true);
    if (!session)
        throw StateError(u"Cannot import local staging without an active Supabase session."_s);
    const QVariantList params{stagedUserId};
    const QString categorySql = u"SELECT id, origin_id FROM prompt_categories_local WHERE user_id = ?"_s;
    const QueryResult categoryResult = co_await m_database.getAll(categorySql, params);
    const QString promptSql = u"SELECT id, origin_id FROM prompt_entries_local WHERE user_id = ?"_s;
    const QueryResult promptResult = co_await m_database.getAll(promptSql, params);
    const QList<Row> stagedCategories = rowsOf(categoryResult);
    const QList<Row> stagedPrompts = rowsOf(promptResult);
    // Not const, because the account's sample origins are added once the sort entries have
    // arrived.
    QSet<QString> categoryOrigins = originIdSet(stagedCategories);
    QSet<QString> promptOrigins = originIdSet(stagedPrompts);

    CrossUserRemoteRows remote;
    // As in the same-user read, the sort entries come first because the origin sets are completed
    // from them.
    remote.remoteCategorySort = co_await fetchRemoteSortEntries(kCategoriesTable, targetUserId);
    remote.remotePromptSort = co_await fetchRemoteSortEntries(kPromptsTable, targetUserId);
    addSampleOrigins(categoryOrigins, remote.remoteCategorySort);
    addSampleOrigins(promptOrigins, remote.remotePromptSort);
    // Whole rows: a staged row that the account holds merges into it column by column.
    remote.categoriesByOrigin = co_await fetchRemoteRowsByOrigin(
        kCategoryColumns, sortedList(categoryOrigins), kCategoriesTable, targetUserId);
    remote.promptsByOrigin = co_await fetchRemoteRowsByOrigin(kPromptColumns, sortedList(promptOrigins),
                                                              kPromptsTable, targetUserId);

    Diagnostics log{{u"toUserId"_s, targetUserId},
                    {u"localCategoryOriginCandidateCount"_s, categoryOrigins.size()},
                    {u"localPromptOriginCandidateCount"_s, promptOrigins.size()}};
    // Receives all staged rows, so the remap counts in this line cover the whole import and not
    // just changed rows.
    addFoundRows(log, remote.categoriesByOrigin, remote.promptsByOrigin, remote.remoteCategorySort,
                 remote.remotePromptSort, stagedCategories, stagedPrompts);
    m_log.info(u"Fetched remote rows for cross-user local import: "_s + log.toString());
    co_return remote;
}

} // namespace lw
