// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QQuickItem;
class QQuickWindow;

namespace lw {

// Return and Enter activate the focused button of a window, as they do in desktop
// toolkits; Qt Quick's buttons react to Space only. Focused means focused by keyboard (the
// button shows its focus): a button that kept the focus after a click leaves the keys
// to the page. The key goes to the button first: when
// the button takes it itself (its own Keys.onReturnPressed), nothing else happens. Otherwise
// the button is pressed as by Space: down on the key's press, clicked on its release, once
// however long the key is held. Parents of the button (a dialog accepting on Return) do not
// see the key then, so the focused button wins over the dialog's default. Keys on any other
// item (text fields, combo boxes, spin boxes) are delivered as usual.
class ButtonEnterKeys final : public QObject {
    Q_OBJECT
  public:
    // Watches the window's keys for as long as both live.
    explicit ButtonEnterKeys(QQuickWindow& window);

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool keyPressed(QKeyEvent& event);
    bool keyReleased(QKeyEvent& event);

    QQuickWindow& m_window;
    // The button pressed by the key that is down, until its release.
    QPointer<QQuickItem> m_pressed;
    int m_pressedKey = 0;
    // The key that is down went to the focused item's own handler.
    int m_handledKey = 0;
};

} // namespace lw
