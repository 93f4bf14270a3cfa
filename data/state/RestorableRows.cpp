// SPDX-License-Identifier: MIT
#include "data/state/RestorableRows.h"

#include "data/DatabaseSession.h"
#include "data/DateTimeTextConverter.h"
#include "data/Filter.h"
#include "data/state/IdLists.h"
#include "sync/client/SqlCursor.h"
#include "sync/client/SqliteConnection.h"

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
RestorableIds chooseRestorable(SqliteConnection& c, const QString& sql, const QStringList& wanted) {
    RestorableIds chosen;
    // user id + '\n' + origin id -> the best candidate so far
    QHash<QString, Candidate> best;
    // All ids as one JSON value: one statement however many are asked for.
    const QVariantList params{jsonArrayText(wanted)};
    c.forEachRow(sql, params, [&](const SqlCursor& row) {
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
    if (!best.isEmpty()) {
        for (const Candidate& candidate : std::as_const(best))
            chosen.ids.append(candidate.id);
        chosen.ids.sort();
    }
    if (!chosen.ids.isEmpty())
        chosen.json = jsonArrayText(chosen.ids);
    return chosen;
}

// Made outside the coroutine: GCC 12 mishandles capturing lambdas made inside one.
std::function<RestorableIds(SqliteConnection&)> restorableReader(QString sql, QStringList ids) {
    return [sql = std::move(sql), ids = std::move(ids)](SqliteConnection& c) {
        const QStringList wanted = distinctNonEmpty(ids);
        return wanted.isEmpty() ? RestorableIds{} : chooseRestorable(c, sql, wanted);
    };
}

} // namespace

QCoro::Task<RestorableIds> chooseRestorableIds(DatabaseSession& session, QString table, QStringList ids,
                                               bool onlyDeleted) {
    checkTable(table);
    // How many candidates share each one's user and origin, in id order (the order the
    // statements are written in on every run).
    QString sql = u"SELECT id, user_id, origin_id, updated_at, "
                  u"count(*) OVER (PARTITION BY user_id, origin_id) AS shared FROM ("_s +
                  restoreCandidateQuery(table, onlyDeleted) + u") ORDER BY id"_s;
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
