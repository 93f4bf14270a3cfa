// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

class QQmlEngine;
class QQuickWindow;

namespace lw {

// A window that stays hidden gives back what drawing it holds: once it has been hidden for
// `delay`, its scene graph (nodes, glyph caches, textures, pipelines), the graphics context
// with its render thread, the script objects of closed pages and the compiled pages nothing
// uses, and the heap pages they leave free. The items, and with them the
// pages' state, stay. A window shown again before that finds everything in place, so a
// quick summon stays quick; after it the first frame builds them again.
class HiddenWindowRelease : public QObject {
    Q_OBJECT

  public:
    static constexpr std::chrono::milliseconds kDefaultDelay{60000};

    explicit HiddenWindowRelease(QQuickWindow& window, std::chrono::milliseconds delay = kDefaultDelay);

  Q_SIGNALS:
    // After each release, the heap trimmed.
    void released();

  private:
    void onVisibleChanged(bool visible);
    void release();
    // The engine of the views the window shows; null before they are made.
    [[nodiscard]] QQmlEngine* viewsEngine() const;

    QQuickWindow& m_window;
    QTimer m_timer;
};

} // namespace lw
