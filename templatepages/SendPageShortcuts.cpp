// SPDX-License-Identifier: MIT
#include "templatepages/SendPageShortcuts.h"

#include <QKeyEvent>
#include <QQuickWindow>
#include <QVariantMap>

using namespace Qt::Literals::StringLiterals;

namespace lw {

// Turns key presses into copy, share and move requests for the page. An event filter on the
// scope's window sees each key press before the focused item does; it follows the scope from
// window to window. The filter takes a Tab from the page itself, a plain copy on a read-only line
// and the forced shortcuts, and lets the rest through. Those that come back unused can be looked
// up by the page's own key handler through intent, which shares the same table.
SendPageShortcuts::SendPageShortcuts(QObject* parent) : QObject(parent) {}

SendPageShortcuts::~SendPageShortcuts() {
    if (m_window)
        m_window->removeEventFilter(this);
}

SendPageShortcuts::Intent SendPageShortcuts::intentFor(int key, Qt::KeyboardModifiers modifiers,
                                                       bool autoRepeat) {
    if (autoRepeat)
        return {};
    // The keypad flag can come with arrow keys (macOS sets it), and the exact comparisons below
    // would then fail.
    const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // On macOS Qt reports Command as Control and the Control key as Meta, so both sets are
    // accepted.
    const Qt::KeyboardModifiers metaShift = Qt::MetaModifier | Qt::ShiftModifier;
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        const int direction = key == Qt::Key_Left ? -1 : 1;
        if (mods == Qt::NoModifier)
            return {Action::Move, direction, false};
        if (mods == ctrlShift || mods == metaShift || mods == Qt::AltModifier)
            return {Action::Move, direction, true};
        // An arrow with any other modifiers, such as Control alone, stays with the focused
        // control, where it may move by a word.
        return {};
    }
    if (key == Qt::Key_C) {
        if (mods == Qt::ControlModifier || mods == Qt::MetaModifier)
            return {Action::Copy, 0, false};
        if (mods == ctrlShift || mods == metaShift)
            return {Action::Copy, 0, true};
    }
    // Share is the page's whoever has the keys: no text input has a Control+Shift+S of its own.
    if (key == Qt::Key_S && (mods == ctrlShift || mods == metaShift))
        return {Action::Share, 0, true};
    return {};
}

QVariantMap SendPageShortcuts::intent(int key, int modifiers, bool autoRepeat) const {
    const Intent i = intentFor(key, Qt::KeyboardModifiers(modifiers), autoRepeat);
    QString action;
    if (i.action == Action::Copy)
        action = u"copy"_s;
    else if (i.action == Action::Move)
        action = u"move"_s;
    else if (i.action == Action::Share)
        action = u"share"_s;
    return {{u"action"_s, action}, {u"direction"_s, i.direction}, {u"forced"_s, i.forced}};
}

void SendPageShortcuts::setScope(QQuickItem* scope) {
    if (m_scope == scope)
        return;
    // Without this, the old scope changing windows would still move the filter.
    if (m_scope)
        disconnect(m_scope, nullptr, this, nullptr);
    m_scope = scope;
    if (m_scope) {
        connect(m_scope, &QQuickItem::windowChanged, this, &SendPageShortcuts::watchWindow);
        // The scope may already be in a window, and windowChanged reports only later changes.
        watchWindow(m_scope->window());
    } else {
        watchWindow(nullptr);
    }
    Q_EMIT scopeChanged();
}

void SendPageShortcuts::setFirstStop(QQuickItem* item) {
    if (m_firstStop == item)
        return;
    m_firstStop = item;
    Q_EMIT firstStopChanged();
}

void SendPageShortcuts::watchWindow(QQuickWindow* window) {
    if (m_window == window)
        return;
    // At most one window carries the filter. m_window is a QPointer, so a window already destroyed
    // reads as null here.
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

bool SendPageShortcuts::focusInside() const {
    if (!m_scope || !m_window || !m_scope->isVisible())
        return false;
    QQuickItem* focus = m_window->activeFocusItem();
    // isAncestorOf is false for the item itself, hence the separate comparison with the scope.
    return focus && (focus == m_scope || m_scope->isAncestorOf(focus));
}

bool SendPageShortcuts::takesNoText(const QQuickItem* item) {
    // The item classes are matched by name, as Qt keeps their headers private.
    if (!item || !(item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")))
        return false;
    return item->property("readOnly").toBool() && item->property("selectedText").toString().isEmpty();
}

bool SendPageShortcuts::tabToFirstStop(const QKeyEvent& key) {
    // Only when the scope itself has the focus: from a control inside it, Tab keeps its usual
    // order.
    if (key.key() != Qt::Key_Tab || (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier ||
        !m_firstStop || !m_scope || !m_window || m_window->activeFocusItem() != m_scope)
        return false;
    // The chain from the item goes into its children first; past them it goes on after it.
    QQuickItem* next = m_firstStop->nextItemInFocusChain(true);
    // No item, or a chain that came round to the scope, means there is no stop; Tab is then left
    // to Qt.
    if (!next || next == m_scope)
        return false;
    next->forceActiveFocus(Qt::TabFocusReason);
    return true;
}

bool SendPageShortcuts::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window || event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (tabToFirstStop(*key))
        return true;
    // Repeats of a forced shortcut are taken too (holding Alt+Right moves once, and the
    // text cursor stays), so the check ignores the repeat flag.
    const Intent intent = intentFor(key->key(), key->modifiers(), false);
    // A read-only line (a stepper's number, a date, a colour code) would take the plain copy
    // and copy nothing: with nothing selected there it is the page's copy.
    const bool pageCopy = intent.action == Action::Copy && !intent.forced && focusInside() &&
                          takesNoText(m_window->activeFocusItem());
    if (pageCopy) {
        // A repeat is still taken below but sends no second request.
        if (!key->isAutoRepeat())
            Q_EMIT copyRequested();
        return true;
    }
    // A plain intent goes on to the focused control.
    if (!intent.forced || !focusInside())
        return false;
    if (!key->isAutoRepeat()) {
        if (intent.action == Action::Copy)
            Q_EMIT copyRequested();
        else if (intent.action == Action::Share)
            Q_EMIT shareRequested();
        else
            Q_EMIT moveRequested(intent.direction);
    }
    return true;
}

} // namespace lw
