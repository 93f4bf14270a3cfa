// SPDX-License-Identifier: MIT
#include "library/rules/HomeNavigation.h"

#include "library/rules/ListKeyNavigation.h"

#include <Qt>

namespace lw {

namespace {

// Keeps the main page's place as a single State and works out from it what Back, a key or the
// close button leads to. The queries only read m_state and return a step; the caller carries that
// step out and passes the resulting state to apply(), which stores it and signals the differences.
// Key queries first turn away Ctrl, Alt and Meta combinations, while Shift and the keypad modifier
// pass.
bool commandModifiers(int modifiers) {
    return modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

bool closesFrom(const HomeNavigation::State& s) {
    return s.tab == HomeTab::Settings || (s.tab == HomeTab::Prompts && s.trashView);
}

} // namespace

HomeNavigation::HomeNavigation(QObject* parent) : QObject(parent) {}

void HomeNavigation::apply(const State& next) {
    // The whole state is swapped in before the first signal, so a slot that reads several
    // properties never sees a mix of old and new.
    const State before = std::exchange(m_state, next);
    if (before.tab != next.tab)
        Q_EMIT tabChanged();
    if (before.previousTab != next.previousTab)
        Q_EMIT previousTabChanged();
    if (before.mode != next.mode)
        Q_EMIT modeChanged();
    if (before.trashView != next.trashView)
        Q_EMIT trashViewChanged();
    // Compares the optionals: no filter and an empty id count as different, though
    // categoryFilterIdText() gives empty text for both.
    if (before.categoryFilterId != next.categoryFilterId)
        Q_EMIT categoryFilterIdChanged();
    if (before.searchOpen != next.searchOpen)
        Q_EMIT searchOpenChanged();
    if (before.searchText != next.searchText)
        Q_EMIT searchTextChanged();
    // Derived from tab and trashView together: going from Settings to Prompts with the trash open
    // leaves it true, so nothing is signalled.
    if (closesFrom(before) != closesFrom(next))
        Q_EMIT closeModeChanged();
}

bool HomeNavigation::popAllowed() const {
    return m_state.tab == HomeTab::Prompts && m_state.mode == HomeTabMode::View && !m_state.trashView &&
           !m_state.categoryFilterId && !m_state.searchOpen;
}

HomeNavigation::LeaveStep HomeNavigation::leaveStep() const {
    if (m_state.mode == HomeTabMode::Select)
        return LeaveStep::ExitSelect;
    if (isReorderMode(m_state.mode))
        return LeaveStep::CancelReorder;
    if (m_state.tab != m_state.previousTab)
        return LeaveStep::PreviousTab;
    // Reached only when both tabs are equal, for instance Categories with previousTab Categories;
    // going to previousTab would then not move.
    if (m_state.tab != HomeTab::Prompts)
        return LeaveStep::PromptsTab;
    if (m_state.trashView || m_state.categoryFilterId)
        return LeaveStep::ClearFilter;
    if (m_state.searchOpen)
        return LeaveStep::CloseSearch;
    return LeaveStep::None;
}

bool HomeNavigation::closeMode() const {
    return closesFrom(m_state);
}

HomeTab HomeNavigation::closeTarget() const {
    // With previousTab at Settings, closing the settings tab would lead back to itself, so Prompts
    // is used.
    return m_state.previousTab == HomeTab::Settings ? HomeTab::Prompts : m_state.previousTab;
}

HomeNavigation::KeyStep HomeNavigation::keyStep(int key, const QString& text, int modifiers, bool isPress,
                                                bool isRepeat) const {
    if (commandModifiers(modifiers))
        return KeyStep::NotHandled;
    if (key == Qt::Key_Escape) {
        // Repeats and the release are swallowed, so holding Escape closes the search without going
        // on to hide the window.
        if (m_state.searchOpen)
            return isPress && !isRepeat ? KeyStep::CloseSearch : KeyStep::Handled;
        if (m_state.mode == HomeTabMode::View)
            return isPress && !isRepeat ? KeyStep::HideWindow : KeyStep::Handled;
        return KeyStep::NotHandled;
    }
    // Needs the search text to be empty already; until then Backspace is not handled here. Repeats
    // count as presses.
    if (key == Qt::Key_Backspace && m_state.searchOpen && m_state.searchText.isEmpty())
        return isPress ? KeyStep::CloseSearch : KeyStep::Handled;
    // Some of these keys carry control characters as text, such as Backspace, which trimmed() does
    // not strip.
    const bool excluded = key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Escape ||
                          key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab;
    // Typing on the plain prompt list starts a search with what was typed.
    if (isPress && !isRepeat && !excluded && m_state.tab == HomeTab::Prompts &&
        m_state.mode == HomeTabMode::View && !m_state.searchOpen && !text.trimmed().isEmpty())
        return KeyStep::OpenSearch;
    return KeyStep::NotHandled;
}

HomeNavigation::ItemKeyStep HomeNavigation::itemKeyStep(const QString& id, int key, int modifiers) const {
    if (id.isEmpty() || commandModifiers(modifiers) || isReorderMode(m_state.mode) ||
        m_state.tab == HomeTab::Settings)
        return ItemKeyStep::NotHandled;
    // Space is the long press (in select mode it toggles the item), Return the tap.
    if (key == Qt::Key_Space)
        return m_state.mode == HomeTabMode::Select ? ItemKeyStep::Toggle : ItemKeyStep::LongPress;
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return ItemKeyStep::Tap;
    return ItemKeyStep::NotHandled;
}

int HomeNavigation::listKeyTarget(int key, int modifiers, int current, int count, int firstInView,
                                  int lastInView) {
    // The lw:: prefix picks the free function; without it the name would find this static member
    // and recurse.
    return lw::listKeyTarget(key, modifiers, current, count, firstInView, lastInView);
}

} // namespace lw
