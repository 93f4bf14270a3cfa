// SPDX-License-Identifier: MIT
#include "runner/desktop/DesktopRunner.h"

#include "engine/Errors.h"
#include "engine/channel/MethodChannel.h"
#include "engine/log/Logger.h"
#include "engine/platform/NullTray.h"
#include "runner/desktop/EdgeMonitorService.h"
#include "runner/desktop/LinuxDesktopSleep.h"
#include "runner/desktop/LinuxNativeServices.h"
#include "runner/desktop/NativeChannelHandler.h"
#include "runner/desktop/QtFilePanels.h"
#include "runner/desktop/QtTray.h"
#include "runner/desktop/X11HotKeys.h"
#include "runner/desktop/X11Queries.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

namespace lw {

namespace {

const Logger kEdgeLog{QStringLiteral("EdgeTriggerHelper")};

// Sent without waiting for a reply; a failure only matters to the log.
QCoro::Task<void> sendEdgeTrigger(MethodChannel* channel, bool onRight) {
    const QString method = QStringLiteral("edgeTrigger");
    QVariantMap arguments;
    arguments.insert(QStringLiteral("onRight"), onRight);
    try {
        co_await channel->invokeMethod(method, arguments);
    } catch (const std::exception& e) {
        kEdgeLog.fine(QStringLiteral("edgeTrigger not delivered: ") + errorText(e));
    }
}

} // namespace

DesktopRunner::DesktopRunner(BinaryMessenger& messenger, QWindow& window, QObject* parent) : QObject(parent) {
    const X11Connection x11 = X11Connection::current();
    // Offscreen and minimal platforms have no tray host to talk to.
    if (QGuiApplication::platformName() == QStringLiteral("xcb") ||
        QGuiApplication::platformName().startsWith(QStringLiteral("wayland")))
        m_tray = std::make_unique<QtTray>();
    else
        m_tray = std::make_unique<NullTray>();
    m_hotKeys = X11HotKeys::create();
    m_sleep = std::make_unique<LinuxDesktopSleep>();
    m_panels = std::make_unique<QtFilePanels>(&window);
    m_channel = std::make_unique<MethodChannel>(NativeChannelHandler::kChannelName, messenger);

    std::function<std::optional<QPoint>()> pointer;
    if (x11)
        pointer = [x11] { return X11Queries::pointerPosition(x11); };
    MethodChannel* channel = m_channel.get();
    m_edge = std::make_unique<EdgeMonitorService>(std::move(pointer), [channel](bool onRight) {
        sendEdgeTrigger(channel, onRight);
    });

    XdgAutostart autostart(XdgAutostart::defaultDirectory(), QCoreApplication::applicationName(),
                           QCoreApplication::applicationFilePath());
    m_services = std::make_unique<LinuxNativeServices>(x11, std::move(autostart), *m_sleep, *m_panels, *m_edge);
    m_handler = std::make_unique<NativeChannelHandler>(*m_services, &window);
    m_handler->install(*m_channel);
}

DesktopRunner::~DesktopRunner() {
    m_channel->setMethodCallHandler({});
}

void DesktopRunner::provide(PlatformFacilities& facilities) {
    facilities.tray = m_tray.get();
    facilities.hotKeys = m_hotKeys.get();
    facilities.desktopSleep = m_sleep.get();
}

} // namespace lw
