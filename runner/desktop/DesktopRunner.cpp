// SPDX-License-Identifier: MIT
#include "runner/desktop/DesktopRunner.h"

#include "engine/Errors.h"
#include "engine/ServiceRegistry.h"
#include "engine/channel/MethodChannel.h"
#include "engine/log/Logger.h"
#include "engine/platform/NullTray.h"
#include "runner/desktop/EdgeMonitorService.h"
#include "runner/desktop/LinuxDesktopSleep.h"
#include "runner/desktop/LinuxNativeServices.h"
#include "runner/desktop/NativeChannelHandler.h"
#include "runner/desktop/PortalHotKeys.h"
#include "runner/desktop/QtFilePanels.h"
#include "runner/desktop/QtTray.h"
#include "runner/desktop/WaylandSession.h"
#include "runner/desktop/X11HotKeys.h"
#include "runner/desktop/X11Keyboard.h"
#include "runner/desktop/X11Queries.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

namespace lw {

namespace {

const Logger kEdgeLog{QStringLiteral("EdgeTriggerHelper")};
const Logger kTrayLog{QStringLiteral("TrayHelper")};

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
    const QString platform = QGuiApplication::platformName();
    if ((platform == QStringLiteral("xcb") || platform.startsWith(QStringLiteral("wayland"))) &&
        QtTray::isUsable()) {
        m_tray = std::make_unique<QtTray>();
    } else {
        m_tray = std::make_unique<NullTray>();
        if (platform.startsWith(QStringLiteral("wayland")))
            // Once the event loop runs: logging is set up after the runner.
            QTimer::singleShot(0, this, [] {
                kTrayLog.info(QStringLiteral("No StatusNotifier tray host on the session bus: no tray icon"));
            });
    }
    const bool wayland = isWaylandSession();
    m_keyboard = X11Keyboard::create(x11);
    std::unique_ptr<HotKeys> grabs = X11HotKeys::create(m_keyboard.get());
    if (auto* x11Grabs = qobject_cast<X11HotKeys*>(grabs.get()))
        m_keyboard->setHeldElsewhereProbe(
            [x11Grabs](const GlobalKeyChord& chord) { return x11Grabs->isHeldElsewhere(chord); });
    if (m_keyboard)
        ServiceRegistry::provide<Keyboard>(*QCoreApplication::instance(), m_keyboard.get());
    // In a Wayland session an X11 grab hears the keys only while an X11 window has the
    // focus; the desktop portal's shortcuts work from every application.
    if (wayland)
        m_hotKeys = std::make_unique<PortalHotKeys>(QDBusConnection::sessionBus(), std::move(grabs));
    else
        m_hotKeys = std::move(grabs);
    m_sleep = std::make_unique<LinuxDesktopSleep>();
    m_panels = std::make_unique<QtFilePanels>(&window);
    LinuxDesktopSleep* sleep = m_sleep.get();
    m_panels->setQuitAction([sleep] { sleep->requestTermination(); });
    // However the end comes (Control+Q, a signal, the session), a panel still open goes
    // first: a panel of another toolkit runs a loop of its own that the application's end
    // does not end.
    QtFilePanels* panels = m_panels.get();
    connect(sleep, &DesktopSleep::terminationRequested, this, [panels] { panels->closeOpenPanel(); });
    m_channel = std::make_unique<MethodChannel>(NativeChannelHandler::kChannelName, messenger);

    std::function<std::optional<QPoint>()> pointer;
    if (x11)
        pointer = [x11] { return X11Queries::pointerPosition(x11); };
    MethodChannel* channel = m_channel.get();
    m_edge = std::make_unique<EdgeMonitorService>(
        std::move(pointer), [channel](bool onRight) { sendEdgeTrigger(channel, onRight); });
    if (x11 && wayland)
        m_edge->setLimitNote(QStringLiteral("A Wayland session: the X server sees the pointer only over X11 "
                                            "windows, so the edge trigger may miss "
                                            "it over native Wayland windows"));

    XdgAutostart autostart(XdgAutostart::defaultDirectory(), QCoreApplication::applicationName(),
                           QCoreApplication::applicationFilePath());
    m_services =
        std::make_unique<LinuxNativeServices>(x11, std::move(autostart), *m_sleep, *m_panels, *m_edge);
    m_handler = std::make_unique<NativeChannelHandler>(*m_services, &window);
    m_handler->install(*m_channel);
}

DesktopRunner::~DesktopRunner() {
    m_channel->setMethodCallHandler({});
    if (m_keyboard)
        ServiceRegistry::provide<Keyboard>(*QCoreApplication::instance(), nullptr);
    // The hotkeys ask the keyboard for keycodes until they are gone.
    m_hotKeys.reset();
}

void DesktopRunner::provide(PlatformFacilities& facilities) {
    facilities.tray = m_tray.get();
    facilities.hotKeys = m_hotKeys.get();
    facilities.desktopSleep = m_sleep.get();
}

} // namespace lw
