// SPDX-License-Identifier: MIT
// The icon font goes into the font database once: a change of the database makes every
// window drop its fonts and lay out all of its text again, so neither a second request nor
// the views reading the family may touch it again. A system font of the icons' original
// family (run a second time with such a twin) must not be drawn in their place.
#include "controls/IconFont.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRawFont>
#include <QSignalSpy>
#include <QTest>

#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(LanternWise_AppPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_I18nPlugin)

using namespace lw;

class TestIconFont : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void registersOnceAndTheViewsReadIt() {
        QSignalSpy changes(qGuiApp, &QGuiApplication::fontDatabaseChanged);
        const QString family = IconFont::registeredFamily();
        QCOMPARE(family, QStringLiteral("LanternWise Icons"));
        QVERIFY(QFontDatabase::families().contains(family));
        QCOMPARE(int(changes.count()), 1);

        // Glyphs the home page draws at start-up (menu, run, search, the tabs).
        const QFontMetrics metrics(QFont(family, 24));
        for (const char32_t codePoint : {0xE5D4u, 0xE037u, 0xE8B6u, 0xE8B8u})
            QVERIFY2(metrics.inFontUcs4(codePoint), qPrintable(QString::number(codePoint, 16)));
        // The font drawn is the bundled one itself, not a fallback behind another font.
        const QRawFont drawn = QRawFont::fromFont(QFont(family, 24));
        QVERIFY(drawn.isValid());
        QVERIFY(drawn.supportsCharacter(char32_t(0xE5D4)));

        QCOMPARE(IconFont::registeredFamily(), family);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport LanternWise.Controls\n"
                          "Item { property string family: IconFont.family; Icon { codePoint: 0xE5D4 } }",
                          QUrl());
        const std::unique_ptr<QObject> item(component.create());
        QVERIFY2(item, qPrintable(component.errorString()));
        QCOMPARE(item->property("family").toString(), family);
        QCOMPARE(int(changes.count()), 1);
    }
};

QTEST_MAIN(TestIconFont)
#include "tst_iconfont.moc"
