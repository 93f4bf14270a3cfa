// SPDX-License-Identifier: MIT
// The runner's save and open panels on a real X server: each is a modal dialog transient
// for the application's window (WM_TRANSIENT_FOR), and stays on top like that window, so
// a window manager opens it above the always-on-top panel rather than beneath it. A panel
// opens in the user's home folder (not the working directory, "/" when the desktop starts
// the application), then in the folder of the file last chosen.
#include "runner/desktop/QtFilePanels.h"
#include "tests/runner/X11Probe.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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
