// SPDX-License-Identifier: MIT
// The window watcher over fake window and clock facilities: hiding on focus loss,
// pinning, suppressed auto-hide with its grace, width keeping and close requests.
#include "app/preferences/PreferenceKeys.h"
#include "app/window/WindowWatcher.h"
#include "engine/Errors.h"
#include "tests/app/window/WindowFixture.h"

#include <QTest>

using namespace lw;
using lw::test::awaitTask;

class TestWindowWatcher : public QObject {
    Q_OBJECT

    std::unique_ptr<test::WindowFixture> f;
    std::unique_ptr<WindowWatcher> watcher;

    // Focus loss of a shown window and its grace; slides are plain so that a hide is one
    // call.
    int hidesAfterBlur() {
        f->window.visible = true;
        f->window.calls.clear();
        Q_EMIT f->window.blurred();
        f->timers.advance(WindowWatcher::kBlurHideGraceMs);
        return hides();
    }
    int hides() const { return int(f->window.callsOf(QStringLiteral("hide")).size()); }

    // An action that completes (or throws) when the clock has moved `ms`.
    QCoro::Task<int> pendingAction(int ms, bool fail) {
        co_await delayFor(f->timers, ms);
        if (fail)
            throw StateError(QStringLiteral("dialog failed"));
        co_return 7;
    }

  private Q_SLOTS:
    void init() {
        f = std::make_unique<test::WindowFixture>();
        awaitTask(f->persistence->writeBool(prefkeys::slideAnimation, false));
        f->settings = std::make_unique<SettingsNotifier>(*f->persistence, f->effects);
        f->service->setSettings(f->settings.get());
        watcher = std::make_unique<WindowWatcher>(*f->service, *f->settings, f->timers);
    }
    void cleanup() {
        watcher.reset();
        f.reset();
    }

    void preventClose() {
        watcher->enablePreventClose();
        QCOMPARE(f->window.calls, QStringList{QStringLiteral("preventClose 1")});
    }

    void focusLossHides() { QCOMPARE(hidesAfterBlur(), 1); }

    // A focus loss hides at the end of its grace, unless a drag from another application
    // entered the window or the focus came back meanwhile (a drag's source takes the focus
    // before the drag arrives). After such a cancel, the next focus loss hides again.
    void focusLossGrace_data() {
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("after");
        QTest::addColumn<int>("hidden");
        QTest::newRow("nothing") << QString() << 0 << 1;
        QTest::newRow("drag at once") << QStringLiteral("drag") << 0 << 0;
        QTest::newRow("drag just before the end")
            << QStringLiteral("drag") << WindowWatcher::kBlurHideGraceMs - 1 << 0;
        QTest::newRow("focus back") << QStringLiteral("focus") << 150 << 0;
        QTest::newRow("drag after the hide")
            << QStringLiteral("drag") << WindowWatcher::kBlurHideGraceMs << 1;
    }
    void focusLossGrace() {
        QFETCH(QString, event);
        QFETCH(int, after);
        QFETCH(int, hidden);
        f->window.visible = true;
        Q_EMIT f->window.blurred();
        f->timers.advance(after);
        if (event == QLatin1String("drag"))
            Q_EMIT f->window.dragEntered();
        else if (event == QLatin1String("focus"))
            Q_EMIT f->window.focused();
        f->timers.advance(WindowWatcher::kBlurHideGraceMs - 1 - after);
        QCOMPARE(hides(), after >= WindowWatcher::kBlurHideGraceMs ? 1 : 0);
        f->timers.advance(1000);
        QCOMPARE(hides(), hidden);
        if (hidden == 0)
            QCOMPARE(hidesAfterBlur(), 1);
    }

    // Two focus losses in a row (the focus came back unseen): one hide, at the end of the
    // later one's grace.
    void repeatedFocusLossHidesOnce() {
        f->window.visible = true;
        Q_EMIT f->window.blurred();
        f->timers.advance(300);
        Q_EMIT f->window.blurred();
        f->timers.advance(WindowWatcher::kBlurHideGraceMs - 1);
        QCOMPARE(hides(), 0);
        f->timers.advance(1);
        QCOMPARE(hides(), 1);
        f->timers.advance(1000);
        QCOMPARE(hides(), 1);
    }

    // A suppressed action that starts during the grace (a drop target's hold when the drag
    // arrives) keeps the window as well.
    void suppressionDuringTheGraceKeepsTheWindow() {
        f->window.visible = true;
        Q_EMIT f->window.blurred();
        f->timers.advance(200);
        auto hold = watcher->withAutoHideSuppressed([this] { return pendingAction(1000, false); });
        f->timers.advance(WindowWatcher::kBlurHideGraceMs);
        QCOMPARE(hides(), 0);
        f->timers.advance(1000 + WindowWatcher::kAutoHideGraceMs);
        QCOMPARE(awaitTask(std::move(hold)), 7);
        QCOMPARE(hides(), 0);
    }

    // The window manager's resize and the tray's menu take the keyboard for a while: a
    // focus loss while one runs, or in the grace before it starts, keeps the window; once
    // it has ended the next focus loss hides again. A hold that nothing ends ends after
    // its limit, and only the hold of that start.
    void holdsKeepTheWindow_data() {
        QTest::addColumn<bool>("resize");
        QTest::addColumn<int>("blurBefore");
        QTest::newRow("resize") << true << 0;
        QTest::newRow("resize, focus lost just before") << true << 100;
        QTest::newRow("tray menu") << false << 0;
        QTest::newRow("tray menu, focus lost just before") << false << 300;
    }
    void holdsKeepTheWindow() {
        QFETCH(bool, resize);
        QFETCH(int, blurBefore);
        const auto hold = [&](bool held) {
            if (resize)
                Q_EMIT f->window.systemResizeChanged(held);
            else
                watcher->setHeld(WindowWatcher::Hold::TrayMenu, held);
        };
        f->window.visible = true;
        if (blurBefore > 0) {
            Q_EMIT f->window.blurred();
            f->timers.advance(blurBefore);
        }
        hold(true);
        if (blurBefore == 0)
            Q_EMIT f->window.blurred();
        f->timers.advance(5000);
        QCOMPARE(hides(), 0);
        hold(false);
        f->timers.advance(1000);
        QCOMPARE(hides(), 0);
        QCOMPARE(hidesAfterBlur(), 1);
    }
    // A host's menu that never says it closed: the focus that comes back ends the hold,
    // so the next focus loss (a click elsewhere) hides the window.
    void focusBackEndsAHold() {
        f->window.visible = true;
        watcher->setHeld(WindowWatcher::Hold::TrayMenu, true);
        Q_EMIT f->window.focused();
        QVERIFY(watcher->isHeld(WindowWatcher::Hold::TrayMenu));
        Q_EMIT f->window.blurred();
        f->timers.advance(1000);
        QCOMPARE(hides(), 0);
        Q_EMIT f->window.focused();
        QVERIFY(!watcher->isHeld(WindowWatcher::Hold::TrayMenu));
        QCOMPARE(hidesAfterBlur(), 1);
    }

    void holdEndsAfterItsLimit() {
        watcher->setHeld(WindowWatcher::Hold::TrayMenu, true);
        f->timers.advance(WindowWatcher::kHoldLimitMs - 1000);
        // A resize that starts later keeps its own limit.
        Q_EMIT f->window.systemResizeChanged(true);
        QCOMPARE(hidesAfterBlur(), 0);
        f->timers.advance(1000);
        QVERIFY(!watcher->isHeld(WindowWatcher::Hold::TrayMenu));
        QVERIFY(watcher->isHeld(WindowWatcher::Hold::Resize));
        Q_EMIT f->window.systemResizeChanged(false);
        watcher->setHeld(WindowWatcher::Hold::TrayMenu, true);
        watcher->setHeld(WindowWatcher::Hold::TrayMenu, false);
        QCOMPARE(hidesAfterBlur(), 1);
    }

    void pinnedWindowStaysUntilUnpinned() {
        awaitTask(watcher->togglePinWindow());
        QVERIFY(f->settings->state().keepOnTop);
        QCOMPARE(hidesAfterBlur(), 0);
        awaitTask(watcher->togglePinWindow());
        QCOMPARE(hidesAfterBlur(), 1);
    }

    void focusLossDuringASlideIsIgnored() {
        awaitTask(f->persistence->writeBool(prefkeys::slideAnimation, true));
        f->settings = std::make_unique<SettingsNotifier>(*f->persistence, f->effects);
        f->service->setSettings(f->settings.get());
        watcher = std::make_unique<WindowWatcher>(*f->service, *f->settings, f->timers);
        auto slide = f->service->slideWindow(true);
        Q_EMIT f->window.blurred();
        f->run(400);
        awaitTask(std::move(slide));
        QVERIFY(f->window.visible);
        QCOMPARE(f->window.callsOf(QStringLiteral("hide")), QStringList());
    }

    // The window stays while a suppressed action runs and for 600 ms after the last of
    // overlapping actions ended, whether it succeeded or threw.
    void suppressedAutoHide_data() {
        QTest::addColumn<bool>("secondFails");
        QTest::newRow("both succeed") << false;
        QTest::newRow("the later one throws") << true;
    }

    void suppressedAutoHide() {
        QFETCH(bool, secondFails);
        auto first = watcher->withAutoHideSuppressed([this] { return pendingAction(100, false); });
        auto second =
            watcher->withAutoHideSuppressed([this, secondFails] { return pendingAction(300, secondFails); });
        QCOMPARE(watcher->autoHideSuppressCount(), 2);
        QCOMPARE(hidesAfterBlur(), 0); // the clock is at 400 now

        f->timers.advance(300); // the first one's grace is over, the second still counts
        QCOMPARE(watcher->autoHideSuppressCount(), 1);
        QCOMPARE(awaitTask(std::move(first)), 7);

        // A focus loss 1 ms before the second one's grace ends is ignored for good.
        f->timers.advance(300 + 599 - 700);
        f->window.calls.clear();
        Q_EMIT f->window.blurred();
        f->timers.advance(1);
        QCOMPARE(watcher->autoHideSuppressCount(), 0);
        f->timers.advance(WindowWatcher::kBlurHideGraceMs);
        QCOMPARE(hides(), 0);
        if (secondFails)
            QVERIFY_THROWS_EXCEPTION(StateError, awaitTask(std::move(second)));
        else
            QCOMPARE(awaitTask(std::move(second)), 7);
        QCOMPARE(hidesAfterBlur(), 1);
    }

    void suppressedVoidAction() {
        bool ran = false;
        auto task = watcher->withAutoHideSuppressed([&ran]() -> QCoro::Task<void> {
            ran = true;
            co_return;
        });
        QVERIFY(ran);
        QCOMPARE(watcher->autoHideSuppressCount(), 1);
        f->timers.advance(600);
        awaitTask(std::move(task));
        QCOMPARE(watcher->autoHideSuppressCount(), 0);
    }

    // A burst of resizes is saved once, 220 ms after the last one, with the last width,
    // and the next start docks at that width.
    void widthSavedOnceAfterTheLastResize() {
        for (const double width : {500.0, 510.0, 520.0}) {
            f->window.rect.setWidth(width);
            Q_EMIT f->window.resized();
            f->timers.advance(100);
        }
        f->timers.advance(119);
        QCOMPARE(f->persistence->readWindowWidth(), std::nullopt);
        f->timers.advance(1);
        QCOMPARE(f->persistence->readWindowWidth(), std::optional<double>(520));

        // Nothing writes again: a value put there by hand stays.
        f->persistence->store().setNow(prefkeys::windowWidth, 1.5);
        Q_EMIT f->window.moved();
        f->timers.advance(1000);
        QCOMPARE(f->persistence->readWindowWidth(), std::optional<double>(1.5));

        awaitTask(f->persistence->writeWindowWidth(520));
        test::FakeWindowManager nextWindow;
        auto nextPersistence = f->openPersistence();
        WindowService next(nextWindow, f->screens, *nextPersistence, f->timers);
        awaitTask(next.applyInitialWindowGeometry());
        QCOMPARE(nextWindow.rect, QRectF(760, 0, 520, 800));
    }

    void closeSavesTheWidthAtOnceAndHides() {
        f->window.visible = true;
        f->window.rect.setWidth(555);
        Q_EMIT f->window.closeRequested();
        QCOMPARE(f->persistence->readWindowWidth(), std::optional<double>(555));
        // The window hides once the file holds the width.
        QTRY_COMPARE(f->window.calls, QStringList{QStringLiteral("hide")});
        QCOMPARE(f->timers.pendingCount(), std::size_t(1)); // the cancelled width timer
        f->timers.advance(220);
    }

    void destructionSavesAPendingWidth() {
        f->window.rect.setWidth(600);
        Q_EMIT f->window.resized();
        watcher.reset();
        QCOMPARE(f->persistence->readWindowWidth(), std::optional<double>(600));
    }

    void showEventOnlyShowsAHiddenWindow() {
        f->window.visible = true;
        Q_EMIT f->window.windowEvent(QStringLiteral("show"));
        QVERIFY(f->window.calls.isEmpty());
        f->window.visible = false;
        Q_EMIT f->window.windowEvent(QStringLiteral("resize"));
        QVERIFY(f->window.calls.isEmpty());
        Q_EMIT f->window.windowEvent(QStringLiteral("show"));
        QCOMPARE(f->window.callsOf(QStringLiteral("show")).size(), 1);
        QVERIFY(f->window.visible);
    }

    void failedHideIsLogged() {
        f->window.failing << QStringLiteral("hide");
        QCOMPARE(hidesAfterBlur(), 0);
        QVERIFY(f->window.visible);
        QVERIFY(!f->service->slideInProgress());
    }
};

QTEST_GUILESS_MAIN(TestWindowWatcher)
#include "tst_windowwatcher.moc"
