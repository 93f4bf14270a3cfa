// SPDX-License-Identifier: MIT
// Figures of the local database with 10,000 prompt rows: inserting them in one batch,
// and a watch query's re-run after a one-row write and after a downloaded one-row change
// (from the write's start until the watch has delivered its new list). Usage: bench_data [database file]
#include "data/AppDatabase.h"
#include "data/AppSchema.h"
#include "data/NowUtc.h"
#include "db/SyncBuckets.h"
#include "db/SyncCheckpoint.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;
using namespace lw;

namespace {

constexpr int rowCount = 10000;
constexpr int rounds = 25;
// The batch insert is repeated into the emptied table (and queue) for a median.
constexpr int insertRounds = 5;
constexpr double insertTargetMs = 100;
constexpr double rerunTargetMs = 8;

const char* verdict(double ms, double targetMs) {
    return ms <= targetMs ? "met" : "NOT MET";
}

template <typename Companion> QList<Companion> promptRows(const QString& prefix) {
    QList<Companion> rows;
    rows.reserve(rowCount);
    const DateTime now = nowUtc();
    for (int i = 0; i < rowCount; ++i) {
        Companion c;
        c.id = prefix + QString::number(i);
        c.userId = u"user"_s;
        c.originId = idGenerator().v4();
        c.categoryId = u"category-"_s + QString::number(i % 20);
        c.title = u"Prompt title "_s + QString::number(i);
        c.prompt = u"Summarise the following text in {{count:number}} bullet points: {{text:textarea}}"_s;
        c.sortOrder = double(i);
        rows.append(c.copyWithTimes(now, now));
    }
    return rows;
}

template <typename Companion> std::function<void(Batch&)> insertAll(const QList<Companion>* rows) {
    return [rows](Batch& batch) {
        for (const auto& row : *rows)
            batch.insert(row);
    };
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The watch's callback: counts the deliveries, keeps the last list's length and leaves
// the loop. Built outside the coroutine: GCC 12 mishandles capturing lambdas created
// inside one.
template <typename Row>
std::function<void(QList<Row>)> countDeliveries(int* deliveries, qsizetype* size, QEventLoop* loop) {
    return [deliveries, size, loop](QList<Row> list) {
        ++*deliveries;
        *size = list.size();
        loop->quit();
    };
}

// The times from the start of `change(i)` until the watch of the user's rows has
// delivered its new list, one per round; `size` gets the length of the last list.
template <typename Table>
QCoro::Task<QList<double>> watchReruns(AppDatabase* db, qsizetype* size,
                                       std::function<QCoro::Task<>(int)> change) {
    int deliveries = 0;
    QEventLoop loop;
    auto subscription = db->watch<Table>(userIdEquals(u"user"_s),
                                         {OrderingTerm::asc(u"sort_order"_s), OrderingTerm::asc(u"id"_s)},
                                         countDeliveries<typename Table::Row>(&deliveries, size, &loop));
    loop.exec();
    QList<double> times;
    QElapsedTimer timer;
    for (int i = 0; i < rounds; ++i) {
        const int before = deliveries;
        timer.restart();
        co_await change(i);
        while (deliveries == before)
            loop.exec();
        times.append(timer.nsecsElapsed() / 1e6);
    }
    co_return times;
}

// One line of watch re-run times after a downloaded change.
void report(const char* label, qsizetype size, const QList<double>& times) {
    const double rerunMedian = median(times);
    std::printf("%-22s watch re-run after a downloaded one-row change (%lld rows): median %6.1f ms of %d, "
                "max %6.1f ms (target <= %.0f ms: %s)\n",
                label, static_cast<long long>(size), rerunMedian, rounds,
                *std::max_element(times.begin(), times.end()), rerunTargetMs,
                verdict(rerunMedian, rerunTargetMs));
}

// The sync client's application of one downloaded PUT of a prompt row in a checkpoint.
QCoro::Task<> applyDownloaded(SyncDatabase& sync, const QString& id, const QVariantMap& values, qint64 opId) {
    QJsonObject op;
    op.insert(u"op_id"_s, QString::number(opId));
    op.insert(u"op"_s, u"PUT"_s);
    op.insert(u"checksum"_s, 1);
    op.insert(u"object_type"_s, u"prompt_entries"_s);
    op.insert(u"object_id"_s, id);
    op.insert(
        u"data"_s,
        QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(values)).toJson(QJsonDocument::Compact)));
    QJsonObject line;
    line.insert(u"bucket"_s, u"bench"_s);
    line.insert(u"data"_s, QJsonArray{op});
    SyncCheckpoint checkpoint;
    checkpoint.lastOpId = opId;
    return sync.runOnConnection(
        [line, checkpoint](SqliteConnection& c) {
            SyncBuckets::storeData(c, line);
            if (!SyncBuckets::completeCheckpoint(c, checkpoint, syncSchema(), false).applied)
                throw std::runtime_error("download not applied");
        },
        SqlExecutor::Work::Write);
}

// Round i's change: the stored row with a new title arrives from the account. Not a
// coroutine (the checkpoint's JSON is made before anything is awaited), and built outside
// the coroutine that runs it: GCC 12 mishandles capturing lambdas created inside one.
std::function<QCoro::Task<>(int)> downloadedChange(SyncDatabase& sync, QVariantMap stored, QString id) {
    return [&sync, stored = std::move(stored), id = std::move(id)](int i) {
        QVariantMap values = stored;
        values.remove(u"id"_s);
        values.insert(u"title"_s, u"Downloaded "_s + QString::number(i));
        return applyDownloaded(sync, id, values, i + 1);
    };
}

// Round i's change: this device changes one row's title.
template <typename Companion>
std::function<QCoro::Task<>(int)> localChange(AppDatabase* db, const char* label) {
    return [db, label](int i) -> QCoro::Task<> {
        Companion change;
        change.title = u"Changed "_s + QString::number(i);
        co_await db->update(idEquals(QString::fromLatin1(label) + u"42"_s), change);
    };
}

// A receiving device: one row of the synced table arrives from the account (a changed
// title in a completed checkpoint), as the sync client applies it.
QCoro::Task<> measureDownload(AppDatabase* db) {
    SyncDatabase& sync = db->syncDatabase();
    // The rows the other figures wrote count as uploaded and come back as they are: no
    // queued change holds the download back, no row waits to be worked out again.
    co_await sync.execute(u"DELETE FROM ps_crud"_s);
    co_await sync.execute(u"DELETE FROM ps_updated_rows"_s);
    const QString id = u"prompt_entries44"_s;
    QVariantList params{id};
    const std::optional<QVariantMap> stored =
        co_await sync.getOptional(u"SELECT * FROM prompt_entries WHERE id = ?"_s, std::move(params));
    if (!stored)
        throw std::runtime_error("bench row missing");
    qsizetype lastSize = 0;
    const QList<double> times =
        co_await watchReruns<PromptEntriesTable>(db, &lastSize, downloadedChange(sync, *stored, id));
    report("prompt_entries", lastSize, times);
}

template <typename Table, typename Companion> QCoro::Task<> measure(AppDatabase* db, const char* label) {
    const QList<Companion> rows = promptRows<Companion>(QString::fromLatin1(label));
    QElapsedTimer timer;
    QList<double> insertMs;
    const QString clearQueue = u"DELETE FROM ps_crud"_s;
    for (int i = 0; i < insertRounds; ++i) {
        if (i > 0) {
            co_await db->deleteWhere<Table>(Filter());
            co_await db->syncDatabase().execute(clearQueue);
        }
        timer.restart();
        co_await db->batch(insertAll(&rows));
        insertMs.append(timer.nsecsElapsed() / 1e6);
    }

    qsizetype lastSize = 0;
    const QList<double> rerunMs =
        co_await watchReruns<Table>(db, &lastSize, localChange<Companion>(db, label));
    const Filter filter = userIdEquals(u"user"_s);
    const QList<OrderingTerm> order{OrderingTerm::asc(u"sort_order"_s), OrderingTerm::asc(u"id"_s)};
    QList<double> selectMs;
    QList<double> writeMs;
    for (int i = 0; i < rounds; ++i) {
        timer.restart();
        const auto list = co_await db->select<Table>(filter, order);
        selectMs.append(timer.nsecsElapsed() / 1e6);
        Companion change;
        change.title = u"Again "_s + QString::number(i);
        timer.restart();
        co_await db->update(idEquals(QString::fromLatin1(label) + u"43"_s), change);
        writeMs.append(timer.nsecsElapsed() / 1e6);
    }
    std::printf("%-22s parts: select %6.1f ms, one-row write %6.1f ms (medians)\n", label, median(selectMs),
                median(writeMs));
    const double insertMedian = median(insertMs);
    std::printf(
        "%-22s batch insert of %d rows: median %6.1f ms of %d, min %6.1f ms (target <= %.0f ms: %s)\n", label,
        rowCount, insertMedian, insertRounds, *std::min_element(insertMs.begin(), insertMs.end()),
        insertTargetMs, verdict(insertMedian, insertTargetMs));
    const double rerunMedian = median(rerunMs);
    std::printf("%-22s watch re-run after a one-row write (%lld rows): median %6.1f ms of %d, max %6.1f ms "
                "(target <= %.0f ms: %s)\n",
                label, static_cast<long long>(lastSize), rerunMedian, rounds,
                *std::max_element(rerunMs.begin(), rerunMs.end()), rerunTargetMs,
                verdict(rerunMedian, rerunTargetMs));
}

QCoro::Task<> run(QString path, int* status) {
    try {
        SyncDatabase sync(path, syncSchema(), syncDatabaseOptions());
        co_await sync.open();
        AppDatabase db(sync);
        co_await db.open();
        co_await measure<PromptEntriesTable, PromptEntriesCompanion>(&db, "prompt_entries");
        co_await measureDownload(&db);
        co_await measure<PromptEntriesLocalTable, PromptEntriesLocalCompanion>(&db, "prompt_entries_local");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_data failed: %s\n", e.what());
        *status = 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // An optional argument names the database file to fill (it is kept for inspection);
    // by default a temporary one is used.
    QTemporaryDir dir;
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath(u"lantern_wise.db"_s);
    // The figures depend on what else the machine runs; the load goes with them.
    QFile load(u"/proc/loadavg"_s);
    if (load.open(QIODevice::ReadOnly))
        std::printf("load average: %s", load.readLine().constData());
    int status = 0;
    QCoro::waitFor(run(path, &status));
    return status;
}
