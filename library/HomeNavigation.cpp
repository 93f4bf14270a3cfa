// SPDX-License-Identifier: MIT
#include "library/HomeNavigation.h"

#include <Qt>

namespace lw {

namespace {

// Answers from the state alone what Back, the floating button and the keys should do, and changes
// nothing itself. Each method tests its cases in order and the first match wins, so moving a test
// changes behaviour. Shift is not among the command modifiers, so capitals still count as typing.
bool commandModifiers(int modifiers) {
    return modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

} // namespace

bool HomeNavigation::popAllowed() const {
    return tab == HomeTab::Prompts && mode == HomeTabMode::View && !trashView && !categoryFilterId &&
           !searchOpen;
}

HomeNavigation::LeaveStep HomeNavigation::leaveStep() const {
    if (mode == HomeTabMode::Select)
        return LeaveStep::ExitSelect;
    if (isReorderMode(mode))
        return LeaveStep::CancelReorder;
    // On Categories with Prompts as the previous tab this step applies. Once both are Categories,
    // the next test leads to Prompts.
    if (tab != previousTab)
        return LeaveStep::PreviousTab;
    if (tab != HomeTab::Prompts)
        return LeaveStep::PromptsTab;
    if (trashView || categoryFilterId)
        return LeaveStep::ClearFilter;
    if (searchOpen)
        return LeaveStep::CloseSearch;
    return LeaveStep::None;
}

bool HomeNavigation::closeMode() const {
    return tab == HomeTab::Settings || (tab == HomeTab::Prompts && trashView);
}

HomeTab HomeNavigation::closeTarget() const {
    // Never gives Settings, so closing that tab always leads away from it.
    return previousTab == HomeTab::Settings ? HomeTab::Prompts : previousTab;
}

HomeNavigation::KeyStep HomeNavigation::keyStep(int key, const QString& text, int modifiers, bool isPress,
                                                bool isRepeat) const {
    if (commandModifiers(modifiers))
        return KeyStep::NotHandled;
    if (key == Qt::Key_Escape) {
        // Repeats and the release are swallowed, so holding Escape closes the search without going
        // on to hide the window.
        if (searchOpen)
            return isPress && !isRepeat ? KeyStep::CloseSearch : KeyStep::Handled;
        if (mode == HomeTabMode::View)
            return isPress && !isRepeat ? KeyStep::HideWindow : KeyStep::Handled;
        return KeyStep::NotHandled;
    }
    // Repeats count here: holding Backspace empties the field and then closes the search.
    if (key == Qt::Key_Backspace && searchOpen && searchText.isEmpty())
        return isPress ? KeyStep::CloseSearch : KeyStep::Handled;
    // Some of these keys can carry a control character as their text, which trimmed() would not
    // remove. Space needs no entry, as it trims to nothing.
    const bool excluded = key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Escape ||
                          key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab;
    // Typing on the plain prompt list starts a search with what was typed.
    if (isPress && !isRepeat && !excluded && tab == HomeTab::Prompts && mode == HomeTabMode::View &&
        !searchOpen && !text.trimmed().isEmpty())
        return KeyStep::OpenSearch;
    return KeyStep::NotHandled;
}

HomeNavigation::ItemKeyStep HomeNavigation::itemKeyStep(const QString& id, int key, int modifiers) const {
    // The modes and the tab where items take no keys are ruled out first, so the tests below see
    // only view and select mode.
    if (id.isEmpty() || commandModifiers(modifiers) || isReorderMode(mode) || tab == HomeTab::Settings)
        return ItemKeyStep::NotHandled;
    // Space is the long press (in select mode it toggles the item), Return the tap.
    if (key == Qt::Key_Space)
        return mode == HomeTabMode::Select ? ItemKeyStep::Toggle : ItemKeyStep::LongPress;
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return ItemKeyStep::Tap;
    return ItemKeyStep::NotHandled;
}

} // namespace lw
