// SPDX-License-Identifier: MIT
#include "runner/MainPanelWindow.h"

#include "runner/X11PanelHints.h"

#include <QCloseEvent>
#include <QMouseEvent>

#include <algorithm>

namespace lw {

// Makes the panel's window and sorts its events before the QML scene gets them. event() holds back
// a close while closing is prevented, announces shows and hides, and offers mouse events to
// handleResizeMouse(), which takes those of an edge resize and lets the others through. A press at
// an edge goes to the window manager, with a timer watching for the buttons to come up, or else
// starts a resize kept in m_resizing and the press values until the left button is released.
MainPanelWindow::MainPanelWindow(QQmlEngine* engine) : QQuickView(engine, nullptr) {
    setTitle(QStringLiteral("LanternWise"));
    setResizeMode(QQuickView::SizeRootObjectToView);
    setColor(Qt::transparent);
    // Tool: no taskbar entry on most desktops (the X11 hints make sure of it);
    // frameless: the app draws everything; on top: the panel floats above other windows.
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_systemResizeEnd.setInterval(kResizeEndPollMs);
    connect(&m_systemResizeEnd, &QTimer::timeout, this, [this] {
        // Buttons that can no longer be asked count as released, so the end is still reported and
        // the timer does not run on.
        if (X11PanelHints::pointerButtonsDown().value_or(false))
            return;
        m_systemResizeEnd.stop();
        Q_EMIT systemResizeChanged(false);
    });
}

void MainPanelWindow::watchSystemResize() {
    // Where the buttons cannot be asked, nobody can tell the end: nothing is reported.
    if (m_systemResizeEnd.isActive() || !X11PanelHints::pointerButtonsDown())
        return;
    Q_EMIT systemResizeChanged(true);
    m_systemResizeEnd.start();
}

Qt::Edges MainPanelWindow::resizeEdgeAt(qreal x) const {
    // At a width of 400, x below 6 is the left edge and x from 394 on the right one.
    if (x < kResizeBorder)
        return Qt::LeftEdge;
    if (x >= width() - kResizeBorder)
        return Qt::RightEdge;
    return {};
}

bool MainPanelWindow::handleResizeMouse(QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (mouse->button() != Qt::LeftButton)
            return false;
        const Qt::Edges edge = resizeEdgeAt(mouse->position().x());
        if (!edge)
            return false;
        // A window manager that resizes on request does it best; without one (or when it
        // refuses) the window follows the pointer itself.
        if (startSystemResize(edge)) {
            watchSystemResize();
            return true;
        }
        m_resizing = true;
        m_resizeEdge = edge;
        // Global, since a resize from the left moves the window and its own coordinates would
        // shift with it.
        m_pressGlobal = mouse->globalPosition();
        m_pressGeometry = geometry();
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_resizing) {
            const bool overEdge = resizeEdgeAt(mouse->position().x()) != Qt::Edges();
            if (overEdge != m_cursorOverridden) {
                m_cursorOverridden = overEdge;
                if (overEdge)
                    setCursor(Qt::SizeHorCursor);
                else
                    unsetCursor();
            }
            return false;
        }
        const int dx = qRound(mouse->globalPosition().x() - m_pressGlobal.x());
        QRect g = m_pressGeometry;
        // std::clamp needs a low bound no higher than the high one, hence the maximum raised to
        // minW.
        const int minW = std::max(1, minimumWidth());
        const int maxW = std::max(minW, maximumWidth());
        // Worked out from the press geometry each time, so the opposite edge stays put. With left
        // 100 and width 400, right() is 499; a drag of 30 gives width 370 and left 500 - 370 =
        // 130.
        if (m_resizeEdge & Qt::LeftEdge)
            g.setLeft(m_pressGeometry.right() + 1 - std::clamp(m_pressGeometry.width() - dx, minW, maxW));
        else
            g.setWidth(std::clamp(m_pressGeometry.width() + dx, minW, maxW));
        setGeometry(g);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!m_resizing || mouse->button() != Qt::LeftButton)
            return false;
        m_resizing = false;
        return true;
    default:
        return false;
    }
}

bool MainPanelWindow::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Close:
        if (m_preventClose) {
            event->ignore();
            Q_EMIT closeRequested();
            return true;
        }
        break;
    case QEvent::Show:
        Q_EMIT shown();
        break;
    case QEvent::Hide:
        Q_EMIT hidden();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (handleResizeMouse(event))
            return true;
        break;
    default:
        break;
    }
    return QQuickView::event(event);
}

} // namespace lw
