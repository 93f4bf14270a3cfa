// SPDX-License-Identifier: MIT
#include "app/desktop/TerminationHandshake.h"

#include "engine/platform/DesktopSleep.h"
#include "tests/support/AwaitTask.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

#include <qcoro/qcorotimer.h>

using namespace lw;

namespace {

// Checks that ending the desktop app runs the disconnect and allows termination, also when the
// disconnect hangs, throws or is requested twice, and that a refused attempt can be repeated. Each
// test gives a handshake this fake, which counts calls instead of reaching the real desktop,
// drives terminateDesktopApp to its end through awaitTask, and then reads the counters. The
// allowed counter rises before the optional throw, so refused attempts are counted too.
class FakeDesktopSleep final : public DesktopSleep {
  public:
    int requests = 0;
    int allowed = 0;
    bool failAllow = false;
    void requestTermination() override { ++requests; }
    void allowTermination() override {
        ++allowed;
        if (failAllow)
            throw std::runtime_error("refused");
    }
};

// A disconnect that never completes within the test.
QCoro::Task<void> neverAnswers() {
    co_await QCoro::sleepFor(std::chrono::hours(1));
}

} // namespace

class TestTerminationHandshake : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void disconnectsThenAllows() {
        FakeDesktopSleep sleep;
        TerminationHandshake handshake(sleep);
        int disconnects = 0;
        handshake.setDisconnect([&disconnects]() -> QCoro::Task<void> {
            ++disconnects;
            co_return;
        });
        test::awaitTask(handshake.terminateDesktopApp());
        QCOMPARE(disconnects, 1);
        QCOMPARE(sleep.allowed, 1);
        QVERIFY(handshake.desktopTerminationInProgress());
    }

    // A sync service whose disconnect never answers delays the end by the 2 s bound,
    // then the termination is allowed all the same.
    void disconnectThatNeverAnswersIsBounded() {
        FakeDesktopSleep sleep;
        TerminationHandshake handshake(sleep);
        handshake.setDisconnect(&neverAnswers);
        QElapsedTimer clock;
        clock.start();
        test::awaitTask(handshake.terminateDesktopApp());
        const qint64 elapsed = clock.elapsed();
        // The 2000 ms bound has 100 ms of slack below and 900 ms above, so 1950 passes, while 1500
        // or 3000 fails and prints the measured time.
        QVERIFY2(elapsed >= 1900 && elapsed < 2900, qPrintable(QString::number(elapsed)));
        QCOMPARE(sleep.allowed, 1);
    }

    void failingDisconnectStillAllows() {
        FakeDesktopSleep sleep;
        TerminationHandshake handshake(sleep);
        handshake.setDisconnect([]() -> QCoro::Task<void> {
            throw std::runtime_error("database busy");
            // Never reached, but it makes the lambda a coroutine: the exception is stored in the
            // task and surfaces where that is awaited, not at the call.
            co_return;
        });
        test::awaitTask(handshake.terminateDesktopApp());
        QCOMPARE(sleep.allowed, 1);
    }

    void secondReportWhileRunningDisconnectsOnce() {
        FakeDesktopSleep sleep;
        TerminationHandshake handshake(sleep);
        int disconnects = 0;
        handshake.setDisconnect([&disconnects]() -> QCoro::Task<void> {
            ++disconnects;
            // The pause keeps the first run unfinished while the second call arrives; without it
            // the first would already be over by then.
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        });
        // A QCoro task starts at the call, so this one has already reached the pause above before
        // the next line runs.
        QCoro::Task<void> first = handshake.terminateDesktopApp();
        test::awaitTask(handshake.terminateDesktopApp());
        test::awaitTask(std::move(first));
        QCOMPARE(disconnects, 1);
        QCOMPARE(sleep.allowed, 1);
    }

    void failedAllowCanRunAgain() {
        FakeDesktopSleep sleep;
        sleep.failAllow = true;
        TerminationHandshake handshake(sleep);
        test::awaitTask(handshake.terminateDesktopApp());
        QVERIFY(!handshake.desktopTerminationInProgress());
        sleep.failAllow = false;
        test::awaitTask(handshake.terminateDesktopApp());
        // One refused attempt plus one accepted attempt.
        QCOMPARE(sleep.allowed, 2);
        QVERIFY(handshake.desktopTerminationInProgress());
    }
};

// Runs the tests under a QCoreApplication, whose event loop the timers need, without requiring a
// display.
QTEST_GUILESS_MAIN(TestTerminationHandshake)
#include "tst_terminationhandshake.moc"
