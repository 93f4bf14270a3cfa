// SPDX-License-Identifier: MIT
#include "runner/desktop/EdgeMonitorService.h"
#include "runner/desktop/EdgeZoneMonitor.h"

#include <QtTest>

using namespace lw;

namespace {

// A clock the test moves by hand, with the pending dwell check kept as a deadline.
class FakeHost final : public EdgeMonitorHost {
  public:
    // Adding to this directly moves time without running a due check; advance does both.
    qint64 now = 10'000;
    // Holds one deadline at most: scheduling again replaces it, and empty means that no check is
    // pending.
    std::optional<qint64> dwellDue;
    // One entry per trigger in order, true for the right edge and false for the left.
    QList<bool> triggers;

    [[nodiscard]] qint64 nowMs() const override { return now; }
    // Kept as a point in time: at 10000 a delay of 200 gives 10200.
    void scheduleDwell(qint64 delayMs) override { dwellDue = now + delayMs; }
    void cancelDwell() override { dwellDue.reset(); }
    void sendTrigger(bool onRight) override { triggers.append(onRight); }

    // Moves the clock; a due dwell check runs.
    void advance(qint64 ms, EdgeZoneMonitor& monitor) {
        now += ms;
        // Runs at most one check per call, and with the clock already at its new value. The
        // deadline is cleared before the monitor is called, so a check scheduled from inside
        // dwellElapsed would survive.
        if (dwellDue && *dwellDue <= now) {
            dwellDue.reset();
            monitor.dwellElapsed();
        }
    }
};

// The right side of a QRectF is x plus width, here 1920, so a point at x 1916 is exactly 4 away
// from it.
const QRectF kScreen(0, 0, 1920, 1080);

// The numbers go in as qint64 because configure looks at the type of each value: a fraction or a
// text is passed over.
QVariantMap settings(bool onRight, qint64 threshold, qint64 dwell, qint64 cooldown) {
    return {{"onRight", onRight}, {"threshold", threshold}, {"dwellMs", dwell}, {"cooldownMs", cooldown}};
}

} // namespace

// Feeds the monitor points and a screen by hand: configure sets the rules, handlePoint moves the
// pointer, and advance lets the dwell run out, after which the host's trigger list and the
// monitor's inZone and armed show the outcome. Only the resting-pointer test uses the real service
// and real time.
class TestEdgeZoneMonitor : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Qt Test runs this before every test function and every data row, so no zone, cooldown or
    // trigger carries over. The host comes first because the monitor is built on it.
    void init() {
        m_host = std::make_unique<FakeHost>();
        m_monitor = std::make_unique<EdgeZoneMonitor>(*m_host);
    }

    void defaultsAndConfiguration_data() {
        QTest::addColumn<QVariant>("arguments");
        QTest::addColumn<bool>("onRight");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<double>("dwell");
        QTest::addColumn<double>("cooldown");
        QTest::newRow("none keeps the defaults") << QVariant() << true << 4.0 << 120.0 << 800.0;
        QTest::newRow("the app's values")
            << QVariant(settings(false, 1, 200, 800)) << false << 1.0 << 200.0 << 800.0;
        // Each key is judged on its own: the side, the threshold and the dwell keep their defaults
        // of true, 4 and 120, while the cooldown of 100 from the same map is taken.
        QTest::newRow("mistyped values are skipped")
            << QVariant(
                   QVariantMap{{"onRight", "no"}, {"threshold", 2.5}, {"dwellMs", "5"}, {"cooldownMs", 100}})
            << true << 4.0 << 120.0 << 100.0;
    }
    void defaultsAndConfiguration() {
        QFETCH(QVariant, arguments);
        std::optional<QVariantMap> map;
        // An invalid variant becomes nullopt, so the first row tests a call without a map, not one
        // with an empty map.
        if (arguments.isValid())
            map = arguments.toMap();
        QFETCH(bool, onRight);
        QFETCH(double, threshold);
        QFETCH(double, dwell);
        QFETCH(double, cooldown);
        m_monitor->configure(map);
        QCOMPARE(m_monitor->onRight(), onRight);
        QCOMPARE(m_monitor->threshold(), threshold);
        QCOMPARE(m_monitor->dwellMs(), dwell);
        QCOMPARE(m_monitor->cooldownMs(), cooldown);
    }

    // Distance rules on the right edge with threshold 4: <= T enters, (T, T+4] holds,
    // beyond leaves; the corner bands and the frame's exclusive maxima leave.
    void zoneBoundaries_data() {
        QTest::addColumn<bool>("enterFirst");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("inZone");
        QTest::newRow("d equal to threshold enters") << false << QPointF(1916, 500) << true;
        // The distance is 1920 - 1915.5 = 4.5: too far to enter, though a pointer already inside
        // would be held up to 8.
        QTest::newRow("d just above threshold stays away") << false << QPointF(1915.5, 500) << false;
        QTest::newRow("d at threshold+4 keeps in zone") << true << QPointF(1912, 500) << true;
        // 1912 is 8 away and still held; 1911.9 is 8.1 away and past the limit of 4 + 4.
        QTest::newRow("d just above threshold+4 leaves") << true << QPointF(1911.9, 500) << false;
        // The distance is 0 here, yet the point lies off the screen, since the frame's maximum is
        // not part of it.
        QTest::newRow("x equal to maxX is outside") << true << QPointF(1920, 500) << false;
        QTest::newRow("other display is outside") << true << QPointF(2500, 500) << false;
        // The corner bands are 24 high and include their edge: y 24 is out, 24.5 is in, and at the
        // bottom 1080 - 24 = 1056 is out again.
        QTest::newRow("top band edge leaves") << true << QPointF(1919, 24) << false;
        QTest::newRow("just below top band counts") << false << QPointF(1919, 24.5) << true;
        QTest::newRow("bottom band edge leaves") << true << QPointF(1919, 1056) << false;
        QTest::newRow("left edge while watching right leaves") << true << QPointF(0, 500) << false;
    }
    void zoneBoundaries() {
        QFETCH(bool, enterFirst);
        QFETCH(QPointF, point);
        QFETCH(bool, inZone);
        m_monitor->configure(settings(true, 4, 200, 800));
        // These rows need the pointer inside first, as the limit for staying is wider than the one
        // for entering. The check stops a row that never got in from passing as one that left.
        if (enterFirst) {
            m_monitor->handlePoint(QPointF(1919, 500), kScreen);
            QVERIFY(m_monitor->inZone());
        }
        m_monitor->handlePoint(point, kScreen);
        QCOMPARE(m_monitor->inZone(), inZone);
        // For the rows that entered first this also shows that leaving drops the dwell check
        // scheduled on entry.
        if (!inZone) {
            QVERIFY(m_monitor->armed());
            QVERIFY(!m_host->dwellDue);
        }
    }

    void leftEdgeUsesDistanceFromMinX() {
        m_monitor->configure(settings(false, 1, 200, 800));
        m_monitor->handlePoint(QPointF(1, 500), kScreen);
        QVERIFY(m_monitor->inZone());
        // One away from the right edge, but 1919 away from the watched left one.
        m_monitor->handlePoint(QPointF(1919, 500), kScreen);
        QVERIFY(!m_monitor->inZone());
    }

    void noScreenIgnoresThePoint() {
        m_monitor->configure(settings(true, 1, 200, 800));
        m_monitor->handlePoint(QPointF(1919, 500), kScreen);
        // On the screen this point would be 1910 from the edge and would leave the zone; without a
        // screen the state stays as it was.
        m_monitor->handlePoint(QPointF(10, 500), std::nullopt);
        QVERIFY(m_monitor->inZone());
    }

    void dwellFiresOnceUntilThePointerLeaves() {
        m_monitor->configure(settings(true, 1, 200, 800));
        m_monitor->handlePoint(QPointF(1919, 500), kScreen);
        // 199 ms is one short of the dwell of 200; the next millisecond completes it.
        m_host->advance(199, *m_monitor);
        QVERIFY(m_host->triggers.isEmpty());
        m_host->advance(1, *m_monitor);
        QCOMPARE(m_host->triggers, QList<bool>{true});
        QVERIFY(!m_monitor->armed());
        // Staying at the edge, even long after the cooldown, does not fire again.
        m_host->advance(5000, *m_monitor);
        m_monitor->handlePoint(QPointF(1919, 600), kScreen);
        m_host->advance(500, *m_monitor);
        QCOMPARE(m_host->triggers.size(), 1);
        // Leaving re-arms; coming back fires after the dwell.
        m_monitor->handlePoint(QPointF(1000, 600), kScreen);
        QVERIFY(m_monitor->armed());
        // The first trigger is by now more than 5 seconds old, so the cooldown of 800 cannot hold
        // this one back.
        m_monitor->handlePoint(QPointF(1919, 600), kScreen);
        m_host->advance(200, *m_monitor);
        QCOMPARE(m_host->triggers.size(), 2);
    }

    void leavingCancelsThePendingDwell() {
        m_monitor->configure(settings(true, 1, 200, 800));
        m_monitor->handlePoint(QPointF(1919, 500), kScreen);
        m_host->advance(100, *m_monitor);
        // 20 away from the edge, past the holding limit of 1 + 4, so the check due 100 ms later
        // must not run.
        m_monitor->handlePoint(QPointF(1900, 500), kScreen);
        m_host->advance(500, *m_monitor);
        QVERIFY(m_host->triggers.isEmpty());
    }

    // The cooldown counts from the previous trigger: reached exactly fires, one
    // millisecond short does not (and a rejected dwell check is not repeated).
    void cooldownBoundary_data() {
        QTest::addColumn<qint64>("gap");
        QTest::addColumn<int>("triggers");
        QTest::newRow("exactly the cooldown") << qint64(800) << 2;
        QTest::newRow("one millisecond short") << qint64(799) << 1;
    }
    void cooldownBoundary() {
        QFETCH(qint64, gap);
        QFETCH(int, triggers);
        // With a dwell of 0 the trigger comes from within handlePoint, so the clock need not move
        // and the gap is exactly the time added below.
        m_monitor->configure(settings(true, 1, 0, 800));
        m_monitor->handlePoint(QPointF(1919, 500), kScreen);
        QCOMPARE(m_host->triggers.size(), 1);
        m_monitor->handlePoint(QPointF(1000, 500), kScreen);
        m_host->now += gap;
        m_monitor->handlePoint(QPointF(1919, 500), kScreen);
        QCOMPARE(m_host->triggers.size(), triggers);
    }

    void rejectedDwellCheckIsNotRepeated() {
        m_monitor->configure(settings(true, 1, 200, 800));
        m_monitor->handlePoint(QPointF(1919, 500), kScreen);
        m_host->advance(200, *m_monitor);
        // Leaving re-arms the monitor, and coming back schedules a second check, due 200 ms later.
        m_monitor->handlePoint(QPointF(1000, 500), kScreen);
        m_monitor->handlePoint(QPointF(1919, 500), kScreen);
        m_host->advance(200, *m_monitor); // 400 ms after the first trigger: rejected
        QCOMPARE(m_host->triggers.size(), 1);
        // A move inside the zone schedules nothing new, so even 2000 ms later there is no check to
        // run. The monitor stays armed because the rejected check did not trigger.
        m_monitor->handlePoint(QPointF(1919, 510), kScreen);
        m_host->advance(2000, *m_monitor);
        QCOMPARE(m_host->triggers.size(), 1);
        QVERIFY(m_monitor->inZone());
        QVERIFY(m_monitor->armed());
    }

    void zeroDwellRetriesOnEveryMovementAtTheEdge() {
        m_monitor->configure(settings(true, 1, 0, 800));
        m_monitor->handlePoint(QPointF(1919, 500), kScreen);
        m_monitor->handlePoint(QPointF(1000, 500), kScreen);
        m_host->now += 100;
        m_monitor->handlePoint(QPointF(1919, 500), kScreen); // held back by the cooldown
        QCOMPARE(m_host->triggers.size(), 1);
        // 100 + 700 makes exactly the 800 of the cooldown, so the next movement fires without the
        // pointer having left.
        m_host->now += 700;
        m_monitor->handlePoint(QPointF(1919, 501), kScreen); // still at the edge: tries again
        QCOMPARE(m_host->triggers.size(), 2);
        QVERIFY(!m_host->dwellDue);
    }

    void restartForgetsTheLastTrigger() {
        m_monitor->configure(settings(true, 1, 0, 800));
        m_monitor->handlePoint(QPointF(1919, 500), kScreen);
        QCOMPARE(m_host->triggers.size(), 1);
        m_host->now += 10;
        // Without a map the earlier settings stay: the trigger below comes at once, which the
        // default dwell of 120 would not allow. It also comes 10 ms after the last one, so the
        // cooldown has been forgotten.
        m_monitor->configure(std::nullopt);
        QVERIFY(m_monitor->armed());
        QVERIFY(!m_monitor->inZone());
        m_monitor->handlePoint(QPointF(1919, 500), kScreen);
        QCOMPARE(m_host->triggers.size(), 2);
        m_host->now += 10;
        // reset clears the zone and the cooldown in the same way, with the pointer still at the
        // edge.
        m_monitor->reset();
        m_monitor->handlePoint(QPointF(1919, 500), kScreen);
        QCOMPARE(m_host->triggers.size(), 3);
    }

    void triggerCarriesTheWatchedSide() {
        m_monitor->configure(settings(false, 1, 0, 800));
        // The frame's minimum is part of the screen, so x 0 counts, unlike x 1920 on the right.
        m_monitor->handlePoint(QPointF(0, 500), kScreen);
        QCOMPARE(m_host->triggers, QList<bool>{false});
    }

    // The running monitor slows down for a pointer that stays put and speeds up again at
    // its first move, so a hidden window costs little while the desk is idle.
    void restingPointerIsPolledLessOften() {
        QPoint position(400, 400);
        // The service reads the position through a reference, so the variable is declared first
        // and outlives it. The second callback takes the triggers, which do not matter here.
        EdgeMonitorService service([&position] { return std::optional<QPoint>(position); }, [](bool) {});
        QVERIFY(service.start(std::nullopt));
        QCOMPARE(service.pollIntervalMs(), EdgeMonitorService::kPollIntervalMs);
        // The waiting macro runs the event loop, which lets the service's timing go on; a plain
        // comparison would see only the first interval.
        QTRY_COMPARE_WITH_TIMEOUT(service.pollIntervalMs(), EdgeMonitorService::kRestingPollIntervalMs, 5000);
        position = QPoint(420, 400);
        QTRY_COMPARE_WITH_TIMEOUT(service.pollIntervalMs(), EdgeMonitorService::kPollIntervalMs, 1000);
        service.stop();
        QVERIFY(!service.isRunning());
    }

  private:
    std::unique_ptr<FakeHost> m_host;
    // Declared after the host, so it is destroyed first and its host outlives it.
    std::unique_ptr<EdgeZoneMonitor> m_monitor;
};

// Gives the tests a QCoreApplication, enough of an event loop for the service, without needing a
// display.
QTEST_GUILESS_MAIN(TestEdgeZoneMonitor)
#include "tst_edgezonemonitor.moc"
