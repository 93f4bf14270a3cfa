// SPDX-License-Identifier: MIT
#pragma once

#include <QPointF>
#include <QQuickView>
#include <QTimer>

class QQmlEngine;

namespace lw {

// The application's single window: a frameless tool window above other windows, without
// a taskbar entry, on every workspace, hidden until the app shows it and never pulled
// back onto a screen by Qt, so that the app can dock it at an edge and slide it in from
// outside. A close request is turned into closeRequested while closing is prevented.
// Frameless windows have no resize border, so the window offers its own: pressing within
// a few pixels of the left or right edge resizes it from that edge. A resize the window
// manager runs is reported from its start until the pointer's buttons are up again (the
// window sees no release meanwhile: the window manager has the pointer).
class MainPanelWindow : public QQuickView {
    Q_OBJECT

  public:
    static constexpr int kResizeBorder = 6;
    // How often the pointer's buttons are asked while the window manager resizes.
    static constexpr int kResizeEndPollMs = 50;

    // `engine`: the views' engine, made before the window so that they could start loading
    // meanwhile (the window does not own it); none: the window makes its own.
    explicit MainPanelWindow(QQmlEngine* engine = nullptr);

    void setPreventClose(bool prevent) { m_preventClose = prevent; }

  Q_SIGNALS:
    void closeRequested();
    void shown();
    void hidden();
    void systemResizeChanged(bool running);

  protected:
    bool event(QEvent* event) override;

  private:
    // The edge under `x` (window coordinates) that resizes, or none.
    [[nodiscard]] Qt::Edges resizeEdgeAt(qreal x) const;
    bool handleResizeMouse(QEvent* event);
    void watchSystemResize();

    bool m_preventClose = false;
    Qt::Edges m_resizeEdge;
    bool m_resizing = false;
    QPointF m_pressGlobal;
    QRect m_pressGeometry;
    bool m_cursorOverridden = false;
    QTimer m_systemResizeEnd;
};

} // namespace lw
