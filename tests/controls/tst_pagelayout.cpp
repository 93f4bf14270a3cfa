// SPDX-License-Identifier: MIT
// The centred page body and the bottom action button, as the pages read them from QML.
#include "controls/PageLayout.h"

#include <QTest>

using namespace lw;

class TestPageLayout : public QObject {
    Q_OBJECT

    PageLayout m_layout;

  private slots:
    // The body is at most 640 wide and centred between the side insets; a window at or
    // below the limit (plus its insets) gets a body as wide as it can be and no spare.
    void bodyInsets_data() {
        QTest::addColumn<double>("window");
        QTest::addColumn<double>("leftPadding");
        QTest::addColumn<double>("rightPadding");
        QTest::addColumn<double>("maxWidth");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("right");
        QTest::newRow("wide window centres the 640 body")
            << 1000.0 << 0.0 << 0.0 << 640.0 << 640.0 << 180.0 << 180.0;
        QTest::newRow("one below the limit") << 639.0 << 0.0 << 0.0 << 640.0 << 639.0 << 0.0 << 0.0;
        QTest::newRow("at the limit") << 640.0 << 0.0 << 0.0 << 640.0 << 640.0 << 0.0 << 0.0;
        QTest::newRow("one above the limit splits the spare")
            << 641.0 << 0.0 << 0.0 << 640.0 << 640.0 << 0.5 << 0.5;
        QTest::newRow("narrow window fills the width") << 360.0 << 0.0 << 0.0 << 640.0 << 360.0 << 0.0 << 0.0;
        QTest::newRow("insets reach the limit: no spare")
            << 680.0 << 20.0 << 20.0 << 640.0 << 640.0 << 20.0 << 20.0;
        QTest::newRow("narrow with insets keeps the insets")
            << 400.0 << 24.0 << 16.0 << 640.0 << 360.0 << 24.0 << 16.0;
        QTest::newRow("uneven insets: spare split evenly on top of each")
            << 1000.0 << 40.0 << 0.0 << 640.0 << 640.0 << 200.0 << 160.0;
        QTest::newRow("insets wider than the window: empty body")
            << 30.0 << 20.0 << 20.0 << 640.0 << 0.0 << 20.0 << 20.0;
        QTest::newRow("zero-width window") << 0.0 << 0.0 << 0.0 << 640.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("caller's own limit") << 1000.0 << 0.0 << 0.0 << 440.0 << 440.0 << 280.0 << 280.0;
    }
    void bodyInsets() {
        QFETCH(double, window);
        QFETCH(double, leftPadding);
        QFETCH(double, rightPadding);
        QFETCH(double, maxWidth);
        QFETCH(double, width);
        QFETCH(double, left);
        QFETCH(double, right);
        const QVariantMap insets = m_layout.computeBodyInsets(window, leftPadding, rightPadding, maxWidth);
        QCOMPARE(insets.value(QStringLiteral("width")).toDouble(), width);
        QCOMPARE(insets.value(QStringLiteral("left")).toDouble(), left);
        QCOMPARE(insets.value(QStringLiteral("right")).toDouble(), right);
    }

    // Without a limit the body uses 640, the width every page assumes.
    void bodyLimitDefaultsTo640() {
        const QVariantMap insets = m_layout.computeBodyInsets(2000);
        QCOMPARE(insets.value(QStringLiteral("width")).toDouble(), 640.0);
        QCOMPARE(insets.value(QStringLiteral("left")).toDouble(), 680.0);
    }

    // Height: the titleLarge line rounded up plus 32, never below 48. Gap: 8 while an
    // on-screen keyboard covers the bottom, else the bottom padding but at least 16.
    void fabMetrics_data() {
        QTest::addColumn<double>("probeHeight");
        QTest::addColumn<double>("bottomInset");
        QTest::addColumn<double>("bottomPadding");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("bottomGap");
        QTest::newRow("22px title line, no insets") << 26.0 << 0.0 << 0.0 << 58.0 << 16.0;
        QTest::newRow("fractional line is rounded up") << 26.01 << 0.0 << 0.0 << 59.0 << 16.0;
        QTest::newRow("small line is held at 48") << 10.0 << 0.0 << 0.0 << 48.0 << 16.0;
        QTest::newRow("16px line gives exactly 48") << 16.0 << 0.0 << 0.0 << 48.0 << 16.0;
        QTest::newRow("large text scaling grows the button") << 52.4 << 0.0 << 0.0 << 85.0 << 16.0;
        QTest::newRow("keyboard open") << 26.0 << 300.0 << 0.0 << 58.0 << 8.0;
        QTest::newRow("keyboard open above a safe area") << 26.0 << 300.0 << 34.0 << 58.0 << 8.0;
        QTest::newRow("safe area only: gap follows it") << 26.0 << 34.0 << 34.0 << 58.0 << 34.0;
        QTest::newRow("thin safe area: gap stays 16") << 26.0 << 10.0 << 10.0 << 58.0 << 16.0;
        QTest::newRow("inset below the padding is no keyboard") << 26.0 << 10.0 << 34.0 << 58.0 << 34.0;
    }
    void fabMetrics() {
        QFETCH(double, probeHeight);
        QFETCH(double, bottomInset);
        QFETCH(double, bottomPadding);
        QFETCH(double, height);
        QFETCH(double, bottomGap);
        const QVariantMap metrics = m_layout.computeFabMetrics(probeHeight, bottomInset, bottomPadding);
        QCOMPARE(metrics.value(QStringLiteral("height")).toDouble(), height);
        QCOMPARE(metrics.value(QStringLiteral("bottomGap")).toDouble(), bottomGap);
    }

    // A control the keys reach comes into sight by the least move, clear of the bottom
    // room, and the view never goes past its ends.
    void revealedContentY_data() {
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<double>("contentY");
        QTest::addColumn<double>("bottomRoom");
        QTest::addColumn<double>("expected");
        // A view 400 high over content from 0 to 1000 (last 600).
        QTest::newRow("in sight: stays") << 100.0 << 150.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("above: its top at the view's top") << 100.0 << 150.0 << 300.0 << 0.0 << 100.0;
        QTest::newRow("below: its bottom at the view's bottom") << 500.0 << 550.0 << 0.0 << 0.0 << 150.0;
        QTest::newRow("below the bar's room: above the bar") << 300.0 << 380.0 << 0.0 << 56.0 << 36.0;
        QTest::newRow("near the end: no further than the last") << 960.0 << 1100.0 << 0.0 << 0.0 << 600.0;
        QTest::newRow("above the start: no further than the first") << -20.0 << 30.0 << 100.0 << 0.0 << 0.0;
    }
    void revealedContentY() {
        QFETCH(double, top);
        QFETCH(double, bottom);
        QFETCH(double, contentY);
        QFETCH(double, bottomRoom);
        QFETCH(double, expected);
        QCOMPARE(m_layout.revealContentY(top, bottom, contentY, 400, bottomRoom, 0, 600), expected);
    }
};

QTEST_GUILESS_MAIN(TestPageLayout)
#include "tst_pagelayout.moc"
