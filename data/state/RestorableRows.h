// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>

namespace lw {

class DatabaseSession;

// Which of the asked-for trashed rows may come back without making a second live row
// of one item: a row qualifies when no other row of its user and origin id is live, and
// of the qualifying rows of one user and origin only the one updated last is chosen
// (equal instants: the smaller id).
//
// The instants are compared as parsed times, not as text: stored texts carry
// microsecond digits only when those are not zero, so "…30Z" and "…30.000500Z" do not
// sort by their instant as text. The choice is made over all asked-for ids together,
// so an item with several asked-for rows comes back once.
//
// `table` must be one of the four fixed table names; only it is written into the SQL.
// The candidates among the ids bound as one JSON array: the asked-for rows (only trashed ones when
// `onlyDeleted`) with no other live row of their user and origin. That test looks rows up
// by (user_id, origin_id), which the tables' user_origin index serves.
[[nodiscard]] QString restoreCandidateQuery(const QString& table, bool onlyDeleted);

// The chosen ids, and the same as jsonArrayText(), ready to bind.
struct RestorableIds {
    QStringList ids;
    QString json;
};
QCoro::Task<RestorableIds> chooseRestorableIds(DatabaseSession& session, QString table, QStringList ids,
                                               bool onlyDeleted);
QCoro::Task<QSet<QString>> selectRestorableIds(DatabaseSession& session, QString table, QStringList ids,
                                               bool onlyDeleted);

} // namespace lw
