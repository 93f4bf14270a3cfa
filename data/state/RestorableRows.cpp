// SPDX-License-Identifier: MIT
#include "data/state/RestorableRows.h"

#include "data/DatabaseSession.h"
#include "data/Filter.h"
#include "data/state/IdLists.h"
#include "db/SqlCursor.h"
#include "db/SqliteConnection.h"
#include "engine/time/DateTimeTextConverter.h"

#include <QHash>

#include <stdexcept>

namespace lw {

using namespace Qt::Literals::StringLiterals;

namespace {

struct Candidate {
    QString id;
    std::optional<DateTime> updatedAt;
};

// Later instant first; a time that does not parse counts as older than every other.
bool preferred(const Candidate& a, const Candidate& b) {
    if (a.updatedAt.has_value() != b.updatedAt.has_value())
        return a.updatedAt.has_value();
    if (a.updatedAt && a.updatedAt->instant() != b.updatedAt->instant())
        return a.updatedAt->instant() > b.updatedAt->instant();
    return a.id < b.id;
}

} // namespace

QString restoreCandidateQuery(const QString& table, bool onlyDeleted) {
    return u"SELECT target.id AS id, target.user_id AS user_id, target.origin_id AS origin_id, target.updated_at AS updated_at FROM "_s +
           table + u" AS target WHERE target.id IN (SELECT value FROM json_each(?)) "_s +
           (onlyDeleted ? u"AND target.deleted_at IS NOT NULL "_s : QString()) +
           u"AND NOT EXISTS (SELECT 1 FROM "_s + table +
           u" AS active WHERE active.user_id = target.user_id AND active.origin_id = target.origin_id "
           u"AND active.deleted_at IS NULL AND active.id <> target.id)"_s;
}

namespace {

void checkTable(const QString& table) {
    static const QStringList known{u"prompt_categories"_s, u"prompt_categories_local"_s, u"prompt_entries"_s,
                                   u"prompt_entries_local"_s};
    if (!known.contains(table))
        throw std::invalid_argument("unknown table");
}

} // namespace

namespace {

// On the database's thread: the candidates of `wanted`, the rows that share no user and
// origin with another (all of them, as a rule) taken without parsing their times.
struct RestorableQueries {
    // Each asked-for row's id and how many rows of its table share its user and origin.
    QString alone;
    // The candidates with how many of them share each one's user and origin.
    QString shared;
};

// The candidates among `ids` whose user and origin no other row of the table has (all of
// them, as a rule) are chosen on the first read without parsing their times, sorting or
// looking the origin's other rows up: one count in the (user_id, origin_id) index each.
// Only the others go through the full test.
void chooseAlone(SqliteConnection& c, const RestorableQueries& sql, const QString& idsJson,
                 RestorableIds& chosen, QStringList& others) {
    const QVariantList params{idsJson};
    c.forEachRow(sql.alone, params, [&](const SqlCursor& row) {
        if (row.integer(1) == 1)
            chosen.ids.append(row.text(0));
        else
            others.append(row.text(0));
    });
}

void chooseAmongShared(SqliteConnection& c, const RestorableQueries& sql, const QStringList& others,
                       RestorableIds& chosen) {
    // user id + '\n' + origin id -> the best candidate so far
    QHash<QString, Candidate> best;
    const QVariantList params{jsonArrayText(others)};
    c.forEachRow(sql.shared, params, [&](const SqlCursor& row) {
        if (row.integer(4) == 1) {
            chosen.ids.append(row.text(0));
            return;
        }
        Candidate candidate{row.text(0), DateTimeTextConverter::tryFromText(row.text(3))};
        const QString key = row.text(1) + u'\n' + row.text(2);
        const auto it = best.find(key);
        if (it == best.end())
            best.insert(key, candidate);
        else if (preferred(candidate, *it))
            *it = candidate;
    });
    for (const Candidate& candidate : std::as_const(best))
        chosen.ids.append(candidate.id);
}

// Made outside the coroutine: GCC 12 mishandles capturing lambdas made inside one.
std::function<RestorableIds(SqliteConnection&)> restorableReader(RestorableQueries sql, QStringList ids) {
    return [sql = std::move(sql), ids = std::move(ids)](SqliteConnection& c) {
        RestorableIds chosen;
        const QStringList wanted = distinctNonEmpty(ids);
        if (wanted.isEmpty())
            return chosen;
        QStringList others;
        chooseAlone(c, sql, jsonArrayText(wanted), chosen, others);
        if (!others.isEmpty())
            chooseAmongShared(c, sql, others, chosen);
        if (!chosen.ids.isEmpty())
            chosen.json = jsonArrayText(chosen.ids);
        return chosen;
    };
}

} // namespace

QCoro::Task<RestorableIds> chooseRestorableIds(DatabaseSession& session, QString table, QStringList ids,
                                               bool onlyDeleted) {
    checkTable(table);
    RestorableQueries sql;
    // A row counts itself: 1 is a row alone with its user and origin, so no other live row
    // has them and no other candidate; 0 (a missing user or origin) takes the full test.
    sql.alone = u"SELECT target.id AS id, (SELECT count(*) FROM "_s + table +
                u" AS other WHERE other.user_id = target.user_id AND other.origin_id = target.origin_id) "
                u"AS same FROM "_s +
                table + u" AS target WHERE target.id IN (SELECT value FROM json_each(?))"_s +
                (onlyDeleted ? u" AND target.deleted_at IS NOT NULL"_s : QString());
    sql.shared = u"SELECT id, user_id, origin_id, updated_at, "
                 u"count(*) OVER (PARTITION BY user_id, origin_id) AS shared FROM ("_s +
                 restoreCandidateQuery(table, onlyDeleted) + u")"_s;
    // The ids are read, the rows chosen and the result made on the database's thread: for
    // a restore of 200,000 that work held the window for a third of a second.
    RestorableIds chosen =
        co_await session.readOnConnection(restorableReader(std::move(sql), std::move(ids)));
    co_return chosen;
}

QCoro::Task<QSet<QString>> selectRestorableIds(DatabaseSession& session, QString table, QStringList ids,
                                               bool onlyDeleted) {
    const RestorableIds chosen =
        co_await chooseRestorableIds(session, std::move(table), std::move(ids), onlyDeleted);
    co_return QSet<QString>(chosen.ids.begin(), chosen.ids.end());
}

} // namespace lw
