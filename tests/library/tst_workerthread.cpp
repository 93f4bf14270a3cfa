// SPDX-License-Identifier: MIT
// Work run on a thread of its own completes its awaiting task on the caller's thread with
// the work's result or what it threw, also when the work ends before the task looks.
#include "library/WorkerThread.h"

#include <QCoro/QCoroTask>
#include <QTest>
#include <QThread>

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
