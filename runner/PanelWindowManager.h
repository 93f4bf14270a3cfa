// SPDX-License-Identifier: MIT
#pragma once

#include "engine/platform/WindowManager.h"

#include <QAbstractNativeEventFilter>

class QScreen;

namespace lw {

class MainPanelWindow;

// The window facility over the runner's panel window (Qt, plus the X11 panel states on
// xcb). Works on every Qt platform that has windows, offscreen included. Bounds changes
// are never animated: X11 has no animated move, and slides animate by position steps.
// Brightness is not applied: the window is frameless and draws its own theme.
class PanelWindowManager final : public WindowManager, public QAbstractNativeEventFilter {
    Q_OBJECT

  public:
    explicit PanelWindowManager(MainPanelWindow& window);
    ~PanelWindowManager() override;

    [[nodiscard]] bool isAvailable() const override { return true; }
    [[nodiscard]] QRectF bounds() const override;
    void setBounds(const QRectF& rect, bool animate) override;
    void setPosition(const QPointF& topLeft, bool animate) override;
    void setMinimumSize(const QSizeF& size) override;
    void setMaximumSize(const QSizeF& size) override;
    void show() override;
    void hide() override;
    void focus() override;
    [[nodiscard]] bool isVisible() const override;
    void setPreventClose(bool prevent) override;
    [[nodiscard]] double devicePixelRatio() const override;
    // On X11, from the X server.
    [[nodiscard]] bool reportsPlacement() const override;
    [[nodiscard]] std::optional<QPointF> placedPosition() const override;
    void setOrdinaryWindow(bool ordinary) override;

  protected:
    // Drags entering the window, which no property reports.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // On X11, the docks' room changing on one output only, which Qt does not report.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    void report(void (WindowManager::*signal)(), const char* name);
    // Reports changes of the screen's size and work area as displaysChanged.
    void followScreen(QScreen* screen);
    void dropNativeWindow();
    void activateAsUser();

    MainPanelWindow& m_window;
    bool m_ordinary = false;
    bool m_workAreaChangePending = false;
    bool m_activateWhenExposed = false;
};

} // namespace lw
