// SPDX-License-Identifier: MIT
#pragma once

#include "engine/log/Logger.h"
#include "sync/backend/BackendClient.h"
#include "sync/staging/LocalStagingSnapshot.h"
#include "sync/staging/RowRules.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace lw {

class BackendAccess;
class SyncDatabase;

// What the account holds on the backend for a merge back into the same account: rows
// by id and by origin (live and trashed), the live rows' sort entries, and the
// diff's maps of rows deleted while signed out.
struct SameUserRemoteRows {
    RowsById categoriesById;
    RowsById promptsById;
    OriginIndex categoriesByOrigin;
    OriginIndex promptsByOrigin;
    QList<SortEntry> remoteCategorySort;
    QList<SortEntry> remotePromptSort;
    OrderedTextMap deletedCategoryUpdatedAts;
    OrderedTextMap deletedPromptUpdatedAts;
    OrderedTextMap deletedCategoryOriginIds;
    OrderedTextMap deletedPromptOriginIds;
};

// What the account holds for an import of another user's staging: rows by origin and
// the live rows' sort entries.
struct CrossUserRemoteRows {
    OriginIndex categoriesByOrigin;
    OriginIndex promptsByOrigin;
    QList<SortEntry> remoteCategorySort;
    QList<SortEntry> remotePromptSort;
};

// Reads the account's rows from the backend tables before a merge writes anything:
// in-lists of at most 100 values, sort lists in pages of 1000 rows ordered by id (so
// that no row is skipped or read twice between pages). Needs a session; backend
// errors reach the caller unchanged.
class StagingRemoteReads {
  public:
    // `backend`: the session whose account's rows are read.
    StagingRemoteReads(SyncDatabase& database, BackendAccess& backend, Logger log);

    QCoro::Task<SameUserRemoteRows> fetchRemoteForSameUserMerge(std::optional<LocalStagingDiff> diff,
                                                                QString stagedUserId, QString targetUserId);
    QCoro::Task<CrossUserRemoteRows> fetchRemoteForCrossUserImport(QString stagedUserId,
                                                                   QString targetUserId);

    QCoro::Task<QList<SortEntry>> fetchRemoteSortEntries(QString table, QString userId);
    QCoro::Task<OriginIndex> fetchRemoteRowsByOrigin(QString columns, QStringList origins, QString table,
                                                     QString userId);
    QCoro::Task<RowsById> fetchRemoteRowsById(QString columns, QStringList ids, QString table,
                                              QString userId);

    [[nodiscard]] static int countLiveRows(const OriginIndex& index);
    // A backend row as a row map: JSON null becomes SQL NULL.
    [[nodiscard]] static Row rowFromJson(const QJsonObject& object);

  private:
    QCoro::Task<QJsonArray> select(QString table, QString columns, QList<RestFilter> filters,
                                   std::optional<int> offset, std::optional<int> limit);

    SyncDatabase& m_database;
    BackendAccess& m_backend;
    Logger m_log;
};

} // namespace lw
