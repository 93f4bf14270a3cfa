// SPDX-License-Identifier: MIT
#include "controls/ButtonEnterKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace lw {

namespace {

bool isActivationKey(const QKeyEvent& event) {
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter)
        return false;
    // With Ctrl, Alt or Shift the key means something else (a shortcut, a new line).
    return (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Every Qt Quick button (Button, ToolButton, RoundButton, CheckBox, Switch, RadioButton,
// the item delegates, menu items) derives from the abstract button of the templates. Only
// a button that shows the focus (it came by keyboard) takes the key: one that kept the
// focus after a click shows nothing, and the page's own Return (open the row under the
// keyboard) goes on working after a click on a button of the page.
bool isFocusedButton(const QQuickItem* item) {
    return item && item->inherits("QQuickAbstractButton") && item->isEnabled() &&
           item->property("visualFocus").toBool();
}

// The key as the item's own: its Keys handlers and its key handling, not its parents'.
bool deliverToItemOnly(QQuickItem& item, QKeyEvent& event) {
    event.setAccepted(true);
    QCoreApplication::sendEvent(&item, &event);
    return event.isAccepted();
}

void sendSpace(QQuickItem& item, QEvent::Type type) {
    QKeyEvent space(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(&item, &space);
}

} // namespace

ButtonEnterKeys::ButtonEnterKeys(QQuickWindow& window) : QObject(&window), m_window(window) {
    window.installEventFilter(this);
}

bool ButtonEnterKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &m_window)
        return false;
    if (event->type() == QEvent::KeyPress)
        return keyPressed(*static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::KeyRelease)
        return keyReleased(*static_cast<QKeyEvent*>(event));
    return false;
}

bool ButtonEnterKeys::keyPressed(QKeyEvent& event) {
    if (!isActivationKey(event))
        return false;
    if (m_pressed && event.key() == m_pressedKey) // held down: one click only
        return true;
    if (event.key() == m_handledKey)
        return false;
    QQuickItem* item = m_window.activeFocusItem();
    if (!isFocusedButton(item) || event.isAutoRepeat())
        return false;
    if (deliverToItemOnly(*item, event)) {
        m_handledKey = event.key();
        return true;
    }
    m_pressed = item;
    m_pressedKey = event.key();
    sendSpace(*item, QEvent::KeyPress);
    return true;
}

bool ButtonEnterKeys::keyReleased(QKeyEvent& event) {
    if (event.key() != m_pressedKey && event.key() != m_handledKey)
        return false;
    if (event.isAutoRepeat())
        return m_pressed != nullptr;
    if (event.key() == m_handledKey) {
        m_handledKey = 0;
        return false;
    }
    QPointer<QQuickItem> pressed = m_pressed;
    m_pressed = nullptr;
    m_pressedKey = 0;
    if (pressed)
        sendSpace(*pressed, QEvent::KeyRelease);
    return true;
}

} // namespace lw
