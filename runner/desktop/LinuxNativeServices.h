// SPDX-License-Identifier: MIT
#pragma once

#include "runner/desktop/NativeServices.h"
#include "runner/desktop/X11Connection.h"
#include "runner/desktop/XdgAutostart.h"

namespace lw {

class DesktopSleep;
class EdgeMonitorService;

// The channel's methods on Linux: X11 where the server has an answer (the active
// window, screen capture needs no permission there), XDG autostart, Qt file dialogs and
// the clipboard. Without X11 the X-only answers are the neutral ones.
class LinuxNativeServices final : public NativeServices {
  public:
    LinuxNativeServices(X11Connection x11, XdgAutostart autostart, DesktopSleep& sleep, FilePanels& panels,
                        EdgeMonitorService& edge);

    [[nodiscard]] qint64 frontWindowId() override;
    [[nodiscard]] bool isCaptureAllowed() override { return bool(m_x11); }
    [[nodiscard]] bool requestCaptureAccess() override { return bool(m_x11); }
    void openCapturePrefs() override {}
    [[nodiscard]] bool wakeScreen() override;
    [[nodiscard]] bool copyImage(const QString& imagePath) override;
    [[nodiscard]] bool launchAtLoginIsEnabled() override;
    void setLaunchAtLogin(bool enable) override;
    void terminateApp() override;
    void restoreDocklessMode() override {}
    [[nodiscard]] std::optional<QString> showSavePanel(const FilePanelOptions& options) override;
    [[nodiscard]] std::optional<QString> showOpenPanel(const FilePanelOptions& options) override;
    [[nodiscard]] bool startEdgeMonitor(const std::optional<QVariantMap>& arguments) override;
    void stopEdgeMonitor() override;

  private:
    X11Connection m_x11;
    XdgAutostart m_autostart;
    DesktopSleep& m_sleep;
    FilePanels& m_panels;
    EdgeMonitorService& m_edge;
};

} // namespace lw
