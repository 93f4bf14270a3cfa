// SPDX-License-Identifier: MIT
// The runner's save and open panels on a real X server: each is a modal dialog transient
// for the application's window (WM_TRANSIENT_FOR) with a title, and stays on top like that
// window, so a window manager opens it above the always-on-top panel rather than beneath
// it. A panel opens in the user's home folder (not the working directory, "/" when the
// desktop starts the application), then in the folder of the file last chosen. Control+Q
// pressed while a panel of another toolkit has the keys (a window of this process that is
// no Qt window) quits; pressed in any other window it reaches that window.
#include "runner/desktop/QtFilePanels.h"
#include "runner/desktop/X11PanelQuitKey.h"
#include "tests/runner/X11Probe.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

using namespace lw;

class TestFilePanels : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void panelsOpenAboveTheWindow_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("save panel") << true;
        QTest::newRow("open panel") << false;
    }
    void panelsOpenAboveTheWindow() {
        QFETCH(bool, save);
        test::X11Probe probe;
        QVERIFY(probe.isConnected());
        // The panel window's flags, as the runner gives them.
        QWindow panel;
        panel.setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        panel.setGeometry(800, 0, 480, 800);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        QtFilePanels panels(&panel);
        QWindow* transientParent = nullptr;
        xcb_window_t transientForX = 0;
        QStringList states;
        QString title;
        bool seen = false;
        // Polled from the panel's own loop: a loaded machine takes its time to show it.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
                return;
            poll.stop();
            seen = true;
            transientParent = dialog->windowHandle()->transientParent();
            transientForX = probe.transientFor(xcb_window_t(dialog->winId()));
            states = probe.atomNames(xcb_window_t(dialog->winId()), "_NET_WM_STATE");
            title = probe.name(xcb_window_t(dialog->winId()));
            dialog->reject();
        });
        poll.start(20);
        const std::optional<QString> chosen =
            save ? panels.chooseSaveFile(FilePanelOptions{}) : panels.chooseOpenFile(FilePanelOptions{});
        QVERIFY2(seen, "no modal file dialog appeared");
        QVERIFY(!chosen);
        QCOMPARE(transientParent, &panel);
        QCOMPARE(transientForX, xcb_window_t(panel.winId()));
        QVERIFY2(states.contains(QStringLiteral("_NET_WM_STATE_ABOVE")), qPrintable(states.join(u' ')));
        QVERIFY2(!title.isEmpty(), "the panel has no title for the task bar");
    }

    // Who has the keys when Control+Q is pressed while a panel runs: a window of this
    // process above the application's window (a panel drawn by another toolkit, on a
    // connection of its own), a window of another client, or a Qt window.
    void quitKeyWhileAPanelRuns_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("quits");
        QTest::newRow("a panel of another toolkit") << QStringLiteral("panel") << true;
        QTest::newRow("another client's window") << QStringLiteral("other") << false;
        QTest::newRow("a Qt window") << QStringLiteral("qt") << false;
    }
    void quitKeyWhileAPanelRuns() {
        QFETCH(QString, focus);
        QFETCH(bool, quits);
        const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xdotool.isEmpty())
            QSKIP("xdotool is not installed");
        QWindow app;
        app.setGeometry(800, 0, 480, 800);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));

        // The other toolkit's window, on a connection of its own.
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(c));
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_window_t foreign = xcb_generate_id(c);
        const uint32_t events = XCB_EVENT_MASK_KEY_PRESS;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, foreign, screen->root, 100, 100, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
        if (focus == QLatin1String("panel")) {
            const auto appId = xcb_window_t(app.winId());
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, foreign, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW,
                                32, 1, &appId);
        }
        xcb_map_window(c, foreign);
        xcb_flush(c);
        // Viewable before it takes the keys.
        const auto viewable = [c, foreign] {
            auto* attributes =
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, foreign), nullptr);
            const bool out = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            return out;
        };
        QTRY_VERIFY(viewable());

        bool qtGotTheKey = false;
        struct KeySeen : QObject {
            bool* seen;
            explicit KeySeen(bool* s) : seen(s) {}
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Q)
                    *seen = true;
                return false;
            }
        } keySeen(&qtGotTheKey);
        app.installEventFilter(&keySeen);
        if (focus == QLatin1String("qt")) {
            app.requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(&app));
        } else {
            xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, foreign, XCB_CURRENT_TIME);
            xcb_flush(c);
            QTRY_VERIFY(!app.isActive());
        }

        int quitCalls = 0;
        X11PanelQuitKey quitKey(&app, [&quitCalls] { ++quitCalls; });
        QCOMPARE(QProcess::execute(xdotool, {QStringLiteral("key"), QStringLiteral("ctrl+q")}), 0);
        bool foreignGotTheKey = false;
        const auto keyArrived = [&] {
            // The Q with Control held (the Control key's own press comes first).
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                foreignGotTheKey =
                    foreignGotTheKey ||
                    ((event->response_type & ~0x80) == XCB_KEY_PRESS &&
                     (reinterpret_cast<xcb_key_press_event_t*>(event)->state & XCB_MOD_MASK_CONTROL));
                std::free(event);
            }
            return quitCalls > 0 || foreignGotTheKey || qtGotTheKey;
        };
        QTRY_VERIFY(keyArrived());
        QCOMPARE(quitCalls, quits ? 1 : 0);
        QCOMPARE(foreignGotTheKey, focus == QLatin1String("other"));
        QCOMPARE(qtGotTheKey, focus == QLatin1String("qt"));
        xcb_destroy_window(c, foreign);
        xcb_disconnect(c);
    }

    void panelsStartInTheHomeFolderThenInTheLastOneUsed() {
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QStringLiteral("/")));
        QTemporaryDir chosenDir;
        QVERIFY(chosenDir.isValid());
        QtFilePanels panels;
        const auto folderShown = [&](bool save, const QString& choose) {
            QString shown;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                poll.stop();
                shown = dialog->directory().absolutePath();
                if (choose.isEmpty()) {
                    dialog->reject();
                } else {
                    dialog->selectFile(choose);
                    static_cast<QDialog*>(dialog)->accept(); // as the Save button does
                }
            });
            poll.start(20);
            const FilePanelOptions options{QStringLiteral("export.json"), {}, {}, {QStringLiteral("json")}};
            const std::optional<QString> chosen =
                save ? panels.chooseSaveFile(options) : panels.chooseOpenFile(options);
            return std::make_pair(shown, chosen);
        };

        const auto [first, none] = folderShown(false, {});
        QCOMPARE(first, QDir::homePath());
        QVERIFY(!none);
        const QString file = chosenDir.filePath(QStringLiteral("export.json"));
        const auto [second, saved] = folderShown(true, file);
        QCOMPARE(second, QDir::homePath());
        QCOMPARE(saved, std::optional<QString>(file));
        const auto [third, cancelled] = folderShown(false, {});
        QCOMPARE(third, QDir(chosenDir.path()).absolutePath());
        QVERIFY(!cancelled);
        QDir::setCurrent(before);
    }
};

int runFilePanelTests(int argc, char** argv) {
    TestFilePanels test;
    return QTest::qExec(&test, argc, argv);
}
#include "x11_filepanels.moc"
