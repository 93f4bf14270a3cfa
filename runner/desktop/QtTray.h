// SPDX-License-Identifier: MIT
#pragma once

#include "engine/platform/Tray.h"

#include <QMenu>
#include <QSystemTrayIcon>

#include <memory>

namespace lw {

// The tray through QSystemTrayIcon (a StatusNotifierItem or XEmbed tray host). The menu
// is the icon's context menu from the icon's first show on: Qt exports it as a D-Bus menu
// to status-notifier hosts, which draw it themselves (most of them know no other way to
// show an item's menu), and pops it up itself on an XEmbed tray. A host that only asks
// the item for its menu at a point gets it popped up by the app.
class QtTray final : public Tray {
    Q_OBJECT

  public:
    QtTray();
    ~QtTray() override;

    // Whether QSystemTrayIcon can be used on this Qt platform. On X11 it always can (an
    // XEmbed host may start later). Elsewhere Qt has only the StatusNotifierItem icon,
    // and only when a host runs at start: without one it falls back to its XEmbed code,
    // which needs the xcb platform and crashes on any other.
    [[nodiscard]] static bool isUsable();

    [[nodiscard]] bool isAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
    void remove() override;
    // Relative paths name the application's bundled assets. Works without a tray host
    // too: the icon shows once one starts.
    void setIcon(const QString& imagePath, bool isTemplate) override;

    // The icon shown for an image; a template image is made readable on light and dark
    // panels. Throws when the image cannot be loaded.
    [[nodiscard]] static QIcon iconFor(const QString& imagePath, bool isTemplate);
    void setMenu(const QList<TrayMenuItem>& items) override;
    void setToolTip(const QString& text) override;
    void popUpMenu() override;

  private:
    // The menu, made empty when the icon comes first: a host reads the menu's place when
    // the item registers, so it must be there before the icon shows.
    QMenu& menu();

    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::unique_ptr<QMenu> m_menu;
    QString m_toolTip;
    // The missing tray host is told once: the icon is made again at every change of
    // the language.
    bool m_toldNoHost = false;
};

} // namespace lw
