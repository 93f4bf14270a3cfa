// SPDX-License-Identifier: MIT
#pragma once

#include "data/DatabaseSession.h"
#include "data/state/ImportWrite.h"
#include "data/state/SampleCatalog.h"
#include "db/SyncConnector.h"
#include "db/SyncDatabase.h"
#include "db/SyncTransaction.h"
#include "tests/support/AwaitTask.h"
#include "tools/devbackend/PgConnection.h"

#include <QString>
#include <QVariantList>

namespace lw::test {

// Reconnections and upload retries a test can wait for: a tenth of a second, at most
// 0.4 s apart.
inline SyncConnectOptions quickRetries() {
    SyncConnectOptions quick;
    quick.retryDelay = std::chrono::milliseconds(100);
    quick.maxRetryDelay = std::chrono::milliseconds(400);
    quick.uploadRetryDelay = std::chrono::milliseconds(100);
    return quick;
}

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

// "id=title" of the account's prompts on the backend, by id.
inline QStringList remoteRows(devbackend::PgConnection& backend, const QString& userId) {
    const devbackend::PgResult rows = backend.exec(
        QStringLiteral(
            "SELECT id || '=' || title FROM public.prompt_entries WHERE user_id = $1::uuid ORDER BY id"),
        {userId});
    QStringList list;
    for (size_t i = 0; i < rows.rows.size(); ++i)
        list.append(rows.text(static_cast<int>(i), 0));
    return list;
}

// The same on the device.
inline QCoro::Task<QStringList> localRows(SyncDatabase& db, QString userId) {
    const QString sql =
        QStringLiteral("SELECT id || '=' || title FROM prompt_entries WHERE user_id = ? ORDER BY id");
    const QVariantList params{userId};
    const QueryResult rows = co_await db.getAll(sql, params);
    QStringList list;
    for (const QVariantList& row : rows.rows)
        list.append(row.first().toString());
    co_return list;
}

// No sample catalogue: imported rows keep their own texts.
class WithoutSampleCatalog final : public SampleCatalog {
  public:
    [[nodiscard]] std::optional<SampleCategory> sampleCategoryById(const QString&) const override {
        return std::nullopt;
    }
    [[nodiscard]] std::optional<SamplePrompt> samplePromptById(const QString&) const override {
        return std::nullopt;
    }
};

// An import into the synced tables as the settings' Import writes it: the user's rows
// replaced in one transaction.
inline void importIntoSynced(SyncDatabase& db, const QString& userId, const QList<PromptCategory>& categories,
                             const QList<PromptEntry>& prompts) {
    const WithoutSampleCatalog catalog;
    awaitTask(db.writeTransaction([&](SyncTransaction& tx) -> QCoro::Task<> {
        DatabaseSession session(tx);
        co_await writeImportedRows(session, catalog, categories, prompts, true, QStringLiteral("device-1"),
                                   userId, DateTime::currentUtc());
    }));
}

} // namespace lw::test
