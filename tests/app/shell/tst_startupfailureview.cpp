// SPDX-License-Identifier: MIT
// The window of a failed start-up: it shows the error and the file's path (the path row
// only when there is a file), and its Close button and the window manager's close both
// end it, once.
#include "app/qml/StartupFailureView.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <QtQml/qqmlextensionplugin.h>

// Statically linked QML modules need these imports: nothing else here refers to the plugins, so
// the linker could drop them and the view's QML imports would not resolve.
Q_IMPORT_QML_PLUGIN(LanternWise_AppPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_I18nPlugin)

using namespace lw;

class TestStartupFailureView : public QObject {
    Q_OBJECT

    static QQuickItem* item(StartupFailureView& view, const char* name) {
        // Searches the whole item tree by objectName and gives null when nothing matches. Callers
        // dereference the result at once, so a renamed item crashes the test instead of failing a
        // comparison.
        return view.window()->rootObject()->findChild<QQuickItem*>(QString::fromLatin1(name));
    }

  private Q_SLOTS:
    void showsTheErrorAndThePath_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("library file") << QStringLiteral("/home/ada/.local/share/LanternWise/lantern_wise.db");
        QTest::newRow("no file") << QString();
    }
    void showsTheErrorAndThePath() {
        QFETCH(QString, path);
        const QString message = QStringLiteral("Cannot open database %1: file is not a database").arg(path);
        // Declared before the view because the callback holds a reference to it and must not
        // outlive it.
        int closed = 0;
        StartupFailureView view(message, path, [&closed] { ++closed; });
        // The root object is null when the QML fails to load, and item() would dereference it.
        QVERIFY(view.window()->rootObject());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(view.window()));
        QCOMPARE(item(view, "failureTitle")->property("text").toString(), StartupFailureView::title());
        QCOMPARE(item(view, "failureMessage")->property("text").toString(), message);
        QCOMPARE(item(view, "failurePath")->property("text").toString(), path);
        // With an empty path the row still exists, with empty text, but is hidden.
        QCOMPARE(item(view, "failurePath")->isVisible(), !path.isEmpty());
        QCOMPARE(item(view, "failureClose")->property("text").toString(), QStringLiteral("Close"));
        QVERIFY(view.window()->width() >= 400);

        // Emits the button's signal by name, without a real pointer click.
        QMetaObject::invokeMethod(item(view, "failureClose"), "clicked");
        QCOMPARE(closed, 1);
        // The button has already ended the view, so this second close must leave the count at 1.
        view.window()->close();
        QCOMPARE(closed, 1);
    }

    void windowManagerCloseEndsIt() {
        int closed = 0;
        StartupFailureView view(QStringLiteral("x"), QString(), [&closed] { ++closed; });
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(view.window()));
        // The count is read with no event loop in between, so the callback has to run within
        // close().
        view.window()->close();
        QCOMPARE(closed, 1);
    }
};

QTEST_MAIN(TestStartupFailureView)
#include "tst_startupfailureview.moc"
