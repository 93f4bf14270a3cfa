// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

namespace lw {

// Launch at login through an XDG autostart entry: `<dir>/<name>.desktop` whose Exec
// line starts the executable with "-startup", the argument by which start-up knows it
// runs at login.
class XdgAutostart {
  public:
    static inline const QString kStartupArgument = QStringLiteral("-startup");
    // The application's icon in the icon theme, as the package installs it
    // (share/icons/hicolor/<size>/apps/app.lanternwise.LanternWise.png).
    static inline const QString kIconName = QStringLiteral("app.lanternwise.LanternWise");

    // `autostartDir` is normally $XDG_CONFIG_HOME/autostart (see defaultDirectory()).
    XdgAutostart(QString autostartDir, QString appName, QString executablePath);

    [[nodiscard]] static QString defaultDirectory();

    [[nodiscard]] QString entryPath() const;
    // An entry exists and is not hidden.
    [[nodiscard]] bool isEnabled() const;
    // Writes (atomically) or removes the entry; throws AppError with the reason on failure.
    void setEnabled(bool enable) const;

    [[nodiscard]] QString entryText() const;
    // One Exec line value: every argument quoted where the Desktop Entry rules need it,
    // literal "%" doubled, then the string-value escapes of the file format applied.
    [[nodiscard]] static QString execValue(const QStringList& arguments);

  private:
    QString m_dir;
    QString m_appName;
    QString m_executable;
};

} // namespace lw
