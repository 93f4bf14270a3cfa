// SPDX-License-Identifier: MIT
// The process tst_torture kills: performs one action on a library file through the data
// model's own write paths, or checks what a killed action left behind.
//   torture_driver prepare ACTION FILE   the file as it is before the action
//   torture_driver run ACTION FILE       prints "started", does the action, prints "committed"
//   torture_driver check ACTION FILE     prints "none" or "all" (exit 0), or what is wrong (exit 1)
// Actions: import (10,000 prompts replace the library), reorder (1,000 prompts reversed),
// trash (500 of 1,000 prompts), sync (a download of 2,000 prompts from the sync service:
// ten data lines stored one by one, then the checkpoint that makes them rows).
#include "data/AppDatabase.h"
#include "data/AppSchema.h"
#include "data/NowUtc.h"
#include "data/state/CategoriesProvider.h"
#include "data/state/ImportWrite.h"
#include "data/state/PromptsProvider.h"
#include "db/SqliteConnection.h"
#include "db/SyncBuckets.h"
#include "engine/log/Logger.h"
#include "engine/time/DateTimeTextConverter.h"
#include "tests/data/state/MemoryStatePreferences.h"
#include "tests/data/state/TestSampleCatalog.h"
#include "tests/support/AwaitTask.h"
#include "tests/sync/service/FakePowerSyncService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;
using namespace lw;

namespace {

// The modes run as separate processes and share no memory. These constants and the id scheme of
// promptId are how check knows what prepare and run must have written.
constexpr int kOldPrompts = 50;
constexpr int kImportedPrompts = 10000;
constexpr int kImportedCategories = 20;
constexpr int kListPrompts = 1000;
constexpr int kTrashed = 500;
constexpr int kDownloaded = 2000;
// Must divide kDownloaded evenly, here 2000 / 200 = 10 lines. Otherwise the last line would carry
// operations beyond the count that the checkpoint declares.
constexpr int kOpsPerLine = 200;
// The data lines and the checkpoint have to name the same bucket, because the checkpoint's count
// and checksum are stated for it.
const QString kBucket = u"user_prompts[\"device-1\"]"_s;

const DateTime kCreated = DateTimeTextConverter::fromText(u"2024-03-01T08:00:00Z"_s);

// The library file with the holders the application builds over it.
struct Library {
    // The sync database is opened first, since the application database works on top of it.
    explicit Library(const QString& path)
        : sync(path, syncSchema(), syncDatabaseOptions()), db(sync), service(sync) {
        test::awaitTask(sync.open());
        test::awaitTask(db.open());
    }

    // Builds the holders and waits until both lists have loaded, as the home page does.
    void load() {
        categories = std::make_unique<CategoriesProvider>(preferences, db, service, catalog);
        prompts = std::make_unique<PromptsProvider>(preferences, db, service, catalog);
        QElapsedTimer timer;
        timer.start();
        // Loading goes on in the event loop, so events are processed until both lists report
        // loaded. After 20 seconds it throws, which main turns into exit code 1.
        while (!(categories->state().loaded && prompts->state().loaded)) {
            if (timer.elapsed() > 20000)
                throw std::runtime_error("the lists did not load");
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
    }

    // Reads the table itself, not a provider's state. The order by sort_order matters, because
    // outcome compares rows by position; id only settles ties.
    [[nodiscard]] QList<PromptEntriesLocalTable::Row> promptRows() {
        return test::awaitTask(db.select<PromptEntriesLocalTable>(
            Filter(), {OrderingTerm::asc(u"sort_order"_s), OrderingTerm::asc(u"id"_s)}));
    }
    [[nodiscard]] QList<PromptCategoriesLocalTable::Row> categoryRows() {
        return test::awaitTask(db.select<PromptCategoriesLocalTable>(
            Filter(), {OrderingTerm::asc(u"sort_order"_s), OrderingTerm::asc(u"id"_s)}));
    }

    // The order of these members counts: db and service are constructed from sync, and the
    // providers come last so that they are destroyed before what they use.
    SyncDatabase sync;
    AppDatabase db;
    test::FakePowerSyncService service;
    test::MemoryStatePreferences preferences;
    test::TestSampleCatalog catalog;
    std::unique_ptr<CategoriesProvider> categories;
    std::unique_ptr<PromptsProvider> prompts;
};

// Builds ids such as "p-7". As text "p-10" sorts before "p-2", so the numeric order has to come
// from sort_order.
QString promptId(const char* prefix, int i) {
    return QLatin1StringView(prefix) + QString::number(i);
}

// Builds all rows in memory and inserts them in one batch, categories first. The number of
// categories must not be zero, as it is used as a divisor.
void insertLibrary(Library& library, const char* prefix, int prompts, int categories) {
    const QString device = library.preferences.deviceId;
    QList<PromptCategoriesLocalCompanion> categoryRows;
    for (int c = 0; c < categories; ++c) {
        PromptCategoriesLocalCompanion row;
        row.id = promptId(prefix, c) + u"-category"_s;
        row.userId = device;
        row.originId = row.id;
        row.name = u"Category "_s + QString::number(c);
        row.color = 0x2196F3;
        row.icon = 983627;
        row.sortOrder = double(c);
        categoryRows.append(row.copyWithTimes(kCreated, kCreated));
    }
    QList<PromptEntriesLocalCompanion> promptRows;
    for (int i = 0; i < prompts; ++i) {
        PromptEntriesLocalCompanion row;
        row.id = promptId(prefix, i);
        row.userId = device;
        row.originId = row.id;
        // Prompts are dealt out in turn: with 10 categories, p-13 belongs to p-3-category.
        row.categoryId = promptId(prefix, i % categories) + u"-category"_s;
        row.title = u"Prompt "_s + QString::number(i);
        row.prompt = u"Write {{count:number}} lines about "_s + QString::number(i);
        // The sort order equals the number in the id, which is what outcome later takes as the
        // untouched state.
        row.sortOrder = double(i);
        promptRows.append(row.copyWithTimes(kCreated, kCreated));
    }
    // The lambda may capture the lists by reference because awaitTask doesn't return before the
    // batch is done.
    test::awaitTask(library.db.batch([&](Batch& batch) {
        for (const auto& row : categoryRows)
            batch.insert(row);
        for (const auto& row : promptRows)
            batch.insert(row);
    }));
}

// An import replaces the library, so it starts from a small one under a prefix of its own, and old
// and new rows can be told apart. The other actions share 1,000 prompts in 10 categories; for sync
// they are the local rows that must survive the download.
void prepare(const QString& action, Library& library) {
    if (action == u"import"_s)
        insertLibrary(library, "old-", kOldPrompts, 5);
    else
        insertLibrary(library, "p-", kListPrompts, 10);
}

// The lists and the device id are taken by value, so they live in the coroutine's frame across
// suspensions. The session and the catalog are not copied and must outlive the task.
QCoro::Task<> importInSession(DatabaseSession& session, const SampleCatalog* catalog,
                              QList<PromptCategory> categories, QList<PromptEntry> prompts, QString device) {
    co_await writeImportedRows(session, *catalog, std::move(categories), std::move(prompts), false, device,
                               device, nowUtc());
}

// Built outside any coroutine: GCC 12 mishandles capturing lambdas made inside one.
std::function<QCoro::Task<>(DatabaseSession&)> importBody(const SampleCatalog& catalog,
                                                          const QString& device) {
    QList<PromptCategory> categories;
    for (int c = 0; c < kImportedCategories; ++c)
        categories.append(
            PromptCategory{promptId("new-", c) + u"-category"_s, promptId("new-", c) + u"-category"_s,
                           u"Imported "_s + QString::number(c), 0x4CAF50, 983627, std::nullopt});
    QList<PromptEntry> prompts;
    // The position in this list matters: outcome expects new-i at sort order i. The categories
    // repeat every 20 prompts, so new-25 goes to new-5-category.
    for (int i = 0; i < kImportedPrompts; ++i)
        prompts.append(
            PromptEntry{promptId("new-", i), promptId("new-", i), u"Imported "_s + QString::number(i),
                        u"Imported text {{x}} "_s + QString::number(i),
                        promptId("new-", i % kImportedCategories) + u"-category"_s, kCreated, std::nullopt});
    // Everything is captured by copy except the catalog, which is held by pointer and must outlive
    // the transaction. Each call passes on fresh copies of the lists, so the body can be called
    // more than once.
    return [=, catalog = &catalog](DatabaseSession& s) {
        return importInSession(s, catalog, categories, prompts, device);
    };
}

// Gives each operation its own reproducible checksum. The unsigned arithmetic wraps at 2^32: 0
// gives 17, 1 gives 2654435778 and 2 gives 1013904243.
quint32 opChecksum(int i) {
    return quint32(i) * 2654435761u + 17u;
}

// One "data" line of the sync stream: PUT operations of prompts first … first + count - 1.
QJsonObject dataLine(int first, int count, const QString& user) {
    const QString created = DateTimeTextConverter::toText(kCreated);
    QJsonArray ops;
    for (int i = first; i < first + count; ++i) {
        const QString id = promptId("synced-", i);
        const QJsonObject row{{u"user_id"_s, user},
                              {u"origin_id"_s, id},
                              {u"category_id"_s, u"synced-category"_s},
                              {u"title"_s, u"Synced "_s + QString::number(i)},
                              {u"prompt"_s, u"Synced text {{x}}"_s},
                              {u"created_at"_s, created},
                              {u"updated_at"_s, created},
                              {u"sort_order"_s, double(i)},
                              {u"last_modified_by"_s, user}};
        // Operation ids start at 1, so the last of the 2000 operations has the id 2000, the value
        // runDownload uses as lastOpId. The checksum is widened to qint64 because many of the
        // values don't fit a signed 32-bit integer.
        ops.append(QJsonObject{{u"op_id"_s, QString::number(i + 1)},
                               {u"op"_s, u"PUT"_s},
                               {u"object_type"_s, u"prompt_entries"_s},
                               {u"object_id"_s, id},
                               {u"data"_s, row},
                               {u"checksum"_s, qint64(opChecksum(i))}});
    }
    return QJsonObject{{u"bucket"_s, kBucket}, {u"data"_s, ops}};
}

// The job owns its line, so it doesn't depend on the caller's object when it runs on the
// connection.
std::function<void(SqliteConnection&)> storeJob(QJsonObject line) {
    return [line = std::move(line)](SqliteConnection& c) { SyncBuckets::storeData(c, line); };
}

// Like storeJob, but it hands the outcome of the checkpoint back to the caller, who decides
// whether the download succeeded.
std::function<CheckpointOutcome(SqliteConnection&)> completeJob(SyncCheckpoint checkpoint,
                                                                SyncSchema schema) {
    return [checkpoint = std::move(checkpoint), schema = std::move(schema)](SqliteConnection& c) {
        return SyncBuckets::completeCheckpoint(c, checkpoint, schema);
    };
}

// What the streaming client does with a download: each data line stored in its own write,
// then the checkpoint validated and applied in one.
void runDownload(Library& library) {
    const QString user = library.preferences.deviceId;
    // Adds up the checksums of all operations and wraps at 2^32 like the checksums themselves. It
    // must use the same function as dataLine.
    quint32 total = 0;
    // Steps through 0, 200 and so on up to 1800. Each line is awaited before the next one, so a
    // kill can land between two writes and leave some lines stored without their checkpoint.
    for (int first = 0; first < kDownloaded; first += kOpsPerLine) {
        for (int i = first; i < first + kOpsPerLine; ++i)
            total += opChecksum(i);
        test::awaitTask(library.sync.runOnConnection(storeJob(dataLine(first, kOpsPerLine, user)),
                                                     SqlExecutor::Work::Write));
    }
    SyncCheckpoint checkpoint;
    checkpoint.lastOpId = kDownloaded;
    checkpoint.buckets = {BucketChecksum{kBucket, total, kDownloaded}};
    const CheckpointOutcome outcome = test::awaitTask(library.sync.run<CheckpointOutcome>(
        completeJob(checkpoint, library.sync.schema()), SqlExecutor::Work::Write));
    // A checkpoint that is refused or writes fewer rows must not count as done: the exception
    // keeps main from printing "committed".
    if (!outcome.applied || outcome.rowsWritten != kDownloaded)
        throw std::runtime_error("the checkpoint was not applied");
}

// Prints "started" right before the write. Reorder and trash go through the prompts provider and
// load the lists first, so that time falls before the signal; import and sync write through the
// databases and don't need the lists.
void run(const QString& action, Library& library) {
    if (action == u"import"_s || action == u"sync"_s) {
        std::puts("started");
        // Output to a pipe is buffered in blocks, so without the flush the process waiting for
        // this word would not see it in time.
        std::fflush(stdout);
        if (action == u"import"_s)
            test::awaitTask(
                library.db.transaction(importBody(library.catalog, library.preferences.deviceId)));
        else
            runDownload(library);
        return;
    }
    library.load();
    std::puts("started");
    std::fflush(stdout);
    if (action == u"reorder"_s) {
        QStringList ids;
        for (const PromptEntry& p : library.prompts->state().prompts)
            ids.prepend(p.id);
        // The ids were prepended one by one, so the list is the current order reversed: p-0, p-1,
        // p-2 becomes p-2, p-1, p-0.
        test::awaitTask(library.prompts->dispatch(ReorderPromptsAction{ids}));
    } else {
        QSet<QString> chosen;
        // Picks p-0 to p-499, the first half of the library, which is the exact set that outcome
        // looks for.
        for (int i = 0; i < kTrashed; ++i)
            chosen.insert(promptId("p-", i));
        const PromptPredicate inChosen = [chosen](const PromptEntry& p) { return chosen.contains(p.id); };
        test::awaitTask(library.prompts->dispatch(TrashPromptsAction{inChosen, nowUtc()}));
    }
}

// Runs SQLite's own check over a plain connection. Opening for writing lets SQLite recover a
// journal left behind by a killed process, and leaving out the create flag makes an absent file an
// error instead of a new empty database.
QString integrity(const QString& path) {
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // The message belongs to the handle, so it is copied before the close. A handle has to be
        // closed even after a failed open.
        const QString error = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_close(handle);
        return error;
    }
    QStringList result;
    sqlite3_stmt* statement = nullptr;
    // A sound file yields the single row "ok"; otherwise the rows describe problems. Joined
    // together they can only equal "ok" in the first case, which is what main tests for.
    if (sqlite3_prepare_v2(handle, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            result.append(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
    } else {
        result.append(QString::fromUtf8(sqlite3_errmsg(handle)));
    }
    // The statement goes first, because sqlite3_close refuses a connection with unfinalized
    // statements. After a failed prepare the statement is null and finalizing it does nothing.
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    return result.join(u"; "_s);
}

// "none", "all", or what else the file holds.
QString outcome(const QString& action, Library& library) {
    // Judges by the rows in the tables and recomputes the expected ids from the constants, since
    // nothing else is known here about the run that was killed.
    const auto prompts = library.promptRows();
    const auto categories = library.categoryRows();
    QStringList ids;
    for (const auto& p : prompts)
        ids.append(p.id);
    if (action == u"import"_s) {
        const bool old = prompts.size() == kOldPrompts && categories.size() == 5 &&
                         std::all_of(prompts.begin(), prompts.end(),
                                     [](const auto& p) { return p.id.startsWith(u"old-"_s); });
        if (old)
            return u"none"_s;
        // The flag is part of the loop condition, so rows are compared only if both counts fit,
        // and the loop stops at the first wrong one.
        bool imported = prompts.size() == kImportedPrompts && categories.size() == kImportedCategories;
        for (qsizetype i = 0; imported && i < prompts.size(); ++i)
            imported = prompts[i].id == promptId("new-", int(i)) && prompts[i].sortOrder == double(i);
        // The first id is read with value(0), which gives an empty string when no prompts are
        // left.
        return imported ? u"all"_s
                        : u"partial: %1 prompts, %2 categories, first %3"_s.arg(prompts.size())
                              .arg(categories.size())
                              .arg(ids.value(0));
    }
    // None of the remaining actions changes the number of local prompts: trashing only marks rows,
    // and the download goes to a different table.
    if (prompts.size() != kListPrompts)
        return u"partial: %1 prompts"_s.arg(prompts.size());
    if (action == u"sync"_s) {
        const auto synced = test::awaitTask(library.db.select<PromptEntriesTable>(
            Filter(), {OrderingTerm::asc(u"sort_order"_s), OrderingTerm::asc(u"id"_s)}));
        // Lines that were stored without a completed checkpoint have produced no rows, so an
        // interrupted download still counts as "none".
        if (synced.isEmpty())
            return u"none"_s;
        bool all = synced.size() == kDownloaded;
        for (qsizetype i = 0; all && i < synced.size(); ++i)
            all = synced[i].id == promptId("synced-", int(i)) &&
                  synced[i].title == u"Synced "_s + QString::number(i);
        return all ? u"all"_s : u"partial: %1 synced prompts"_s.arg(synced.size());
    }
    if (action == u"reorder"_s) {
        // Both readings are tested in one pass. The untouched one also requires the original sort
        // numbers, so a file with the old sequence but partly rewritten numbers is reported as
        // partial. The reversed one expects p-999 at position 0 and looks at ids only.
        bool unchanged = true;
        bool reversed = true;
        for (qsizetype i = 0; i < prompts.size(); ++i) {
            unchanged =
                unchanged && prompts[i].id == promptId("p-", int(i)) && prompts[i].sortOrder == double(i);
            reversed = reversed && prompts[i].id == promptId("p-", int(kListPrompts - 1 - i));
        }
        return unchanged  ? u"none"_s
               : reversed ? u"all"_s
                          : u"partial: order starts "_s + QStringList(ids.mid(0, 5)).join(u", "_s);
    }
    QSet<QString> trashed;
    for (const auto& p : prompts)
        if (p.deletedAt)
            trashed.insert(p.id);
    if (trashed.isEmpty())
        return u"none"_s;
    // The right count together with every id from p-0 to p-499 means exactly the chosen set. If
    // p-500 were trashed in place of p-3, the count would fit but the loop would fail.
    bool all = trashed.size() == kTrashed;
    for (int i = 0; all && i < kTrashed; ++i)
        all = trashed.contains(promptId("p-", i));
    return all ? u"all"_s : u"partial: %1 trashed"_s.arg(trashed.size());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // The number of arguments is tested first, so args[2] is read only when it exists. Wrong usage
    // exits with 2, apart from the 1 used for failures.
    if (args.size() != 4 ||
        !QStringList{u"import"_s, u"reorder"_s, u"trash"_s, u"sync"_s}.contains(args[2])) {
        std::fprintf(stderr, "usage: torture_driver prepare|run|check import|reorder|trash|sync FILE\n");
        return 2;
    }
    const QString& mode = args[1];
    const QString& action = args[2];
    const QString& path = args[3];
    // Log records are discarded, which leaves the output to the words the calling process reads.
    LogRoot::setSink([](const LogRecord&) {});
    try {
        if (mode == u"check"_s) {
            // The integrity check comes before Library opens the file, so a damaged file is
            // reported by SQLite's own findings.
            const QString check = integrity(path);
            if (check != u"ok"_s) {
                std::printf("integrity_check: %s\n", qPrintable(check));
                return 1;
            }
            Library library(path);
            // The result is read from the tables, yet the lists are loaded as well: a file the
            // application's providers can't load ends in the exception handler with exit code 1.
            library.load();
            const QString result = outcome(action, library);
            std::printf("%s\n", qPrintable(result));
            return result == u"none"_s || result == u"all"_s ? 0 : 1;
        }
        Library library(path);
        if (mode == u"prepare"_s) {
            prepare(action, library);
        } else {
            run(action, library);
            // Reached only after run has returned, and so after its last write was awaited.
            // Whoever reads this word can expect a later check to answer "all".
            std::puts("committed");
            std::fflush(stdout);
        }
        return 0;
    } catch (const std::exception& e) {
        std::printf("failed: %s\n", e.what());
        return 1;
    }
}
