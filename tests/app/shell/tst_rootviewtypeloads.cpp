// SPDX-License-Identifier: MIT
// The root view's types start loading before the window exists: in the Material style (the
// style is settled by the first QtQuick.Controls import), from addresses that load, and
// without outliving an engine that never got its root view (a start-up that failed). A root
// view or home page that does not load (a QML module missing on the system) is reported
// with the missing module's name, rather than leaving a blank window.
#include "app/qml/RootView.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

using namespace lw;

class TestRootViewTypeLoads : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void loadTheRootViewAndTheHomePageInMaterial() {
        QQmlEngine engine;
        RootView::startLoadingTypes(engine);
        QCOMPARE(QQuickStyle::name(), QStringLiteral("Material"));

        const QList<QQmlComponent*> loads = engine.findChildren<QQmlComponent*>(Qt::FindDirectChildrenOnly);
        QStringList files;
        for (QQmlComponent* load : loads) {
            QTRY_VERIFY_WITH_TIMEOUT(!load->isLoading(), 20000);
            QVERIFY2(load->isReady(), qPrintable(load->errorString()));
            files << load->url().fileName();
        }
        files.sort();
        QCOMPARE(files, (QStringList{QStringLiteral("AppRoot.qml"), QStringLiteral("HomePage.qml")}));
    }

    void goWithAnEngineThatNeverGotItsRootView() {
        QList<QPointer<QQmlComponent>> loads;
        {
            QQmlEngine engine;
            RootView::startLoadingTypes(engine);
            for (QQmlComponent* load : engine.findChildren<QQmlComponent*>(Qt::FindDirectChildrenOnly))
                loads << load;
            QCOMPARE(loads.size(), 2);
        }
        for (const QPointer<QQmlComponent>& load : loads)
            QVERIFY(load.isNull());
    }

    void reportTheErrorsOfTheViewAndItsPages_data() {
        QTest::addColumn<QString>("rootImports");
        QTest::addColumn<QString>("homeImports");
        QTest::addColumn<QStringList>("expected");
        const QString missing = QStringLiteral("LanternWiseTest.Missing");
        const QString notInstalled = QStringLiteral("module \"LanternWiseTest.Missing\" is not installed");
        QTest::newRow("both load") << QString() << QString() << QStringList{};
        QTest::newRow("the root view lacks a module") << missing << QString() << QStringList{notInstalled};
        QTest::newRow("the home page lacks a module")
            << QString() << missing << QStringList{QStringLiteral("Home.qml"), notInstalled};
    }
    void reportTheErrorsOfTheViewAndItsPages() {
        QFETCH(QString, rootImports);
        QFETCH(QString, homeImports);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const auto write = [&](const QString& name, const QString& imports, const QByteArray& body) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("import QtQuick\n");
            if (!imports.isEmpty())
                file.write("import " + imports.toUtf8() + "\n");
            file.write(body);
        };
        write(QStringLiteral("Home.qml"), homeImports, "Item {}\n");
        write(QStringLiteral("Root.qml"), rootImports,
              "Item { property Component home: Qt.createComponent(\"Home.qml\"); property Component none: "
              "null }\n");

        QQuickView view;
        view.setSource(QUrl::fromLocalFile(dir.filePath(QStringLiteral("Root.qml"))));
        QStringList errors;
        for (const QQmlError& error : RootView::loadErrors(view))
            errors.append(error.toString());
        if (expected.isEmpty()) {
            QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
            return;
        }
        const QString text = errors.join(u'\n');
        for (const QString& part : expected)
            QVERIFY2(text.contains(part), qPrintable(text));
    }
};

QTEST_MAIN(TestRootViewTypeLoads)
#include "tst_rootviewtypeloads.moc"
