// SPDX-License-Identifier: MIT
#pragma once

#include "runner/desktop/X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QPointer>
#include <QWindow>

#include <functional>

namespace lw {

// Control+Q while a file panel that is not a Qt window has the keys (Qt's GTK file
// chooser, a desktop portal's), where Qt's shortcuts never see the key. For as long as it
// lives it holds Control+Q on the root window, asking the X server to stop the keyboard
// at each press until it has decided: the press is the panel's when the window with the
// keys is this process's (and no Qt window) or stands above the application's window;
// then `quit` runs. Any other press is handed on to the window with the keys as if
// nothing had held it. Does nothing without X11.
class X11PanelQuitKey final : public QAbstractNativeEventFilter {
  public:
    X11PanelQuitKey(QWindow* appWindow, std::function<void()> quit);
    ~X11PanelQuitKey() override;
    X11PanelQuitKey(const X11PanelQuitKey&) = delete;
    X11PanelQuitKey& operator=(const X11PanelQuitKey&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    struct Grab {
        quint8 keycode;
        quint16 modifiers;
    };
    // Whether the window with the keys is the panel's.
    [[nodiscard]] bool panelHasTheKeys() const;

    X11Connection m_x11;
    QPointer<QWindow> m_appWindow;
    std::function<void()> m_quit;
    QList<Grab> m_grabs;
};

} // namespace lw
