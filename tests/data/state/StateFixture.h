// SPDX-License-Identifier: MIT
#pragma once

#include "data/AppDatabase.h"
#include "data/AppSchema.h"
#include "engine/log/Logger.h"
#include "engine/time/DateTimeTextConverter.h"
#include "tests/data/state/MemoryStatePreferences.h"
#include "tests/data/state/TestSampleCatalog.h"
#include "tests/support/AwaitTask.h"
#include "tests/sync/service/FakePowerSyncService.h"

#include <QTemporaryDir>

#include <memory>

namespace lw::test {

// The ids of prompts in their order.
inline QStringList idsOf(const QList<PromptEntry>& prompts) {
    QStringList ids;
    for (const auto& p : prompts)
        ids.append(p.id);
    return ids;
}

// A real library file in a temporary directory with the fakes around it, and the
// records the loggers wrote.
struct StateFixture {
    QTemporaryDir dir;
    std::unique_ptr<SyncDatabase> sync;
    std::unique_ptr<AppDatabase> db;
    std::unique_ptr<FakePowerSyncService> service;
    MemoryStatePreferences preferences;
    TestSampleCatalog catalog;
    QList<LogRecord> logs;

    StateFixture() {
        sync = std::make_unique<SyncDatabase>(dir.filePath(QStringLiteral("lantern_wise.db")), syncSchema(),
                                              syncDatabaseOptions());
        awaitTask(sync->open());
        db = std::make_unique<AppDatabase>(*sync);
        awaitTask(db->open());
        service = std::make_unique<FakePowerSyncService>(*sync);
        LogRoot::setThreshold(LogLevel::All);
        LogRoot::setSink([this](const LogRecord& record) { logs.append(record); });
    }
    ~StateFixture() { LogRoot::setSink({}); }

    [[nodiscard]] QStringList messages(const QString& logger) const {
        QStringList out;
        for (const LogRecord& record : logs) {
            if (record.loggerName == logger)
                out.append(record.message);
        }
        return out;
    }

    static DateTime at(const QString& text) { return DateTimeTextConverter::fromText(text); }

    template <typename Companion>
    void insertPrompt(const QString& id, const QString& user, double sortOrder,
                      std::optional<DateTime> deletedAt = std::nullopt, const QString& origin = {},
                      const QString& categoryId = QStringLiteral("c1"),
                      DateTime updatedAt = at(QStringLiteral("2024-03-01T08:00:00Z"))) {
        Companion c;
        c.id = id;
        c.userId = user;
        c.originId = origin.isEmpty() ? id : origin;
        c.categoryId = categoryId;
        c.title = QStringLiteral("Title ") + id;
        c.prompt = QStringLiteral("Text ") + id;
        c.createdAt = at(QStringLiteral("2024-03-01T08:00:00Z"));
        c.updatedAt = updatedAt;
        c.deletedAt = deletedAt;
        c.sortOrder = sortOrder;
        awaitTask(db->insert(c));
    }

    template <typename Companion>
    void insertCategory(const QString& id, const QString& user, double sortOrder,
                        std::optional<DateTime> deletedAt = std::nullopt, const QString& origin = {}) {
        Companion c;
        c.id = id;
        c.userId = user;
        c.originId = origin.isEmpty() ? id : origin;
        c.name = QStringLiteral("Category ") + id;
        c.color = 0x112233;
        c.icon = 0xF001;
        c.createdAt = at(QStringLiteral("2024-03-01T08:00:00Z"));
        c.updatedAt = at(QStringLiteral("2024-03-01T08:00:00Z"));
        c.deletedAt = deletedAt;
        c.sortOrder = sortOrder;
        awaitTask(db->insert(c));
    }

    // Lets what the writes so far set going run out, however fast the machine is: the
    // worker runs statements in order and reports a commit's tables before the write
    // itself completes, so a statement queued now completes after every re-read a commit
    // started and after the holders have published what those found. A re-read that ran
    // into a newer commit runs once more, and a step may start another: a few rounds.
    void drain(int rounds = 3) {
        for (int i = 0; i < rounds; ++i)
            awaitTask(db->customSelect(QStringLiteral("SELECT 1")));
    }

    template <typename Table> QList<typename Table::Row> rows() {
        return awaitTask(db->select<Table>(Filter(), {OrderingTerm::asc(QStringLiteral("sort_order")),
                                                      OrderingTerm::asc(QStringLiteral("id"))}));
    }
};

} // namespace lw::test
