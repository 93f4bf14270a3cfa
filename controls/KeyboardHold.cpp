// SPDX-License-Identifier: MIT
#include "controls/KeyboardHold.h"

namespace lw {

// Keeps the keyboard grab in step with two properties, window and active: both setters lead to
// update(), which takes the grab or gives it back through release().
KeyboardHold::~KeyboardHold() {
    release();
}

void KeyboardHold::setWindow(QWindow* window) {
    if (m_window == window)
        return;
    // Frees the old window first, while m_heldFor still names it.
    release();
    m_window = window;
    Q_EMIT windowChanged();
    update();
}

void KeyboardHold::setActive(bool active) {
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
    update();
}

void KeyboardHold::update() {
    if (!m_active || !m_window) {
        release();
        return;
    }
    if (m_heldFor == m_window)
        return;
    const bool holding = m_window->setKeyboardGrabEnabled(true);
    // After a refusal m_heldFor stays null, so the next update() asks again.
    if (holding)
        m_heldFor = m_window;
    if (holding != m_holding) {
        m_holding = holding;
        Q_EMIT holdingChanged();
    }
}

void KeyboardHold::release() {
    if (m_heldFor)
        m_heldFor->setKeyboardGrabEnabled(false);
    m_heldFor = nullptr;
    if (m_holding) {
        m_holding = false;
        Q_EMIT holdingChanged();
    }
}

} // namespace lw
