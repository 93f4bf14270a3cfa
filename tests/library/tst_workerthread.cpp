// SPDX-License-Identifier: MIT
// Work run on a thread of its own completes its awaiting task on the caller's thread with
// the work's result or what it threw, also when the work ends before the task looks.
#include "library/WorkerThread.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

#include <stdexcept>

using namespace lw;

namespace {

struct WorkerAwaited {
    bool done = false;
    int value = 0;
    QString error;
    QThread* completedOn = nullptr;
};

QCoro::Task<> awaitOnWorker(std::function<int()> work, WorkerAwaited* into) {
    try {
        into->value = co_await onWorkerThread<int>(std::move(work));
    } catch (const std::exception& e) {
        into->error = QString::fromUtf8(e.what());
    }
    into->completedOn = QThread::currentThread();
    into->done = true;
}

int workerAnswer() {
    return 42;
}
int workerRefuses() {
    throw std::runtime_error("refused");
}

} // namespace

class TestWorkerThread : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void resultAndErrorReachTheCaller() {
        WorkerAwaited ok;
        awaitOnWorker(workerAnswer, &ok);
        QTRY_VERIFY(ok.done);
        QCOMPARE(ok.value, 42);
        QVERIFY(ok.error.isEmpty());
        QCOMPARE(ok.completedOn, QThread::currentThread());

        WorkerAwaited failed;
        awaitOnWorker(workerRefuses, &failed);
        QTRY_VERIFY(failed.done);
        QCOMPARE(failed.error, QStringLiteral("refused"));
    }

    // The caller's thread goes on with its events while the work runs: work that waits
    // for the caller's thread to act finishes, and the caller is not held until it has.
    void callerRunsItsEventsMeanwhile() {
        auto released = std::make_shared<std::atomic<bool>>(false);
        WorkerAwaited run;
        awaitOnWorker(
            [released] {
                QElapsedTimer clock;
                clock.start();
                while (!released->load() && clock.elapsed() < 10000)
                    QThread::msleep(1);
                return released->load() ? 1 : 0;
            },
            &run);
        QVERIFY(!run.done);
        QTimer::singleShot(0, [released] { released->store(true); });
        QTRY_VERIFY_WITH_TIMEOUT(run.done, 20000);
        QCOMPARE(run.value, 1);
    }

    // Work that ends at once races the task's start of waiting: each of many such runs
    // completes (awaiting the thread's own finished signal lost some of them for ever).
    void instantWorkNeverHangs() {
        constexpr int kRuns = 400;
        std::vector<WorkerAwaited> runs(kRuns);
        for (WorkerAwaited& run : runs)
            awaitOnWorker(workerAnswer, &run);
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(runs.begin(), runs.end(), [](const WorkerAwaited& a) { return a.done; }), 30000);
        for (const WorkerAwaited& run : runs)
            QCOMPARE(run.value, 42);
    }
};

QTEST_GUILESS_MAIN(TestWorkerThread)
#include "tst_workerthread.moc"
