// SPDX-License-Identifier: MIT
// The LanternWise executable: keeps one instance per user, creates the panel window
// (hidden until the app shows it) with its window and screen facilities and the message
// pipe to the app, and starts the app.
#include "app/AppMain.h"
#include "engine/AppHost.h"
#include "engine/channel/BinaryMessenger.h"
#include "runner/desktop/DesktopRunner.h"
#include "runner/MainPanelWindow.h"
#include "runner/PanelWindowManager.h"
#include "runner/QtScreenInfo.h"
#include "runner/SingleInstance.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication::setApplicationName(QStringLiteral("LanternWise"));
    QApplication::setApplicationVersion(QStringLiteral(LW_VERSION));
    QApplication application(argc, argv);
    // The window hides instead of closing; the app decides when to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList arguments = QApplication::arguments().mid(1);

    // A later start hands its arguments to the running instance, which brings its
    // window back, and ends.
    lw::SingleInstance instance(lw::SingleInstance::defaultServerName());
    if (instance.forwardToRunningInstance(arguments))
        return 0;
    instance.listen();

    lw::MainPanelWindow window;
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
    const int exitCode = QApplication::exec();
    lw::stopApp();
    return exitCode;
}
