// SPDX-License-Identifier: MIT
// The visible area of a screen: the platform's work area where it reports one, and the
// screen less room for panels where the compositor tells nothing (Wayland).
#include "runner/QtScreenInfo.h"

#include <QTest>

using lw::QtScreenInfo;

class TestQtScreenInfo : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void visibleArea_data() {
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<bool>("workAreaTold");
        QTest::addColumn<QRect>("visible");
        // X11: the window manager's work area, or the whole screen where there is none.
        QTest::newRow("work area told")
            << QRect(0, 0, 1280, 800) << QRect(0, 40, 1280, 760) << true << QRect(0, 40, 1280, 760);
        QTest::newRow("told: no panels")
            << QRect(0, 0, 1280, 800) << QRect(0, 0, 1280, 800) << true << QRect(0, 0, 1280, 800);
        // Wayland: weston's 1024×640 output, whose 32 px panel Qt does not learn of.
        QTest::newRow("untold, small screen")
            << QRect(0, 0, 1024, 640) << QRect(0, 0, 1024, 640) << false << QRect(0, 0, 1024, 576);
        QTest::newRow("untold, tall screen")
            << QRect(0, 0, 2560, 1440) << QRect(0, 0, 2560, 1440) << false << QRect(0, 0, 2560, 1320);
        QTest::newRow("untold, second output")
            << QRect(1920, 0, 1920, 1080) << QRect(1920, 0, 1920, 1080) << false << QRect(1920, 0, 1920, 990);
        // A platform that does report an area is believed even where it is not told by default.
        QTest::newRow("untold but reported")
            << QRect(0, 0, 1024, 640) << QRect(0, 32, 1024, 608) << false << QRect(0, 32, 1024, 608);
    }

    void visibleArea() {
        QFETCH(QRect, geometry);
        QFETCH(QRect, available);
        QFETCH(bool, workAreaTold);
        QFETCH(QRect, visible);
        QCOMPARE(QtScreenInfo::visibleArea(geometry, available, workAreaTold), visible);
    }
};

QTEST_GUILESS_MAIN(TestQtScreenInfo)
#include "tst_qtscreeninfo.moc"
