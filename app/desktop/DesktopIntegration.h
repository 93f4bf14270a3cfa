// SPDX-License-Identifier: MIT
#pragma once

#include "engine/AppHost.h"

#include <QObject>

#include <functional>
#include <memory>

namespace lw {

class AppSettingsEffects;
class AutoStartHelper;
class BinaryMessenger;
class Container;
class EdgeTriggerHelper;
class ExternalOpener;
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
    // Shows an error message to the user (the window's error toast).
    using ErrorSink = std::function<void(const QString&)>;

    DesktopIntegration(const PlatformFacilities& facilities, BinaryMessenger* messenger, TrayHelper* tray,
                       QObject* parent = nullptr);
    ~DesktopIntegration() override;

    // Installs the settings hooks and the tray's clicks, and gives the container the
    // external opener (over the container's window watcher, when there is one). `window`
    // may be null when there is no window to show. `showError` tells the user about a
    // refused hotkey, at start and after every change of the setting.
    void attach(Container& container, AppSettingsEffects& effects, WindowService* window,
                ErrorSink showError);
    // Once the root view exists (so a refusal can be shown): applies the stored hotkey
    // and edge trigger now and launch at login after 1 s.
    void applyStoredSettings(Container& container);

    // Control+Q and the tray's close entry.
    Q_INVOKABLE void quitApp();

    [[nodiscard]] TerminationHandshake* handshake() const { return m_handshake.get(); }
    [[nodiscard]] HotkeyHelper* hotkeys() const { return m_hotkeys.get(); }
    [[nodiscard]] ExternalOpener* opener() const { return m_opener.get(); }
    // Launch at login; null where there is no runner channel.
    [[nodiscard]] AutoStartHelper* autostart() const { return m_autostart.get(); }

  private:
    PlatformFacilities m_facilities;
    TrayHelper* m_tray;
    std::unique_ptr<MethodChannel> m_channel;
    std::unique_ptr<WindowActions> m_window;
    std::unique_ptr<HotkeyHelper> m_hotkeys;
    std::unique_ptr<EdgeTriggerHelper> m_edge;
    std::unique_ptr<AutoStartHelper> m_autostart;
    std::unique_ptr<TerminationHandshake> m_handshake;
    std::unique_ptr<ExternalOpener> m_opener;
};

} // namespace lw
