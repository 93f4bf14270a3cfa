// SPDX-License-Identifier: MIT
#include "runner/desktop/LinuxNativeServices.h"

#include "engine/Errors.h"
#include "engine/log/Logger.h"
#include "engine/platform/DesktopSleep.h"
#include "runner/desktop/EdgeMonitorService.h"
#include "runner/desktop/X11Queries.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

namespace lw {

namespace {

// Carries out each native operation by handing it to a collaborator: queries on the X11
// connection, the autostart entry, the termination handshake, the file panels or the edge monitor.
// Copying an image is done here directly, with Qt's image loader and clipboard. The connection and
// the autostart object are held by value; the other three are references, so whoever creates this
// object must keep them alive longer than it.
const Logger kLinuxNativeServicesLog{QStringLiteral("AutoStartHelper")};

} // namespace

LinuxNativeServices::LinuxNativeServices(X11Connection x11, XdgAutostart autostart, DesktopSleep& sleep,
                                         FilePanels& panels, EdgeMonitorService& edge)
    : m_x11(x11), m_autostart(std::move(autostart)), m_sleep(sleep), m_panels(panels), m_edge(edge) {}

qint64 LinuxNativeServices::frontWindowId() {
    return m_x11 ? qint64(X11Queries::activeWindow(m_x11)) : 0;
}

bool LinuxNativeServices::wakeScreen() {
    return m_x11 && X11Queries::resetScreenSaver(m_x11);
}

// QImage reports a missing or undecodable file only by being null, so the load is checked before
// the clipboard is touched.
bool LinuxNativeServices::copyImage(const QString& imagePath) {
    const QImage image(imagePath);
    if (image.isNull() || !QGuiApplication::clipboard())
        return false;
    QGuiApplication::clipboard()->setImage(image);
    return true;
}

bool LinuxNativeServices::launchAtLoginIsEnabled() {
    return m_autostart.isEnabled();
}

void LinuxNativeServices::setLaunchAtLogin(bool enable) {
    // The channel answers null either way; the app reads the state back to learn the outcome.
    try {
        // The interface promises that no operation throws, so a failure to change the entry ends
        // here as a warning in the log.
        m_autostart.setEnabled(enable);
    } catch (const std::exception& e) {
        kLinuxNativeServicesLog.warning(QStringLiteral("Failed to update the autostart entry"), errorText(e));
    }
}

void LinuxNativeServices::terminateApp() {
    m_sleep.requestTermination();
}

std::optional<QString> LinuxNativeServices::showSavePanel(const FilePanelOptions& options) {
    return m_panels.chooseSaveFile(options);
}

std::optional<QString> LinuxNativeServices::showOpenPanel(const FilePanelOptions& options) {
    return m_panels.chooseOpenFile(options);
}

bool LinuxNativeServices::startEdgeMonitor(const std::optional<QVariantMap>& arguments) {
    return m_edge.start(arguments);
}

void LinuxNativeServices::stopEdgeMonitor() {
    m_edge.stop();
}

} // namespace lw
