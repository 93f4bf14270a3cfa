// SPDX-License-Identifier: MIT
#pragma once

#include "engine/AppHost.h"

#include <QObject>

#include <memory>

class QWindow;

namespace lw {

class BinaryMessenger;
class EdgeMonitorService;
class LinuxDesktopSleep;
class LinuxNativeServices;
class MethodChannel;
class NativeChannelHandler;
class QtFilePanels;
class X11Keyboard;

// The runner's desktop integration: tray, global hotkeys, the termination handshake and
// the native channel with its pointer monitor. Picks the X11 backends when the
// application runs on X11 and the do-nothing ones otherwise. Lives as long as the window.
class DesktopRunner final : public QObject {
    Q_OBJECT

  public:
    // `messenger` is the runner's end of the pipe to the app; `window` the app's window.
    DesktopRunner(BinaryMessenger& messenger, QWindow& window, QObject* parent = nullptr);
    ~DesktopRunner() override;

    // Adds the tray, the hotkeys and the termination handshake to the app's facilities.
    void provide(PlatformFacilities& facilities);

  private:
    // Declared before the hotkeys, which use it: it goes after them.
    std::unique_ptr<X11Keyboard> m_keyboard;
    std::unique_ptr<Tray> m_tray;
    std::unique_ptr<HotKeys> m_hotKeys;
    std::unique_ptr<LinuxDesktopSleep> m_sleep;
    std::unique_ptr<QtFilePanels> m_panels;
    std::unique_ptr<MethodChannel> m_channel;
    std::unique_ptr<EdgeMonitorService> m_edge;
    std::unique_ptr<LinuxNativeServices> m_services;
    std::unique_ptr<NativeChannelHandler> m_handler;
};

} // namespace lw
