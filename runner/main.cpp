// SPDX-License-Identifier: MIT
// The LanternWise executable: creates the application and its single window (hidden
// until the app shows it), the message pipe to the app, and starts the app.
#include "app/AppMain.h"
#include "engine/AppHost.h"
#include "engine/channel/BinaryMessenger.h"

#include <QApplication>
#include <QQuickView>

int main(int argc, char* argv[]) {
    QApplication::setApplicationName(QStringLiteral("LanternWise"));
    QApplication::setApplicationVersion(QStringLiteral(LW_VERSION));
    QApplication application(argc, argv);
    // The window hides instead of closing; the app decides when to quit.
    QApplication::setQuitOnLastWindowClosed(false);

    QQuickView view;
    view.setTitle(QStringLiteral("LanternWise"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setColor(Qt::transparent);

    lw::MessengerPair messengers;
    lw::AppHost host;
    host.arguments = QApplication::arguments().mid(1);
    host.view = &view;
    host.messenger = &messengers.appSide();

    lw::startApp(host);
    return QApplication::exec();
}
