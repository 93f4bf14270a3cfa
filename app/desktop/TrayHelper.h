// SPDX-License-Identifier: MIT
#pragma once

#include "app/desktop/PlatformCheck.h"

#include <QObject>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>

namespace lw {

class DesktopSleep;
class TranslationSettings;
class Tray;
class WindowActions;

// The tray icon with its "open" and "close" entries in the current language, its
// clicks, and quitting through the termination handshake.
class TrayHelper final : public QObject {
    Q_OBJECT

  public:
    static inline const QString kIconPath = QStringLiteral("assets/img/menubar-36.png");
    static inline const QStringList kEntries{QStringLiteral("open"), QStringLiteral("close")};

    // `hardExit` ends the process without the handshake (leaving the event loop at once in
    // the running application).
    TrayHelper(Tray& tray, TranslationSettings& translations, DesktopSleep* sleep,
               std::function<void(int)> hardExit, TargetPlatform platform = currentPlatform(),
               QObject* parent = nullptr);

    // Never fails: a tray that cannot be set up is logged and left alone.
    QCoro::Task<void> initTray();
    // Starts receiving the tray's clicks.
    void attach(WindowActions& window);

    QCoro::Task<void> onTrayIconClick();
    QCoro::Task<void> onTrayIconRightClick();
    QCoro::Task<void> onTrayMenuItemClick(QString key);
    // Asks for the termination handshake; without one, removes the icon and exits with 0.
    QCoro::Task<void> quitApp();

  private:
    Tray& m_tray;
    TranslationSettings& m_translations;
    DesktopSleep* m_sleep;
    std::function<void(int)> m_hardExit;
    TargetPlatform m_platform;
    WindowActions* m_window = nullptr;
};

} // namespace lw
