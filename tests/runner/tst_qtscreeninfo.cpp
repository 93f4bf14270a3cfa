// SPDX-License-Identifier: MIT
// The visible area of a screen: the platform's work area where it reports one, the
// screen less room for panels where the compositor tells nothing (Wayland), and, with
// several X11 outputs, each output less the docks' struts that reach into it.
#include "runner/QtScreenInfo.h"

#include <QTest>

using lw::QtScreenInfo;
using lw::ScreenStrut;

Q_DECLARE_METATYPE(QList<quint32>)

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

    // Two outputs side by side, 1280x800 each (root 2560x800) unless a row says otherwise;
    // one dock's strut as _NET_WM_STRUT_PARTIAL (12 values) or _NET_WM_STRUT (4) gives it.
    void strutArea_data() {
        QTest::addColumn<QRect>("output");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QSize>("root");
        QTest::addColumn<QList<quint32>>("strut");
        QTest::addColumn<QRect>("visible");
        const QRect left(0, 0, 1280, 800);
        const QRect right(1280, 0, 1280, 800);
        const QSize root(2560, 800);
        const QList<quint32> topPanelRight{0, 0, 27, 0, 0, 0, 0, 0, 1280, 2559, 0, 0};
        QTest::newRow("top panel on the right output: the right output")
            << right << 1.0 << root << topPanelRight << QRect(1280, 27, 1280, 773);
        QTest::newRow("top panel on the right output: the left output is whole")
            << left << 1.0 << root << topPanelRight << left;
        QTest::newRow("top panel on the left output: the right output is whole")
            << right << 1.0 << root << QList<quint32>{0, 0, 27, 0, 0, 0, 0, 0, 0, 1279, 0, 0} << right;
        QTest::newRow("left dock on the left output")
            << left << 1.0 << root << QList<quint32>{48, 0, 0, 0, 0, 799, 0, 0, 0, 0, 0, 0}
            << QRect(48, 0, 1232, 800);
        QTest::newRow("right dock on the right output")
            << right << 1.0 << root << QList<quint32>{0, 60, 0, 0, 0, 0, 0, 799, 0, 0, 0, 0}
            << QRect(1280, 0, 1220, 800);
        QTest::newRow("right dock on the right output: the left output is whole")
            << left << 1.0 << root << QList<quint32>{0, 60, 0, 0, 0, 0, 0, 799, 0, 0, 0, 0} << left;
        // The bottom of a lower output beside a taller one: the strut counts from the
        // root's bottom edge, 224 rows below the lower output.
        QTest::newRow("bottom panel of a lower output")
            << right << 1.0 << QSize(2560, 1024) << QList<quint32>{0, 0, 0, 254, 0, 0, 0, 0, 0, 0, 1280, 2559}
            << QRect(1280, 0, 1280, 770);
        QTest::newRow("bottom panel of a lower output: the taller one is whole")
            << QRect(0, 0, 1280, 1024) << 1.0 << QSize(2560, 1024)
            << QList<quint32>{0, 0, 0, 254, 0, 0, 0, 0, 0, 0, 1280, 2559} << QRect(0, 0, 1280, 1024);
        QTest::newRow("older strut: the whole edge")
            << right << 1.0 << root << QList<quint32>{0, 0, 30, 0} << QRect(1280, 30, 1280, 770);
        QTest::newRow("twice the pixels: the room in logical pixels")
            << QRect(1280, 0, 640, 400) << 2.0 << root
            << QList<quint32>{0, 0, 54, 0, 0, 0, 0, 0, 1280, 2559, 0, 0} << QRect(1280, 27, 640, 373);
        QTest::newRow("a strut over the whole output leaves it whole")
            << right << 1.0 << root << QList<quint32>{0, 0, 900, 0, 0, 0, 0, 0, 0, 2559, 0, 0} << right;
    }
    void strutArea() {
        QFETCH(QRect, output);
        QFETCH(double, ratio);
        QFETCH(QSize, root);
        QFETCH(QList<quint32>, strut);
        QFETCH(QRect, visible);
        QCOMPARE(QtScreenInfo::strutArea(output, ratio, root, {ScreenStrut::fromValues(strut)}), visible);
    }
};

QTEST_GUILESS_MAIN(TestQtScreenInfo)
#include "tst_qtscreeninfo.moc"
