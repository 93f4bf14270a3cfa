// SPDX-License-Identifier: MIT
// Return and Enter on a focused control of a window with the application's key filter:
// buttons focused by keyboard click once (check boxes toggle), a button focused by a click
// leaves the key to its page, a button with its own Return handler keeps it
// and does not click as well, parents of a focused button do not take the key from it,
// and text fields and combo boxes get their keys as without the filter.
#include "controls/ButtonEnterKeys.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace lw;

namespace {

// Each row's control is the focused "control"; the root counts its clicks and its other
// reactions (its own handler, a toggle, an accepted text, an activated choice).
QByteArray windowWith(const QByteArray& content) {
    return "import QtQuick\nimport QtQuick.Controls\n"
           "Window {\n width: 320; height: 240; visible: true\n"
           " property int clicks: 0\n property int reactions: 0\n"
           " property int parentReactions: 0\n" +
           content + "\n}\n";
}

struct Fixture {
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;
    QQuickItem* control = nullptr;

    bool load(const QByteArray& content, Qt::FocusReason reason = Qt::TabFocusReason) {
        engine.loadData(windowWith(content));
        if (engine.rootObjects().isEmpty())
            return false;
        window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
        if (!window)
            return false;
        new ButtonEnterKeys(*window);
        control = window->findChild<QQuickItem*>(QStringLiteral("control"));
        if (!control || !QTest::qWaitForWindowExposed(window))
            return false;
        window->requestActivate();
        control->forceActiveFocus(reason);
        return QTest::qWaitFor([this] { return control->hasActiveFocus(); });
    }
    int count(const char* name) const { return window->property(name).toInt(); }
};

} // namespace

class TestButtonEnterKeys : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void keyOnFocusedControl_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("reactions");
        QTest::addColumn<int>("parentReactions");

        const QByteArray button = "Button { objectName: 'control'; text: 'Next'; onClicked: clicks++ }";
        const QByteArray round = "RoundButton { objectName: 'control'; text: '+'; onClicked: clicks++ }";
        const QByteArray ownHandler =
            "Button { objectName: 'control'; text: 'Tile'; onClicked: clicks++\n"
            "  Keys.onReturnPressed: reactions++; Keys.onEnterPressed: reactions++ }";
        const QByteArray checkBox = "CheckBox { objectName: 'control'; text: 'Remember'; onClicked: "
                                    "clicks++; onToggled: reactions++ }";
        const QByteArray inParent =
            "Item { anchors.fill: parent\n"
            "  Keys.onReturnPressed: parentReactions++; Keys.onEnterPressed: parentReactions++\n"
            "  Button { objectName: 'control'; text: 'Cancel'; onClicked: clicks++ } }";
        const QByteArray textField = "TextField { objectName: 'control'; text: 'draft'\n"
                                     "  onAccepted: reactions++; onEditingFinished: reactions++ }";
        const QByteArray comboBox =
            "ComboBox { objectName: 'control'; model: ['one', 'two']; onActivated: reactions++ }";
        const QByteArray textInParent =
            "Item { anchors.fill: parent\n"
            "  Keys.onReturnPressed: parentReactions++; Keys.onEnterPressed: parentReactions++\n"
            "  TextField { objectName: 'control'; onAccepted: reactions++ } }";

        for (const auto& [keyName, key] :
             {std::pair{"Return", int(Qt::Key_Return)}, std::pair{"Enter", int(Qt::Key_Enter)}}) {
            const auto row = [keyName](const char* control) -> QTestData& {
                return QTest::newRow(
                    qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(control), QLatin1String(keyName))));
            };
            row("button") << button << key << 1 << 0 << 0;
            row("round button") << round << key << 1 << 0 << 0;
            row("button with its own handler") << ownHandler << key << 0 << 1 << 0;
            row("check box") << checkBox << key << 1 << 1 << 0;
            row("button in a parent taking the key") << inParent << key << 1 << 0 << 0;
            // Return accepts the text and ends the editing, as without the filter.
            row("text field") << textField << key << 0 << 2 << 0;
            row("closed combo box") << comboBox << key << 0 << 0 << 0;
            // The text field passes the key on to its parents (a dialog accepting on
            // Return), as without the filter.
            row("text field in a parent") << textInParent << key << 0 << 1 << 1;
        }
    }
    void keyOnFocusedControl() {
        QFETCH(QByteArray, content);
        QFETCH(int, key);
        QFETCH(int, clicks);
        QFETCH(int, reactions);
        QFETCH(int, parentReactions);
        Fixture f;
        QVERIFY(f.load(content));
        const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        QTest::keyPress(f.window, Qt::Key(key), modifiers);
        QCOMPARE(f.count("clicks"), 0); // a click comes with the release, as with Space
        QTest::keyRelease(f.window, Qt::Key(key), modifiers);
        QCOMPARE(f.count("clicks"), clicks);
        QCOMPARE(f.count("reactions"), reactions);
        QCOMPARE(f.count("parentReactions"), parentReactions);
    }

    // A held key repeats: press, then pairs of repeated release and press, then the release.
    void heldKeyClicksOnce() {
        Fixture f;
        QVERIFY(f.load("Button { objectName: 'control'; text: 'Next'; onClicked: clicks++ }"));
        const auto send = [&f](QEvent::Type type, bool repeated) {
            QKeyEvent event(type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), repeated);
            QCoreApplication::sendEvent(f.window, &event);
        };
        send(QEvent::KeyPress, false);
        QVERIFY(f.control->property("pressed").toBool());
        for (int i = 0; i < 5; ++i) {
            send(QEvent::KeyRelease, true);
            send(QEvent::KeyPress, true);
        }
        QCOMPARE(f.count("clicks"), 0);
        send(QEvent::KeyRelease, false);
        QCOMPARE(f.count("clicks"), 1);
        QVERIFY(!f.control->property("pressed").toBool());
    }

    // A button that kept the focus after a click shows none: the key goes the usual way,
    // to the page's own handler.
    void clickFocusedButtonLeftAlone() {
        Fixture f;
        QVERIFY(f.load("Item { anchors.fill: parent\n"
                       "  Keys.onReturnPressed: parentReactions++\n"
                       "  Button { objectName: 'control'; text: 'Reorder'; onClicked: clicks++ } }",
                       Qt::MouseFocusReason));
        QTest::keyClick(f.window, Qt::Key_Return);
        QCOMPARE(f.count("clicks"), 0);
        QCOMPARE(f.count("parentReactions"), 1);
    }

    // With Ctrl the key is a shortcut's, not the button's.
    void modifiedKeyLeftAlone() {
        Fixture f;
        QVERIFY(f.load("Button { objectName: 'control'; text: 'Next'; onClicked: clicks++ }"));
        QTest::keyClick(f.window, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(f.count("clicks"), 0);
    }
};

QTEST_MAIN(TestButtonEnterKeys)
#include "tst_buttonenterkeys.moc"
