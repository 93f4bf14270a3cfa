// SPDX-License-Identifier: MIT
#include "runner/HiddenWindowRelease.h"

#include <QQuickWindow>

#include <malloc.h>

namespace lw {

HiddenWindowRelease::HiddenWindowRelease(QQuickWindow& window, std::chrono::milliseconds delay)
    : m_window(window) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(delay);
    connect(&m_timer, &QTimer::timeout, this, &HiddenWindowRelease::release);
    connect(&window, &QWindow::visibleChanged, this, &HiddenWindowRelease::onVisibleChanged);
    // A start at login: hidden from the start, the start-up's own garbage is trimmed too.
    onVisibleChanged(window.isVisible());
}

void HiddenWindowRelease::onVisibleChanged(bool visible) {
    if (visible)
        m_timer.stop();
    else
        m_timer.start();
}

void HiddenWindowRelease::release() {
    if (m_window.isVisible())
        return;
    // Qt keeps the scene graph and the context of a hidden window by default, so that a
    // show is quick. Dropping both for this one release, and keeping them again for the
    // next hides, leaves the quick path to summons within the delay.
    const bool persistentSceneGraph = m_window.isPersistentSceneGraph();
    const bool persistentGraphics = m_window.isPersistentGraphics();
    m_window.setPersistentSceneGraph(false);
    m_window.setPersistentGraphics(false);
    // Synchronous: the render thread has dropped everything and ended when it returns.
    m_window.releaseResources();
    m_window.setPersistentSceneGraph(persistentSceneGraph);
    m_window.setPersistentGraphics(persistentGraphics);
    // What the render thread and the start-up freed stays in the allocator's arenas
    // otherwise; this gives the free pages of every arena back to the system.
    malloc_trim(0);
    Q_EMIT released();
}

} // namespace lw
