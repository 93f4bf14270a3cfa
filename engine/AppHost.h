// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

class QQuickView;

namespace lw {

class BinaryMessenger;
class DesktopSleep;
class HotKeys;
class InstanceActivation;
class ScreenInfo;
class Tray;
class WindowManager;

// The platform facilities the runner implements for the app. Each pointer is owned by
// the runner and outlives the app; a null pointer means the platform has no such facility.
struct PlatformFacilities {
    WindowManager* windowManager = nullptr;
    ScreenInfo* screenInfo = nullptr;
    // Later starts of the application handed over to this one.
    InstanceActivation* instanceActivation = nullptr;
    // The tray icon, system-wide hotkeys and the termination handshake.
    Tray* tray = nullptr;
    HotKeys* hotKeys = nullptr;
    DesktopSleep* desktopSleep = nullptr;
};

// What the runner hands to the app's entry point.
struct AppHost {
    QStringList arguments;
    // The single window, created hidden by the runner; the app loads its views into it.
    QQuickView* view = nullptr;
    // The app's end of the message pipe to the runner.
    BinaryMessenger* messenger = nullptr;
    PlatformFacilities facilities;
};

} // namespace lw
