// SPDX-License-Identifier: MIT
#pragma once

#include "sync/client/SyncDatabase.h"

#include <QString>
#include <QVariantList>

namespace lw::test {

// A prompt row written into the synced table as the data model writes it.
inline QCoro::Task<> insertEntry(SyncDatabase& db, QString id, QString userId, QString title,
                                 QString prompt = QStringLiteral("text")) {
    const QString sql = QStringLiteral(
        "INSERT INTO prompt_entries (id, user_id, origin_id, category_id, title, prompt, created_at, "
        "updated_at, sort_order) "
        "VALUES (?, ?, ?, 'c1', ?, ?, '2024-05-01T10:00:00.000Z', strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), 1)");
    const QVariantList params{id, userId, id, title, prompt};
    co_await db.execute(sql, params);
}

inline QCoro::Task<QString> localTitle(SyncDatabase& db, QString id) {
    const QString sql = QStringLiteral("SELECT title FROM prompt_entries WHERE id = ?");
    const QVariantList params{id};
    const QueryResult rows = co_await db.getAll(sql, params);
    co_return rows.rows.isEmpty() ? QString() : rows.rows.first().first().toString();
}

inline QCoro::Task<qint64> count(SyncDatabase& db, QString sql) {
    const QueryResult rows = co_await db.getAll(sql);
    co_return rows.rows.first().first().toLongLong();
}

} // namespace lw::test
