// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace lw {

// Where the desktop looks for the handler of x-scheme-handler/lanternwise: the user's
// applications directory ($XDG_DATA_HOME/applications) and the user's mimeapps.list
// ($XDG_CONFIG_HOME/mimeapps.list).
struct DesktopHandlerPaths {
    QString applicationsDir;
    QString mimeappsList;

    // From $XDG_DATA_HOME and $XDG_CONFIG_HOME (or their defaults under $HOME).
    [[nodiscard]] static DesktopHandlerPaths forCurrentUser();
};

inline constexpr char kSchemeDesktopFile[] = "lanternwise.desktop";

// The desktop entry that hands lanternwise:// links to `executablePath`.
[[nodiscard]] QString schemeHandlerDesktopEntry(const QString& executablePath);

// The Exec value that runs `executablePath` with one URL: the path quoted and escaped as
// desktop entries require when it holds reserved characters, then "%u".
[[nodiscard]] QString desktopExecLine(const QString& executablePath);

// Makes this executable the user's handler of lanternwise:// links: writes (or brings up
// to date) lanternwise.desktop in the applications directory and names it the default of
// x-scheme-handler/lanternwise in mimeapps.list, keeping every other line of that file.
// Files whose content is already right are not written. Returns true when something was
// written. Failures are logged under LinuxProtocolHelper and never thrown.
bool registerLinuxUrlScheme(const DesktopHandlerPaths& paths, const QString& executablePath);

} // namespace lw
