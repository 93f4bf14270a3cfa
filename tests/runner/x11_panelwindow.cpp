// SPDX-License-Identifier: MIT
// Runs the real executable against a private X server (see tests/support/run-with-xvfb)
// and watches its window from outside, as a window manager or taskbar would: hidden at a
// start at login, brought back docked by a second start, hidden by a close request, out
// of the taskbar and on every workspace, and docked at the width the user dragged to at
// the next start.
#include "bench/startup/ProcessMemory.h"
#include "runner/QuickRendererChoice.h"
#include "tests/runner/X11Probe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using lw::test::X11Probe;

class TestPanelWindowX11 : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QProcess> m_first;
    std::unique_ptr<X11Probe> m_probe;

    [[nodiscard]] QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home->filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home->filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }

    // Starts the first instance as at login (window hidden) and waits for its start-up.
    bool startFirst() {
        m_first = std::make_unique<QProcess>();
        m_first->setProcessEnvironment(environment());
        m_first->setProcessChannelMode(QProcess::MergedChannels);
        m_first->start(qEnvironmentVariable("LW_RUNNER"), {QStringLiteral("-v"), QStringLiteral("-startup")});
        if (!m_first->waitForStarted(5000))
            return false;
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        while (!out.contains("Start-up finished") && clock.elapsed() < 60000 &&
               m_first->state() == QProcess::Running) {
            m_first->waitForReadyRead(100);
            out += m_first->readAll();
        }
        if (!out.contains("Start-up finished"))
            qWarning("%s", out.constData());
        return out.contains("Start-up finished");
    }

    void stopFirst() {
        if (!m_first)
            return;
        m_first->terminate();
        if (!m_first->waitForFinished(5000)) {
            m_first->kill();
            m_first->waitForFinished(2000);
        }
        m_first.reset();
    }

    // Starts the application again; its exit code, or -1 when it still runs after 2 s.
    int startSecond() {
        QProcess second;
        second.setProcessEnvironment(environment());
        second.start(qEnvironmentVariable("LW_RUNNER"),
                     {QStringLiteral("lanternwise://login-callback?code=abc")});
        // A second start loads the whole application before it hands over and exits: on a
        // machine busy with other tests that takes well over the 2 s it takes alone.
        if (!second.waitForFinished(60000)) {
            second.kill();
            second.waitForFinished(2000);
            return -1;
        }
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }

    [[nodiscard]] std::optional<X11Probe::WindowInfo> window() {
        return m_probe->find(QStringLiteral("LanternWise"), m_first->processId());
    }

    bool waitForWindow(const std::function<bool(const std::optional<X11Probe::WindowInfo>&)>& condition) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000) {
            if (condition(window()))
                return true;
            QTest::qWait(20);
        }
        return condition(window());
    }

    static bool dockedAt(const std::optional<X11Probe::WindowInfo>& w, int x, int width) {
        return w && w->mapped && w->x == x && w->y == 0 && w->width == width && w->height == 800;
    }

    static QString describe(const std::optional<X11Probe::WindowInfo>& w) {
        if (!w)
            return QStringLiteral("no window");
        return QStringLiteral("%1 at %2,%3 %4x%5")
            .arg(w->mapped ? QStringLiteral("mapped") : QStringLiteral("unmapped"))
            .arg(w->x)
            .arg(w->y)
            .arg(w->width)
            .arg(w->height);
    }

    [[nodiscard]] std::optional<double> storedWidth() const {
        QFile file(m_home->filePath(QStringLiteral("config/LanternWise/preferences.json")));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QJsonValue value =
            QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("window_width"));
        if (!value.isObject())
            return std::nullopt;
        return value.toObject().value(QStringLiteral("double")).toDouble();
    }

    // Brings the hidden first instance's window back through a second start.
    void showThroughSecondStart(int expectedX, int expectedWidth) {
        QCOMPARE(startSecond(), 0);
        QVERIFY2(waitForWindow([&](const auto& w) { return dockedAt(w, expectedX, expectedWidth); }),
                 qPrintable(describe(window())));
    }

  private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(!qEnvironmentVariable("DISPLAY").isEmpty(), "run through tests/support/run-with-xvfb");
        QVERIFY(!qEnvironmentVariable("LW_RUNNER").isEmpty());
        m_probe = std::make_unique<X11Probe>();
        QVERIFY(m_probe->isConnected());
    }

    void init() {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(m_home->filePath(QStringLiteral("run"))));
        QFile::setPermissions(m_home->filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(startFirst());
    }

    void cleanup() {
        stopFirst();
        m_home.reset();
    }

    void secondStartShowsTheHiddenWindowDockedOutOfTheTaskbar() {
        // Started at login: start-up docks the window but nothing maps it.
        const auto hidden = window();
        QVERIFY2(!hidden || !hidden->mapped, qPrintable(describe(hidden)));

        showThroughSecondStart(800, 480);
        QCOMPARE(m_first->state(), QProcess::Running);

        const xcb_window_t id = window()->id;
        const QStringList states = m_probe->atomNames(id, "_NET_WM_STATE");
        for (const char* state : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER",
                                  "_NET_WM_STATE_STICKY", "_NET_WM_STATE_ABOVE"})
            QVERIFY2(states.contains(QLatin1String(state)), qPrintable(states.join(QLatin1Char(' '))));
        QCOMPARE(m_probe->cardinal(id, "_NET_WM_DESKTOP"), std::optional<quint32>(0xFFFFFFFFu));

        // A start while the window is shown leaves it where it is.
        showThroughSecondStart(800, 480);
    }

    // Started at login, the window is not drawn, and nothing loads the OpenGL driver for it
    // (Mesa with LLVM: some 50 MiB); the first show loads it and draws. Where the machine's
    // OpenGL is a software rasteriser (as under Xvfb without a GPU) the application draws
    // with Qt Quick's software renderer and never loads the driver.
    void startAtLoginLeavesTheDriverToTheFirstShow() {
        using lw::QuickRendererChoice;
        const QuickRendererChoice::Renderer renderer =
            QuickRendererChoice::decide(QuickRendererChoice::thisMachine()).renderer();
        const QByteArray backend = qgetenv("QT_QUICK_BACKEND");
        const bool software =
            renderer == QuickRendererChoice::Renderer::Software ||
            (renderer == QuickRendererChoice::Renderer::UsersOwn && !backend.isEmpty() && backend != "rhi");
        const pid_t pid = pid_t(m_first->processId());
        QCOMPARE(lw::bench::mapsOpenGlDriver(pid), std::optional<bool>(false));
        showThroughSecondStart(800, 480);
        if (software)
            QCOMPARE(lw::bench::mapsOpenGlDriver(pid), std::optional<bool>(false));
        else
            QTRY_COMPARE(lw::bench::mapsOpenGlDriver(pid), std::optional<bool>(true));
    }

    void closeRequestHidesTheWindowAndKeepsRunning() {
        showThroughSecondStart(800, 480);
        m_probe->requestClose(window()->id);
        QVERIFY2(waitForWindow([](const auto& w) { return w && !w->mapped; }),
                 qPrintable(describe(window())));
        // And it comes back docked: the first instance still runs and answers the second.
        showThroughSecondStart(800, 480);
        QCOMPARE(m_first->state(), QProcess::Running);
    }

    void draggedWidthIsUsedAtTheNextStart() {
        showThroughSecondStart(800, 480);
        m_probe->resize(window()->id, 520);
        QElapsedTimer clock;
        clock.start();
        while (storedWidth() != std::optional<double>(520) && clock.elapsed() < 20000)
            QTest::qWait(20);
        QCOMPARE(storedWidth(), std::optional<double>(520));

        stopFirst();
        QVERIFY(startFirst());
        showThroughSecondStart(760, 520);
    }

    // The frameless window's own resize border: without a window manager to hand the
    // drag to, the window follows the pointer, keeping its docked right edge.
    void draggingTheInnerEdgeResizesTheWindow() {
        showThroughSecondStart(800, 480);
        const auto xdotool = [](const QStringList& args) {
            return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
        };
        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("802"), QStringLiteral("400")}));
        QVERIFY(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("770"), QStringLiteral("400")}));
        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("742"), QStringLiteral("400")}));
        QVERIFY(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
        // The width is saved once the window has kept it for a while: where the window
        // stands then is where it stays (a glimpse of it docked right after the drag
        // would miss a later step of the slide that moves it off the dock again).
        QElapsedTimer clock;
        clock.start();
        while (storedWidth() != std::optional<double>(540) && clock.elapsed() < 20000)
            QTest::qWait(20);
        QCOMPARE(storedWidth(), std::optional<double>(540));
        QVERIFY2(waitForWindow([](const auto& w) { return dockedAt(w, 740, 540); }),
                 qPrintable(describe(window())));
    }
};

int runPanelWindowTests(int argc, char** argv) {
    TestPanelWindowX11 test;
    return QTest::qExec(&test, argc, argv);
}
#include "x11_panelwindow.moc"
