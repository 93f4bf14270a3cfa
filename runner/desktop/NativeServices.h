// SPDX-License-Identifier: MIT
#pragma once

#include "engine/platform/FilePanels.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace lw {

// The work behind the native channel's methods, one operation each. Runs on the UI
// thread; none of them throws (failures turn into the neutral answer noted here).
class NativeServices {
  public:
    NativeServices() = default;
    NativeServices(const NativeServices&) = delete;
    NativeServices& operator=(const NativeServices&) = delete;
    virtual ~NativeServices() = default;

    // The active top-level window's id, 0 when there is none.
    [[nodiscard]] virtual qint64 frontWindowId() = 0;
    [[nodiscard]] virtual bool isCaptureAllowed() = 0;
    [[nodiscard]] virtual bool requestCaptureAccess() = 0;
    virtual void openCapturePrefs() = 0;
    // True when the display was blanked and has been woken.
    [[nodiscard]] virtual bool wakeScreen() = 0;
    // False when the file is no readable image; the clipboard stays as it was then.
    [[nodiscard]] virtual bool copyImage(const QString& imagePath) = 0;
    [[nodiscard]] virtual bool launchAtLoginIsEnabled() = 0;
    virtual void setLaunchAtLogin(bool enable) = 0;
    // Starts the termination handshake and returns.
    virtual void terminateApp() = 0;
    virtual void restoreDocklessMode() = 0;
    [[nodiscard]] virtual std::optional<QString> showSavePanel(const FilePanelOptions& options) = 0;
    [[nodiscard]] virtual std::optional<QString> showOpenPanel(const FilePanelOptions& options) = 0;
    // True when the pointer monitor runs afterwards.
    [[nodiscard]] virtual bool startEdgeMonitor(const std::optional<QVariantMap>& arguments) = 0;
    virtual void stopEdgeMonitor() = 0;
};

} // namespace lw
