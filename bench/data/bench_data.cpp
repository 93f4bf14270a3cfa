// SPDX-License-Identifier: MIT
// Figures of the local database with 10,000 prompt rows: inserting them in one batch,
// and a watch query's re-run after a one-row write (from the write's start until the
// watch has delivered its new list). Usage: bench_data [database file]
#include "data/AppDatabase.h"
#include "data/AppSchema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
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

template<typename Companion>
QList<Companion> promptRows(const QString& prefix) {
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

template<typename Companion>
std::function<void(Batch&)> insertAll(const QList<Companion>* rows) {
    return [rows](Batch& batch) {
        for (const auto& row : *rows)
            batch.insert(row);
    };
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template<typename Table, typename Companion>
QCoro::Task<> measure(AppDatabase* db, const char* label) {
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

    int deliveries = 0;
    qsizetype lastSize = 0;
    QEventLoop loop;
    auto subscription = db->watch<Table>(userIdEquals(u"user"_s), {OrderingTerm::asc(u"sort_order"_s), OrderingTerm::asc(u"id"_s)},
                                        [&](QList<typename Table::Row> list) {
                                            ++deliveries;
                                            lastSize = list.size();
                                            loop.quit();
                                        });
    loop.exec();

    QList<double> rerunMs;
    for (int i = 0; i < rounds; ++i) {
        Companion change;
        change.title = u"Changed "_s + QString::number(i);
        const int before = deliveries;
        timer.restart();
        co_await db->update(idEquals(QString::fromLatin1(label) + u"42"_s), change);
        while (deliveries == before)
            loop.exec();
        rerunMs.append(timer.nsecsElapsed() / 1e6);
    }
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
    std::printf("%-22s parts: select %6.1f ms, one-row write %6.1f ms (medians)\n", label, median(selectMs), median(writeMs));
    const double insertMedian = median(insertMs);
    std::printf("%-22s batch insert of %d rows: median %6.1f ms of %d, min %6.1f ms (target <= %.0f ms: %s)\n", label, rowCount,
                insertMedian, insertRounds, *std::min_element(insertMs.begin(), insertMs.end()), insertTargetMs,
                verdict(insertMedian, insertTargetMs));
    const double rerunMedian = median(rerunMs);
    std::printf("%-22s watch re-run after a one-row write (%lld rows): median %6.1f ms of %d, max %6.1f ms (target <= %.0f ms: %s)\n",
                label, static_cast<long long>(lastSize), rerunMedian, rounds, *std::max_element(rerunMs.begin(), rerunMs.end()),
                rerunTargetMs, verdict(rerunMedian, rerunTargetMs));
}

QCoro::Task<> run(QString path, int* status) {
    try {
        SyncDatabase sync(path, syncSchema(), syncDatabaseOptions());
        co_await sync.open();
        AppDatabase db(sync);
        co_await db.open();
        co_await measure<PromptEntriesTable, PromptEntriesCompanion>(&db, "prompt_entries");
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
