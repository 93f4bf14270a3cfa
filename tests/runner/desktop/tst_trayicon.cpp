// SPDX-License-Identifier: MIT
// The tray icon as the panel shows it: the black template image would vanish on a dark
// panel, so the icon handed to the tray must stand out (contrast of at least 3:1 for
// most of its shape) on light, mid-grey, dark and coloured panels alike.
#include "runner/desktop/QtTray.h"
#include "runner/desktop/TrayIconArtwork.h"
#include "tests/support/CapturedLog.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTest>

#include <cmath>

using namespace lw;

namespace {

double luminance(QRgb c) {
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrast(QRgb a, QRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

const QString kIcon = QStringLiteral("assets/img/menubar-36.png");

} // namespace

class TestTrayIcon : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // First, while this process has read no other picture: the icon is read as PNG
    // without loading the image plug-ins (each of them, with its libraries, only to be
    // asked whether it reads the file).
    void readWithoutImagePlugins() {
        QVERIFY(!QtTray::iconFor(kIcon, true).isNull());
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY2(!maps.readAll().contains("/imageformats/"), "an image plug-in was loaded");
    }

    void readableOnEveryPanel_data() {
        QTest::addColumn<QColor>("panel");
        QTest::newRow("white") << QColor(0xFF, 0xFF, 0xFF);
        QTest::newRow("light grey") << QColor(0xE8, 0xE8, 0xE8);
        QTest::newRow("mid grey") << QColor(0x80, 0x80, 0x80);
        QTest::newRow("dark grey") << QColor(0x30, 0x30, 0x30);
        QTest::newRow("black") << QColor(0x00, 0x00, 0x00);
        QTest::newRow("aubergine") << QColor(0x2C, 0x00, 0x1E);
        QTest::newRow("blue") << QColor(0x34, 0x65, 0xA4);
    }
    void readableOnEveryPanel() {
        QFETCH(QColor, panel);
        const QImage shape(QStringLiteral(":/") + kIcon);
        QVERIFY(!shape.isNull());
        const QIcon icon = QtTray::iconFor(kIcon, true);
        const QImage shown = icon.pixmap(shape.size()).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shown.size(), shape.size());

        QImage onPanel(shape.size(), QImage::Format_ARGB32);
        onPanel.fill(panel);
        QPainter(&onPanel).drawImage(0, 0, shown);

        int shapePixels = 0;
        int standingOut = 0;
        for (int y = 0; y < shape.height(); ++y)
            for (int x = 0; x < shape.width(); ++x) {
                if (qAlpha(shape.pixel(x, y)) > 127)
                    ++shapePixels;
                if (contrast(onPanel.pixel(x, y), panel.rgb()) >= 3.0)
                    ++standingOut;
            }
        QVERIFY(shapePixels > 50);
        QVERIFY2(
            standingOut * 2 >= shapePixels,
            qPrintable(QStringLiteral("%1 of %2 shape pixels stand out").arg(standingOut).arg(shapePixels)));
    }

    void plainImagesAreShownAsTheyAre() {
        const QImage shape(QStringLiteral(":/") + kIcon);
        const QImage shown = QtTray::iconFor(kIcon, false).pixmap(shape.size()).toImage();
        QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32), shape.convertToFormat(QImage::Format_ARGB32));
    }

    // The icon is made again at every change of the language: a missing tray host is
    // told once, not at each of them.
    void missingHostIsToldOnce() {
        QtTray tray;
        if (tray.isAvailable())
            QSKIP("a tray host runs here");
        const test::CapturedLog log;
        for (int i = 0; i < 3; ++i) {
            tray.remove();
            tray.setIcon(kIcon, true);
        }
        QCOMPARE(log.all().count(QStringLiteral("No tray host yet")), 1);
    }

    void missingImageThrows() {
        QVERIFY_THROWS_EXCEPTION(std::exception, (void)QtTray::iconFor(QStringLiteral("nope.png"), true));
    }
};

QTEST_MAIN(TestTrayIcon)
#include "tst_trayicon.moc"
