// SPDX-License-Identifier: MIT
#include "data/state/RestorableRows.h"

#include "data/DatabaseSession.h"
#include "data/Filter.h"
#include "data/state/IdLists.h"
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

QCoro::Task<QSet<QString>> selectRestorableIds(DatabaseSession& session, QString table, QStringList ids,
                                               bool onlyDeleted) {
    checkTable(table);
    const QStringList wanted = distinctNonEmpty(ids);
    QSet<QString> result;
    if (wanted.isEmpty())
        co_return result;

    // user id + '\n' + origin id -> the best candidate so far
    QHash<QString, Candidate> best;
    // All ids as one JSON value: one statement however many are asked for.
    const QVariantList params{jsonArrayText(wanted)};
    // How many candidates share each one's user and origin: the rows that share none (all
    // of them, as a rule) are chosen without parsing their times, so restoring 200,000
    // costs the window's thread, where this runs between the statements, little more than
    // reading their ids.
    const QString sql = u"SELECT id, user_id, origin_id, updated_at, "
                        u"count(*) OVER (PARTITION BY user_id, origin_id) AS shared FROM ("_s +
                        restoreCandidateQuery(table, onlyDeleted) + u")"_s;
    const QList<QVariantMap> rows = co_await session.customSelect(sql, params);
    result.reserve(rows.size());
    for (const QVariantMap& row : rows) {
        if (row.value(u"shared"_s).toLongLong() == 1) {
            result.insert(row.value(u"id"_s).toString());
            continue;
        }
        Candidate candidate{row.value(u"id"_s).toString(),
                            DateTimeTextConverter::tryFromText(row.value(u"updated_at"_s).toString())};
        const QString key = row.value(u"user_id"_s).toString() + u'\n' + row.value(u"origin_id"_s).toString();
        const auto it = best.find(key);
        if (it == best.end())
            best.insert(key, candidate);
        else if (preferred(candidate, *it))
            *it = candidate;
    }
    for (const Candidate& candidate : std::as_const(best))
        result.insert(candidate.id);
    co_return result;
}

} // namespace lw
