// SPDX-License-Identifier: MIT
// The yardstick of bench_startup: about the smallest Material Qt Quick application that
// shows a list of 1,000 rows. It prints the same frame line as LanternWise with
// LW_FRAME_TIMING set, once its first frame is on screen.
#include "runner/FrameTimingLine.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <cstdlib>

static const char* const kView = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
ApplicationWindow {
    width: 480; height: 800; visible: true; title: "Minimal"
    ListView {
        anchors.fill: parent
        model: 1000
        delegate: ItemDelegate { width: ListView.view.width; text: "Row " + index }
    }
}
)";

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &app, [](QObject* object) {
        auto* window = qobject_cast<QQuickWindow*>(object);
        if (!window)
            std::exit(1);
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [window] {
                static bool reported = false;
                if (reported)
                    return;
                reported = true;
                lw::printFrameTimingLine();
            },
            Qt::DirectConnection);
    });
    engine.loadData(kView);
    return QGuiApplication::exec();
}
