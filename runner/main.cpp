// SPDX-License-Identifier: MIT
// The LanternWise executable: keeps one instance per user, creates the panel window
// (hidden until the app shows it) with its window and screen facilities and the message
// pipe to the app, and starts the app.
#include "app/AppMain.h"
#include "app/startup/LaunchArguments.h"
#include "engine/AppHost.h"
#include "engine/channel/BinaryMessenger.h"
#include "engine/log/Logger.h"
#include "runner/FrameTimingReport.h"
#include "runner/HiddenWindowRelease.h"
#include "runner/MainPanelWindow.h"
#include "runner/OpenGlDriverProbe.h"
#include "runner/PanelWindowManager.h"
#include "runner/QtPlatformChoice.h"
#include "runner/QtScreenInfo.h"
#include "runner/QuickRendererChoice.h"
#include "runner/SingleInstance.h"
#include "runner/desktop/DesktopRunner.h"

#include <QApplication>
#include <QQmlEngine>

#include <fontconfig/fontconfig.h>

#include <thread>

int main(int argc, char* argv[]) {
    // Fontconfig reads its configuration and font caches, which the first text of the views
    // waits for, on a thread of its own while the application object connects to the display.
    std::jthread fontConfig([] { FcInit(); });
    QApplication::setApplicationName(QStringLiteral("LanternWise"));
    QApplication::setApplicationVersion(QStringLiteral(LW_VERSION));
    // Qt's own messages from the very start (the platform, the single-instance socket) are
    // records of the log as well, not lines of Qt's own format on standard error; the app
    // sets the level and its sink when it starts.
    lw::LogRoot::setSink(lw::printLogRecord);
    lw::LogRoot::installQtMessageHandler();
    // Settled before the application object: Qt reads the platform only while making it.
    const lw::QtPlatformChoice platform = lw::QtPlatformChoice::forThisProcess();
    platform.applyBeforeApplication();
    // Qt's GTK platform theme (the usual one on GNOME and XFCE) starts GTK in this process,
    // and GTK would register it on the accessibility bus a second time: screen readers would
    // list an empty "LanternWise" beside Qt's own. Only while GTK starts: the programs the
    // application opens (the browser) keep their accessibility.
    const bool gtkBridgeOff = !qEnvironmentVariableIsSet("NO_AT_BRIDGE");
    if (gtkBridgeOff)
        qputenv("NO_AT_BRIDGE", "1");
    QApplication application(argc, argv);
    if (gtkBridgeOff)
        qunsetenv("NO_AT_BRIDGE");
    platform.restoreAfterApplication();
    // Before the first window: Qt Quick's software renderer where OpenGL would be a
    // software rasteriser, OpenGL on a GPU, the user's QT_QUICK_BACKEND always.
    const lw::QuickRendererChoice renderer =
        lw::QuickRendererChoice::decide(lw::QuickRendererChoice::thisMachine());
    renderer.apply();
    // The window hides instead of closing; the app decides when to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList arguments = QApplication::arguments().mid(1);

    // A later start hands its arguments to the running instance, which brings its
    // window back, and ends. An instance that runs but does not answer (stopped, or
    // busy for seconds) is retried and never replaced by a second one.
    lw::SingleInstance instance(lw::SingleInstance::defaultServerName());
    switch (instance.claim(arguments)) {
    case lw::SingleInstance::Claim::Forwarded:
        return 0;
    case lw::SingleInstance::Claim::Unresponsive:
        return 1;
    case lw::SingleInstance::Claim::Primary:
        break;
    }

    int exitCode = 0;
    {
        // The window's engine comes first: the app's views load their types into it while
        // the OpenGL driver, which the window needs, loads on a second thread (a start at
        // login, whose window stays hidden, leaves the driver to the first frame). It
        // outlives the window.
        lw::OpenGlDriverProbe driverProbe(lw::isStartAtLogin(arguments)
                                              ? lw::OpenGlDriverProbe::When::AtTheFirstFrame
                                              : lw::OpenGlDriverProbe::When::BeforeTheWindow);
        QQmlEngine engine;
        fontConfig.join();
        lw::prepareApp(engine);
        driverProbe.wait();
        lw::MainPanelWindow window(&engine);
        driverProbe.windowMade();
        lw::reportFrameTimingIfRequested(window);
        lw::HiddenWindowRelease hiddenRelease(window);
        lw::PanelWindowManager windowManager(window);
        lw::QtScreenInfo screens;

        lw::MessengerPair messengers;
        lw::AppHost host;
        host.arguments = arguments;
        host.view = &window;
        host.messenger = &messengers.appSide();
        lw::DesktopRunner desktop(messengers.hostSide(), window);
        desktop.provide(host.facilities);
        host.facilities.windowManager = &windowManager;
        host.facilities.screenInfo = &screens;
        host.facilities.instanceActivation = &instance;

        lw::startApp(host);
        // Logging is set up by now.
        platform.log();
        renderer.log();
        exitCode = QApplication::exec();
        lw::stopApp();
    }
    // The window is gone; what the app still shows of its own goes before the application
    // object does.
    lw::finishApp();
    return exitCode;
}
