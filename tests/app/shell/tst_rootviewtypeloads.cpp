// SPDX-License-Identifier: MIT
// The root view's types start loading before the window exists: in the Material style (the
// style is settled by the first QtQuick.Controls import), from addresses that load, and
// without outliving an engine that never got its root view (a start-up that failed).
#include "app/qml/RootView.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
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
};

QTEST_MAIN(TestRootViewTypeLoads)
#include "tst_rootviewtypeloads.moc"
