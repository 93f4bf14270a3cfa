// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace lw {

// One entry of the tray's context menu. The backend gives each entry an id of its own
// and reports clicks with the entry's key.
struct TrayMenuItem {
    QString key;
    QString label;
    bool disabled = false;

    friend bool operator==(const TrayMenuItem&, const TrayMenuItem&) = default;
};

// The tray (notification-area) icon with its context menu. Calls run on the UI thread
// and report failure by throwing. isAvailable() tells whether a tray host runs now; a
// backend that can show an icon keeps it while there is none, so it appears when a host
// starts. A backend that can never show one (NullTray) throws from setIcon().
class Tray : public QObject {
    Q_OBJECT

  public:
    Tray() = default;
    Tray(const Tray&) = delete;
    Tray& operator=(const Tray&) = delete;
    ~Tray() override = default;

    [[nodiscard]] virtual bool isAvailable() const = 0;
    // Removes the icon and its menu; nothing happens when there is none.
    virtual void remove() = 0;
    // Shows the icon from an image file; a template image is drawn in the panel's colour
    // where the platform can tint it, and readable on light and dark panels elsewhere.
    virtual void setIcon(const QString& imagePath, bool isTemplate) = 0;
    virtual void setMenu(const QList<TrayMenuItem>& items) = 0;
    virtual void setToolTip(const QString& text) = 0;
    // Pops the context menu up at the pointer without raising the application; nothing
    // happens while the menu shows already (a tray host may show it itself).
    virtual void popUpMenu() = 0;

  Q_SIGNALS:
    void iconMouseDown();
    void iconRightMouseDown();
    void menuItemClicked(const QString& key);
    // The context menu opens and closes, wherever it shows: popped up by the application
    // or drawn by the tray host from the exported menu. A host that takes the keyboard
    // for its menu takes the focus from the window until the menu closes.
    void menuOpened();
    void menuClosed();
};

} // namespace lw
