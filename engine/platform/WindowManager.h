// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace lw {

// The application's single window as the app sees it. Every rectangle, position and
// size is in logical (device-independent) pixels; the backend converts to device pixels.
// Calls run on the UI thread and report failure by throwing. A backend that has no
// window (offscreen, Wayland, unknown platforms) answers isAvailable() false, reads an
// empty rectangle and invisible, and ignores every change.
class WindowManager : public QObject {
    Q_OBJECT

  public:
    WindowManager() = default;
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    ~WindowManager() override = default;

    // False when there is no window this backend can manage.
    [[nodiscard]] virtual bool isAvailable() const = 0;

    // The window's frame.
    [[nodiscard]] virtual QRectF bounds() const = 0;
    // Moves and resizes the window; `animate` lets the backend animate the change (it may not).
    // The window may lie partly or wholly outside every screen.
    virtual void setBounds(const QRectF& rect, bool animate) = 0;
    // Moves the window's top-left corner and keeps its size.
    virtual void setPosition(const QPointF& topLeft, bool animate) = 0;
    virtual void setMinimumSize(const QSizeF& size) = 0;
    virtual void setMaximumSize(const QSizeF& size) = 0;

    // Shows the window as the active window, restoring it first when it is minimised.
    virtual void show() = 0;
    virtual void hide() = 0;
    // Gives the window the keyboard focus.
    virtual void focus() = 0;
    [[nodiscard]] virtual bool isVisible() const = 0;
    // While set, a close request does not close the window; it arrives as closeRequested.
    virtual void setPreventClose(bool prevent) = 0;
    // The ratio of device to logical pixels of the window's view (1 when unknown).
    [[nodiscard]] virtual double devicePixelRatio() const = 0;

    // Whether placedPosition() can tell where the window really stands. A window manager
    // may put a window elsewhere than asked, or not follow a move of a mapped window.
    [[nodiscard]] virtual bool reportsPlacement() const { return false; }
    // The top-left corner where the display server shows the window, once the window
    // manager has mapped it; none before that or where the backend cannot tell.
    [[nodiscard]] virtual std::optional<QPointF> placedPosition() const { return std::nullopt; }
    // From the next show on, the window maps as an ordinary top-level window rather than a
    // tool window (some window managers place tool windows like popups, not where asked),
    // and as a new native window at each show (they keep a window they framed once where
    // it was).
    virtual void setOrdinaryWindow(bool ordinary) { Q_UNUSED(ordinary); }

  Q_SIGNALS:
    void focused();
    void blurred();
    void moved();
    void resized();
    void closeRequested();
    // Something dragged from another application entered the window.
    void dragEntered();
    // The window manager resizes the window as the user drags its edge (true) and has
    // ended (false). Some take the keyboard meanwhile, so the window loses the focus.
    void systemResizeChanged(bool running);
    // A display came or went, another one became the primary one, or a display's size or
    // work area changed (a panel reserved room): where the window docks may have moved.
    void displaysChanged();
    // Every window event by name as well: "focus", "blur", "move", "resize", "close",
    // "show", "hide", "drag".
    void windowEvent(const QString& name);
};

} // namespace lw
