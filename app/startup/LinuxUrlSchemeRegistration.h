// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

namespace lw {

// Where the desktop looks for the handler of x-scheme-handler/lanternwise: the user's
// applications directory ($XDG_DATA_HOME/applications), the user's mimeapps.list
// ($XDG_CONFIG_HOME/mimeapps.list), and the system's data directories whose
// applications folders hold installed entries ($XDG_DATA_DIRS).
struct DesktopHandlerPaths {
    QString applicationsDir;
    QString mimeappsList;
    QStringList systemDataDirs;

    // From $XDG_DATA_HOME, $XDG_CONFIG_HOME and $XDG_DATA_DIRS (or their defaults).
    [[nodiscard]] static DesktopHandlerPaths forCurrentUser();
};

// The per-user entry written for an executable that no installed entry launches.
inline constexpr char kSchemeDesktopFile[] = "lanternwise.desktop";
// The entry an installation ships in <prefix>/share/applications (named by the
// application's id, as its icons and metadata are).
inline constexpr char kInstalledDesktopFile[] = "app.lanternwise.LanternWise.desktop";

// The installed entry of `executablePath` (<prefix>/bin/lanternwise ships
// <prefix>/share/applications/app.lanternwise.LanternWise.desktop), when it exists and the
// desktop reads that folder (<prefix>/share is one of `systemDataDirs`); empty for a build
// tree or a prefix the desktop does not search.
[[nodiscard]] QString installedDesktopEntry(const QString& executablePath, const QStringList& systemDataDirs);

// The id of the desktop entry that launches `executablePath` (its file name without
// ".desktop"): the installed entry's when there is one, else the per-user entry's. The
// desktop matches a window to its entry, icon and name through it (the Wayland app id).
[[nodiscard]] QString desktopEntryId(const QString& executablePath, const QStringList& systemDataDirs);

// The desktop entry that hands lanternwise:// links to `executablePath`.
[[nodiscard]] QString schemeHandlerDesktopEntry(const QString& executablePath);

// The Exec value that runs `executablePath` with one URL: the path quoted and escaped as
// desktop entries require when it holds reserved characters, then "%u".
[[nodiscard]] QString desktopExecLine(const QString& executablePath);

// Makes this executable the user's handler of lanternwise:// links. An installed
// executable's own entry (see installedDesktopEntry) is named the default of
// x-scheme-handler/lanternwise in mimeapps.list, and no second entry is written; any other
// executable gets lanternwise.desktop in the user's applications directory (written or
// brought up to date), named the default in the same way. Every other line of mimeapps.list
// is kept, and files whose content is already right are not written. Returns true when
// something was written. Failures are logged under LinuxProtocolHelper and never thrown.
bool registerLinuxUrlScheme(const DesktopHandlerPaths& paths, const QString& executablePath);

} // namespace lw
