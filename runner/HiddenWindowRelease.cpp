// SPDX-License-Identifier: MIT
#include "runner/HiddenWindowRelease.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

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

QQmlEngine* HiddenWindowRelease::viewsEngine() const {
    if (auto* view = qobject_cast<QQuickView*>(&m_window))
        return view->engine();
    const QList<QQuickItem*> roots = m_window.contentItem()->childItems();
    for (QQuickItem* root : roots) {
        if (QQmlEngine* engine = qmlEngine(root))
            return engine;
    }
    return nullptr;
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
    // The pages a day of use opened and closed leave their script objects (and the items
    // and components only those held) to a collection that a hidden window, which makes no
    // new ones, would never start; the compiled pages nothing uses any longer go too.
    if (QQmlEngine* engine = viewsEngine()) {
        engine->collectGarbage();
        // What the collection handed to deleteLater goes now, before the trim.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        engine->trimComponentCache();
    }
    // What the render thread and the start-up freed stays in the allocator's arenas
    // otherwise; this gives the free pages of every arena back to the system.
    malloc_trim(0);
    Q_EMIT released();
}

} // namespace lw
