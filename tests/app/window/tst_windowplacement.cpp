// SPDX-License-Identifier: MIT
// Docking, the off-display test and sliding of the window over fake window, screen and
// clock facilities.
#include "app/window/MapPlacement.h"
#include "app/window/WindowGeometry.h"
#include "engine/Errors.h"
#include "tests/app/window/WindowFixture.h"

#include <QTest>

#include <cmath>

using namespace lw;
using lw::test::awaitTask;
using lw::test::FakeScreenInfo;
using lw::test::FakeWindowManager;

Q_DECLARE_METATYPE(QList<lw::DisplayInfo>)

class TestWindowPlacement : public QObject {
    Q_OBJECT

    std::unique_ptr<test::WindowFixture> f;

    void setBool(const char* key, bool value) {
        awaitTask(f->persistence->writeBool(QString::fromLatin1(key), value));
    }
    void reloadSettings() {
        f->settings = std::make_unique<SettingsNotifier>(*f->persistence, f->effects);
        f->service->setSettings(f->settings.get());
    }

  private Q_SLOTS:
    void init() { f = std::make_unique<test::WindowFixture>(); }
    void cleanup() { f.reset(); }

    void dockedRect_data() {
        QTest::addColumn<QList<DisplayInfo>>("displays");
        QTest::addColumn<int>("primary");
        QTest::addColumn<double>("viewRatio");
        QTest::addColumn<bool>("onRight");
        QTest::addColumn<double>("width");
        QTest::addColumn<QRectF>("expected");

        const QList<DisplayInfo> plain{FakeScreenInfo::display({1280, 800}, {0, 0, 1280, 800})};
        // A 32-pixel panel at the top and a 48-pixel dock at the left.
        const QList<DisplayInfo> panels{FakeScreenInfo::display({1920, 1080}, {48, 32, 1872, 1048})};
        const QList<DisplayInfo> two{FakeScreenInfo::display({1920, 1080}, {0, 0, 1920, 1080}),
                                     FakeScreenInfo::display({1280, 1024}, {1920, 0, 1280, 1024})};
        const QList<DisplayInfo> scaled{FakeScreenInfo::display({1280, 800}, {0, 0, 1280, 800}, 2.0)};
        const QList<DisplayInfo> noArea{DisplayInfo{{1024, 768}, std::nullopt, std::nullopt, std::nullopt}};

        QTest::newRow("left edge") << plain << 0 << 1.0 << false << 480.0 << QRectF(0, 0, 480, 800);
        QTest::newRow("right edge") << plain << 0 << 1.0 << true << 480.0 << QRectF(800, 0, 480, 800);
        QTest::newRow("panel and dock, right")
            << panels << 0 << 1.0 << true << 500.0 << QRectF(1420, 32, 500, 1048);
        QTest::newRow("panel and dock, left")
            << panels << 0 << 1.0 << false << 500.0 << QRectF(48, 32, 500, 1048);
        QTest::newRow("second display primary, right")
            << two << 1 << 1.0 << true << 480.0 << QRectF(2720, 0, 480, 1024);
        QTest::newRow("second display primary, left")
            << two << 1 << 1.0 << false << 480.0 << QRectF(1920, 0, 480, 1024);
        QTest::newRow("wider than the visible area")
            << panels << 0 << 1.0 << true << 4000.0 << QRectF(48, 32, 1872, 1048);
        QTest::newRow("display scale differs from view")
            << scaled << 0 << 1.0 << true << 480.0 << QRectF(1600, 0, 480, 800);
        QTest::newRow("no visible area reported")
            << noArea << 0 << 1.0 << true << 480.0 << QRectF(544, 0, 480, 768);
    }

    void dockedRect() {
        QFETCH(QList<DisplayInfo>, displays);
        QFETCH(int, primary);
        QFETCH(double, viewRatio);
        QFETCH(bool, onRight);
        QFETCH(double, width);
        QFETCH(QRectF, expected);
        f->screens.all = displays;
        f->screens.primaryIndex = primary;
        QCOMPARE(dockedWindowRect(f->screens, viewRatio, onRight, width), expected);
    }

    void dockedRectWithoutPrimaryDisplayFails() {
        f->screens.primaryIndex = -1;
        QVERIFY_THROWS_EXCEPTION(StateError, (void)dockedWindowRect(f->screens, 1.0, true, 480));
    }

    void offAllDisplays_data() {
        QTest::addColumn<QList<DisplayInfo>>("displays");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<bool>("off");

        const QList<DisplayInfo> plain{FakeScreenInfo::display({1280, 800}, {0, 0, 1280, 800})};
        const QList<DisplayInfo> twoSideBySide{FakeScreenInfo::display({1280, 800}, {0, 0, 1280, 800}),
                                               FakeScreenInfo::display({1280, 800}, {1280, 0, 1280, 800})};
        // Visible area starts 48 pixels in (a dock on the left): the display's rectangle
        // is placed at the visible area's corner, so it reaches past the right edge.
        const QList<DisplayInfo> dockLeft{FakeScreenInfo::display({1280, 800}, {48, 0, 1232, 800})};
        const QList<DisplayInfo> hiDpiSecond{FakeScreenInfo::display({1280, 800}, {0, 0, 1280, 800}, 1.0),
                                             FakeScreenInfo::display({640, 400}, {640, 0, 640, 400}, 2.0)};

        QTest::newRow("just outside, touching") << plain << QRectF(1280, 0, 480, 800) << true;
        QTest::newRow("one pixel inside") << plain << QRectF(1279, 0, 480, 800) << false;
        QTest::newRow("left of the display") << plain << QRectF(-480, 0, 480, 800) << true;
        QTest::newRow("second display beyond the right edge")
            << twoSideBySide << QRectF(1280, 0, 480, 800) << false;
        QTest::newRow("display shifted by its visible area")
            << dockLeft << QRectF(1280, 0, 480, 800) << false;
        QTest::newRow("scaled display position") << hiDpiSecond << QRectF(1280, 0, 480, 800) << false;
        QTest::newRow("no displays") << QList<DisplayInfo>{} << QRectF(5000, 0, 480, 800) << false;
    }

    void offAllDisplays() {
        QFETCH(QList<DisplayInfo>, displays);
        QFETCH(QRectF, rect);
        QFETCH(bool, off);
        f->screens.all = displays;
        QCOMPARE(isOffAllDisplays(f->screens, rect), off);
    }

    void unreadableDisplaysCountAsOff() {
        f->screens.failDisplays = true;
        QVERIFY(isOffAllDisplays(f->screens, QRectF(0, 0, 10, 10)));
    }

    void easingCurves() {
        // The two curves approximate the cubic ease-out and ease-in polynomials.
        for (int i = 0; i <= 20; ++i) {
            const double t = i / 20.0;
            QVERIFY2(std::abs(slideInEase(t) - (1 - std::pow(1 - t, 3))) < 0.04,
                     qPrintable(QString::number(t)));
            QVERIFY2(std::abs(slideOutEase(t) - std::pow(t, 3)) < 0.04, qPrintable(QString::number(t)));
        }
        QCOMPARE(slideInEase(0), 0.0);
        QCOMPARE(slideInEase(1), 1.0);
        QCOMPARE(slideOutEase(1), 1.0);
    }

    void initialDocking_data() {
        QTest::addColumn<std::optional<double>>("stored");
        QTest::addColumn<bool>("onRight");
        QTest::addColumn<QRectF>("expected");
        QTest::newRow("no stored width, right")
            << std::optional<double>() << true << QRectF(800, 0, 480, 800);
        QTest::newRow("stored width, left") << std::optional<double>(520) << false << QRectF(0, 0, 520, 800);
    }

    void initialDocking() {
        QFETCH(std::optional<double>, stored);
        QFETCH(bool, onRight);
        QFETCH(QRectF, expected);
        if (stored)
            awaitTask(f->persistence->writeWindowWidth(*stored));
        setBool("window_side", onRight);
        f->window.rect = QRectF(10, 10, 300, 300);
        awaitTask(f->service->applyInitialWindowGeometry());
        QCOMPARE(f->window.calls,
                 QStringList({QStringLiteral("min 360x800"), QStringLiteral("max 640x800"),
                              QStringLiteral("bounds ") + FakeWindowManager::format(expected)}));
        QVERIFY(!f->window.visible);
    }

    void dockingAnAlreadyDockedWindowSendsNothing() {
        awaitTask(f->service->applyWindowGeometry(480.0));
        QVERIFY(f->window.calls.isEmpty());
        // No width given: the current width is kept; animated when asked.
        setBool("window_side", false);
        awaitTask(f->service->applyWindowGeometry(std::nullopt, true));
        QCOMPARE(f->window.callsOf(QStringLiteral("bounds")),
                 QStringList{QStringLiteral("bounds 0,0 480x800 animated")});
    }

    void slideInPositionsAndEnd_data() {
        QTest::addColumn<bool>("onRight");
        QTest::addColumn<double>("outsideLeft");
        QTest::addColumn<double>("dockedLeft");
        QTest::newRow("right") << true << 1280.0 << 800.0;
        QTest::newRow("left") << false << -480.0 << 0.0;
    }

    void slideInPositionsAndEnd() {
        QFETCH(bool, onRight);
        QFETCH(double, outsideLeft);
        QFETCH(double, dockedLeft);
        setBool("window_side", onRight);
        reloadSettings();

        auto task = f->service->slideWindow(true);
        QVERIFY(f->service->slideInProgress());
        QCOMPARE(f->window.calls, QStringList({QStringLiteral("min 360x800"), QStringLiteral("max 640x800"),
                                               QStringLiteral("bounds %1,0 480x800").arg(outsideLeft),
                                               QStringLiteral("show")}));
        f->window.calls.clear();

        QList<double> xs;
        for (int tick = 1; tick <= 25; ++tick) {
            f->timers.advance(16);
            QCOMPARE(f->window.callsOf(QStringLiteral("position")).size(), tick);
            xs << f->window.rect.left();
            QCOMPARE(f->window.rect.top(), 0.0);
            QCOMPARE(f->window.rect.width(), 480.0);
        }
        // 25 ticks of 16 ms are exactly 400 ms: the last one puts the window at the dock,
        // then focuses it.
        QCOMPARE(xs.last(), dockedLeft);
        QCOMPARE(f->window.calls.size(), 26);
        QCOMPARE(f->window.calls.at(24), QStringLiteral("position %1,0").arg(dockedLeft));
        QCOMPARE(f->window.calls.at(25), QStringLiteral("focus"));
        // Each step moves towards the dock, and the ease-out covers most of the way early.
        for (int i = 1; i < xs.size(); ++i)
            QVERIFY(std::abs(xs[i] - dockedLeft) <= std::abs(xs[i - 1] - dockedLeft));
        QVERIFY(std::abs(xs[12] - dockedLeft) < 480 * 0.2);
        awaitTask(std::move(task));
        QCOMPARE(f->window.calls.size(), 26);
        QVERIFY(!f->service->slideInProgress());
    }

    void slideInEndsWithFocus() {
        auto task = f->service->slideWindow(true);
        f->run(400);
        awaitTask(std::move(task));
        QCOMPARE(f->window.calls.last(), QStringLiteral("focus"));
        QCOMPARE(f->window.callsOf(QStringLiteral("hide")), QStringList());
    }

    void lateTicksCatchUp() {
        auto task = f->service->slideWindow(false);
        f->window.visible = true;
        f->timers.advance(16);
        // The event loop was busy for half a second: the next tick comes late and ends the slide.
        f->timers.jump(500);
        f->timers.advance(0);
        awaitTask(std::move(task));
        QCOMPARE(f->window.callsOf(QStringLiteral("position")).size(), 2);
        QCOMPARE(f->window.callsOf(QStringLiteral("position")).last(), QStringLiteral("position 1280,0"));
        QCOMPARE(f->window.calls.last(), QStringLiteral("hide"));
        QVERIFY(!f->window.visible);
    }

    void slideOutEasesIn() {
        f->window.visible = true;
        auto task = f->service->slideWindow(false);
        QVERIFY(f->window.calls.isEmpty());
        f->run(208);
        // Half-way in time, an ease-in has covered much less than half the way.
        QVERIFY(f->window.rect.left() < 800 + 480 * 0.3);
        f->run(192);
        awaitTask(std::move(task));
        QCOMPARE(f->window.rect.left(), 1280.0);
        QCOMPARE(f->window.calls.last(), QStringLiteral("hide"));
        QCOMPARE(f->window.callsOf(QStringLiteral("focus")), QStringList());
    }

    // A slide superseded half-way stops at its next tick: it neither moves the window
    // any more nor focuses or hides it, and it does not clear the in-progress flag
    // while the newer slide still moves.
    void supersededSlide_data() {
        QTest::addColumn<bool>("firstShows");
        QTest::newRow("show superseded by hide") << true;
        QTest::newRow("hide superseded by show") << false;
    }

    void supersededSlide() {
        QFETCH(bool, firstShows);
        f->window.visible = !firstShows;
        auto first = f->service->slideWindow(firstShows);
        f->run(208);
        f->window.calls.clear();

        auto second = f->service->slideWindow(!firstShows);
        const QStringList preparing = f->window.calls;
        f->timers.advance(16);
        // One tick later the first slide has ended; only the second one moved the window.
        awaitTask(std::move(first));
        QVERIFY(f->service->slideInProgress());
        QCOMPARE(f->window.calls.size(), preparing.size() + 1);

        f->run(400);
        awaitTask(std::move(second));
        QVERIFY(!f->service->slideInProgress());
        QCOMPARE(f->window.callsOf(QStringLiteral("position")).size(), 25);
        if (firstShows) {
            QCOMPARE(f->window.callsOf(QStringLiteral("focus")), QStringList());
            QCOMPARE(f->window.callsOf(QStringLiteral("hide")).size(), 1);
            QCOMPARE(f->window.rect.left(), 1280.0);
        } else {
            // The show starts over from outside the display.
            QCOMPARE(preparing.last(), QStringLiteral("show"));
            QVERIFY(preparing.contains(QStringLiteral("bounds 1280,0 480x800")));
            QCOMPARE(f->window.callsOf(QStringLiteral("hide")), QStringList());
            QCOMPARE(f->window.callsOf(QStringLiteral("focus")).size(), 1);
            QCOMPARE(f->window.rect.left(), 800.0);
        }
    }

    void plainChanges_data() {
        QTest::addColumn<bool>("animationOn");
        QTest::addColumn<QList<DisplayInfo>>("displays");
        const QList<DisplayInfo> one{FakeScreenInfo::display({1280, 800}, {0, 0, 1280, 800})};
        const QList<DisplayInfo> two{FakeScreenInfo::display({1280, 800}, {0, 0, 1280, 800}),
                                     FakeScreenInfo::display({1280, 800}, {1280, 0, 1280, 800})};
        QTest::newRow("slide animation off") << false << one;
        QTest::newRow("way out crosses a second display") << true << two;
        QTest::newRow("no displays listed") << true << QList<DisplayInfo>{};
    }

    void plainChanges() {
        QFETCH(bool, animationOn);
        QFETCH(QList<DisplayInfo>, displays);
        setBool("slide_animation", animationOn);
        reloadSettings();
        const DisplayInfo primary = f->screens.all.first();
        f->screens.all = displays;
        if (displays.isEmpty()) {
            // Keep a primary display for docking while the list is empty.
            f->screens.primaryIndex = -1;
            struct : ScreenInfo {
                DisplayInfo p;
                bool isAvailable() const override { return true; }
                std::optional<DisplayInfo> primaryDisplay() const override { return p; }
                QList<DisplayInfo> displays() const override { return {}; }
            } lonely;
            lonely.p = primary;
            WindowService service(f->window, lonely, *f->persistence, f->timers);
            service.setSettings(f->settings.get());
            awaitTask(service.showWindow());
        } else {
            awaitTask(f->service->showWindow());
        }
        QCOMPARE(f->window.calls, QStringList({QStringLiteral("min 360x800"), QStringLiteral("max 640x800"),
                                               QStringLiteral("bounds 800,0 480x800"), QStringLiteral("show"),
                                               QStringLiteral("focus")}));
        f->window.calls.clear();
        if (!displays.isEmpty()) {
            awaitTask(f->service->hideWindow());
            QCOMPARE(f->window.calls, QStringList{QStringLiteral("hide")});
        }
        QCOMPARE(f->timers.pendingCount(), std::size_t(0));
    }

    void showOnAVisibleWindowOnlyFocuses() {
        f->window.visible = true;
        awaitTask(f->service->showWindow());
        QCOMPARE(f->window.calls, QStringList{QStringLiteral("focus")});
        auto toggle = f->service->toggleWindow();
        f->run(400);
        awaitTask(std::move(toggle));
        QVERIFY(!f->window.visible);
    }

    void ratioChangeOnShowRedocks() {
        // Docked at ratio 1 on a display of scale 2; once shown the view reports 2.
        f->screens.all = {FakeScreenInfo::display({1280, 800}, {0, 0, 1280, 800}, 2.0)};
        f->window.ratio = 2.0;
        f->window.ratioAfterShow = 1.0;
        auto task = f->service->slideWindow(true);
        QCOMPARE(
            f->window.callsOf(QStringLiteral("bounds")),
            QStringList({QStringLiteral("bounds 1280,0 480x800"), QStringLiteral("bounds 2080,0 480x800")}));
        f->run(400);
        awaitTask(std::move(task));
        QCOMPARE(f->window.rect.left(), 1600.0);
    }

    // A shown window follows the displays: another primary display, a smaller one, a panel
    // that reserves room. A hidden one waits for its next show; a slide docks anew at its end.
    void displayChangesWhileShown_data() {
        QTest::addColumn<QList<DisplayInfo>>("displays");
        QTest::addColumn<int>("primary");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QStringList>("bounds");
        using D = FakeScreenInfo;
        const QList<DisplayInfo> two{D::display({1280, 800}, {0, 0, 1280, 800}),
                                     D::display({1920, 1080}, {1280, 0, 1920, 1080})};
        QTest::newRow("another primary")
            << two << 1 << true << QStringList{QStringLiteral("bounds 2720,0 480x1080")};
        QTest::newRow("the primary shrinks")
            << QList<DisplayInfo>{D::display({1024, 768}, {0, 0, 1024, 768})} << 0 << true
            << QStringList{QStringLiteral("bounds 544,0 480x768")};
        QTest::newRow("a panel reserves the top 40 pixels")
            << QList<DisplayInfo>{D::display({1280, 800}, {0, 40, 1280, 760})} << 0 << true
            << QStringList{QStringLiteral("bounds 800,40 480x760")};
        QTest::newRow("nothing moved")
            << QList<DisplayInfo>{D::display({1280, 800}, {0, 0, 1280, 800})} << 0 << true << QStringList{};
        QTest::newRow("hidden: waits for the next show") << two << 1 << false << QStringList{};
    }
    void displayChangesWhileShown() {
        QFETCH(QList<DisplayInfo>, displays);
        QFETCH(int, primary);
        QFETCH(bool, visible);
        QFETCH(QStringList, bounds);
        f->window.visible = visible;
        f->screens.all = displays;
        f->screens.primaryIndex = primary;
        Q_EMIT f->window.displaysChanged();
        QCOMPARE(f->window.callsOf(QStringLiteral("bounds")), bounds);
    }

    void displayChangeDuringASlideDocksAtItsEnd() {
        auto task = f->service->slideWindow(true);
        f->run(160);
        f->screens.all = {FakeScreenInfo::display({1024, 768}, {0, 0, 1024, 768})};
        Q_EMIT f->window.displaysChanged();
        f->run(400);
        awaitTask(std::move(task));
        QCOMPARE(f->window.rect, QRectF(544, 0, 480, 768));
    }

    void failingWindowCallEndsTheSlide() {
        f->window.failing << QStringLiteral("show");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(f->service->slideWindow(true)));
        QVERIFY(!f->service->slideInProgress());
        f->window.failing = {QStringLiteral("position")};
        auto task = f->service->slideWindow(true);
        f->timers.advance(16);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(std::move(task)));
        QVERIFY(!f->service->slideInProgress());
    }

    // The decision alone: a place nobody can tell or within a pixel keeps everything; the
    // first miss switches to maps in place without learning an offset from it (it may
    // come from a map off screen or a tool window placed like a popup); a miss of a map
    // in place adds its distance to the offset, which the next map asks less by.
    void mapPlacementDecision() {
        MapPlacement p;
        QCOMPARE(p.afterShow(QPointF(800, 0), std::nullopt), MapPlacement::Verdict::Keep);
        QCOMPARE(p.afterShow(QPointF(800, 0), QPointF(800.6, -0.6)), MapPlacement::Verdict::Keep);
        QVERIFY(!p.mapsInPlace());
        QCOMPARE(p.mapCorner(QPointF(800, 0)), QPointF(800, 0));

        QCOMPARE(p.afterShow(QPointF(800, 0), QPointF(32, 32)), MapPlacement::Verdict::Remap);
        QVERIFY(p.mapsInPlace());
        QCOMPARE(p.offset(), QPointF(0, 0));

        QCOMPARE(p.afterShow(QPointF(800, 0), QPointF(832, 32)), MapPlacement::Verdict::Remap);
        QCOMPARE(p.offset(), QPointF(32, 32));
        QCOMPARE(p.mapCorner(QPointF(800, 0)), QPointF(768, -32));
        // Asked at 768,-32, it stands at the dock: nothing more to learn.
        QCOMPARE(p.afterShow(QPointF(800, 0), QPointF(800, 0)), MapPlacement::Verdict::Keep);
        QCOMPARE(p.offset(), QPointF(32, 32));
        QVERIFY(p.mapsInPlace());
        // Unknown places after that change nothing either.
        QCOMPARE(p.afterShow(QPointF(800, 0), std::nullopt), MapPlacement::Verdict::Keep);
        QVERIFY(p.mapsInPlace());
        // A miss far beyond a frame's margin (the X server shows a frame at 0,0 while the
        // compositor shows the window elsewhere) is no offset to correct by.
        QCOMPARE(p.afterShow(QPointF(800, 0), QPointF(32, 32)), MapPlacement::Verdict::Keep);
        QCOMPARE(p.offset(), QPointF(32, 32));
    }

    // The user takes the edge of a window that already looks docked and drags it wider
    // (the window's own resize border sets its geometry) before the slide has ended: the
    // window stays docked at the new width, its right edge at the screen's.
    void resizeBeforeTheSlideEndsKeepsTheNewWidthDocked_data() {
        QTest::addColumn<int>("resizeAtMs");
        QTest::addColumn<bool>("reportsPlacement");
        // At 384 ms the window is less than a pixel off the dock; the slide has a step left.
        QTest::newRow("in the slide's last steps") << 384 << false;
        QTest::newRow("in the slide's last steps, placement reported") << 384 << true;
        // After the slide, while the window manager has not said where the window is.
        QTest::newRow("while the placement is awaited") << 400 + 16 * 2 << true;
    }

    void resizeBeforeTheSlideEndsKeepsTheNewWidthDocked() {
        QFETCH(int, resizeAtMs);
        QFETCH(bool, reportsPlacement);
        if (reportsPlacement) {
            f->window.placement = FakeWindowManager::Placement{};
            f->window.placement->unmappedReads = 5;
        }
        auto task = f->service->slideWindow(true);
        f->run(resizeAtMs);
        QVERIFY(f->service->slideInProgress());
        QVERIFY2(std::abs(f->window.rect.left() - 800) <= 1,
                 qPrintable(QString::number(f->window.rect.left())));
        f->window.rect = QRectF(740, 0, 540, 800);
        f->window.calls.clear();
        f->run(400 + WindowService::kPlacementWaitMs * 3);
        awaitTask(std::move(task));
        QCOMPARE(f->window.rect, QRectF(740, 0, 540, 800));
        QCOMPARE(f->window.callsOf(QStringLiteral("hide")), QStringList());
        QCOMPARE(f->window.callsOf(QStringLiteral("bounds")), QStringList());
        QVERIFY(!f->service->placement().mapsInPlace());
        QVERIFY(!f->service->slideInProgress());
    }

    // A window manager that follows moves keeps the slide, also when it answers late.
    void slideKeptWhereMovesWork() {
        f->window.placement = FakeWindowManager::Placement{};
        f->window.placement->unmappedReads = 5;
        for (int round = 0; round < 2; ++round) {
            auto task = f->service->slideWindow(true);
            f->run(400 + 16 * 8);
            awaitTask(std::move(task));
            QCOMPARE(f->window.rect, QRectF(800, 0, 480, 800));
            QVERIFY(!f->service->placement().mapsInPlace());
            QCOMPARE(f->window.callsOf(QStringLiteral("hide")), QStringList());
            QCOMPARE(f->window.callsOf(QStringLiteral("ordinary")), QStringList());
            QCOMPARE(f->window.callsOf(QStringLiteral("position")).size(), 25);
            f->window.visible = false;
            f->window.calls.clear();
        }
    }

    // A window manager that ignores moves of a mapped window and adds a 32 px frame margin
    // at the map (weston's XWayland): the slide ends off screen; the window is mapped anew
    // in place, then once more 32 px up and left, and stands docked. Later shows map it
    // there at once, without the slide, and hides do not slide either.
    void mapOnlyWindowManagerDocksWithoutTheSlide() {
        FakeWindowManager::Placement wm;
        wm.followsMoves = false;
        wm.mapOffset = QPointF(32, 32);
        f->window.placement = wm;
        auto task = f->service->slideWindow(true);
        f->run(400 + WindowService::kPlacementWaitMs * 3);
        awaitTask(std::move(task));
        QCOMPARE(f->window.placedPosition(), std::optional<QPointF>(QPointF(800, 0)));
        QVERIFY(f->service->placement().mapsInPlace());
        QCOMPARE(f->window.callsOf(QStringLiteral("bounds")),
                 QStringList({QStringLiteral("bounds 1280,0 480x800"), QStringLiteral("bounds 800,0 480x800"),
                              QStringLiteral("bounds 768,-32 480x800")}));
        QCOMPARE(f->window.callsOf(QStringLiteral("ordinary")),
                 QStringList({QStringLiteral("ordinary 1"), QStringLiteral("ordinary 1")}));
        QVERIFY(!f->service->slideInProgress());

        f->window.calls.clear();
        awaitTask(f->service->slideWindow(false));
        QCOMPARE(f->window.calls, QStringList({QStringLiteral("hide")}));
        f->window.calls.clear();
        task = f->service->slideWindow(true);
        awaitTask(std::move(task));
        QCOMPARE(f->window.calls, QStringList({QStringLiteral("min 360x800"), QStringLiteral("max 640x800"),
                                               QStringLiteral("bounds 768,-32 480x800"),
                                               QStringLiteral("show"), QStringLiteral("focus")}));
        QCOMPARE(f->window.placedPosition(), std::optional<QPointF>(QPointF(800, 0)));
    }

    // A tool window placed like a popup (at 32,32 whatever it asks), the slide off: one
    // map anew as an ordinary window puts it at the dock. A display change while it shows
    // maps it anew at the new dock, as moves do not reach this window manager.
    void toolWindowPlacedLikeAPopupMapsAsAnOrdinaryWindow() {
        setBool("slide_animation", false);
        reloadSettings();
        FakeWindowManager::Placement wm;
        wm.followsMoves = false;
        wm.toolWindowAt = QPointF(32, 32);
        f->window.placement = wm;
        auto task = f->service->slideWindow(true);
        f->run(WindowService::kPlacementWaitMs * 2);
        awaitTask(std::move(task));
        QCOMPARE(f->window.placedPosition(), std::optional<QPointF>(QPointF(800, 0)));
        QCOMPARE(f->window.callsOf(QStringLiteral("show")).size(), 2);
        QCOMPARE(f->window.callsOf(QStringLiteral("ordinary")), QStringList({QStringLiteral("ordinary 1")}));
        QCOMPARE(f->service->placement().offset(), QPointF(0, 0));

        f->window.calls.clear();
        f->screens.all = {FakeScreenInfo::display({1024, 768}, {0, 0, 1024, 768})};
        Q_EMIT f->window.displaysChanged();
        QCOMPARE(f->window.calls, QStringList({QStringLiteral("hide"), QStringLiteral("bounds 800,0 480x768"),
                                               QStringLiteral("min 360x768"), QStringLiteral("max 640x768"),
                                               QStringLiteral("bounds 544,0 480x768"), QStringLiteral("show"),
                                               QStringLiteral("focus")}));
        QVERIFY(!f->service->slideInProgress());
        QCOMPARE(f->window.placedPosition(), std::optional<QPointF>(QPointF(544, 0)));
    }

    // A show superseded while the place is being checked stops checking: no map anew.
    void supersededCheckMapsNothing() {
        FakeWindowManager::Placement wm;
        wm.followsMoves = false;
        f->window.placement = wm;
        auto task = f->service->slideWindow(true);
        f->run(400 + 160);
        auto hide = f->service->slideWindow(false);
        f->run(400 + WindowService::kPlacementWaitMs * 2);
        awaitTask(std::move(task));
        awaitTask(std::move(hide));
        QCOMPARE(f->window.callsOf(QStringLiteral("ordinary")), QStringList());
        QVERIFY(!f->service->placement().mapsInPlace());
        QVERIFY(!f->window.visible);
    }

    void slideBeforeTheSettingsExistFails() {
        f->service->setSettings(nullptr);
        QVERIFY_THROWS_EXCEPTION(StateError, awaitTask(f->service->showWindow()));
        QVERIFY(!f->service->slideInProgress());
    }
};

QTEST_GUILESS_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
