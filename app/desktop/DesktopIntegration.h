// SPDX-License-Identifier: MIT
#pragma once

#include "engine/AppHost.h"

#include <QObject>

#include <memory>

namespace lw {

class AppSettingsEffects;
class AutoStartHelper;
class BinaryMessenger;
class Container;
class EdgeTriggerHelper;
class HotkeyHelper;
class MethodChannel;
class TerminationHandshake;
class TranslationSettings;
class TrayHelper;
class WindowActions;
class WindowService;

// Ties the running application to the desktop once the state container exists: the
// tray's clicks, the global hotkey, the screen-edge trigger, launch at login, and the
// termination handshake that every way of quitting ends in. Lives for the whole process.
class DesktopIntegration final : public QObject {
    Q_OBJECT

public:
    static constexpr int kAutostartDelayMs = 1000;

    DesktopIntegration(const PlatformFacilities& facilities, BinaryMessenger* messenger, TrayHelper* tray,
                       QObject* parent = nullptr);
    ~DesktopIntegration() override;

    // Installs the settings hooks and applies the stored hotkey, edge trigger and (after
    // 1 s) launch at login. `window` may be null when there is no window to show.
    void attach(Container& container, AppSettingsEffects& effects, WindowService* window);

    // Control+Q and the tray's close entry.
    Q_INVOKABLE void quitApp();

    [[nodiscard]] TerminationHandshake* handshake() const { return m_handshake.get(); }

private:
    PlatformFacilities m_facilities;
    TrayHelper* m_tray;
    std::unique_ptr<MethodChannel> m_channel;
    std::unique_ptr<WindowActions> m_window;
    std::unique_ptr<HotkeyHelper> m_hotkeys;
    std::unique_ptr<EdgeTriggerHelper> m_edge;
    std::unique_ptr<AutoStartHelper> m_autostart;
    std::unique_ptr<TerminationHandshake> m_handshake;
};

} // namespace lw
