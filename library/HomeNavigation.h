// SPDX-License-Identifier: MIT
#pragma once

#include "library/HomeModes.h"
#include "library/PromptListRules.h"

#include <QString>

#include <optional>

namespace lw {

// Where the main page is: the tab (and the one Back returns to), the list mode, the
// prompt filter (a category or the trash) and the search. It answers what Back and the
// page's keys do from here; the page carries the answer out.
struct HomeNavigation {
    HomeTab tab = HomeTab::Prompts;
    HomeTab previousTab = HomeTab::Prompts;
    HomeTabMode mode = HomeTabMode::View;
    bool trashView = false;
    std::optional<QString> categoryFilterId;
    bool searchOpen = false;
    QString searchText;

    // What one Back does, in the order they are tried.
    enum class LeaveStep {
        None,
        ExitSelect,
        CancelReorder,
        PreviousTab,
        PromptsTab,
        ClearFilter,
        CloseSearch
    };
    // What a key on the page does.
    enum class KeyStep { NotHandled, Handled, CloseSearch, HideWindow, OpenSearch };
    // What a key on the focused card or row does.
    enum class ItemKeyStep { NotHandled, Toggle, LongPress, Tap };

    [[nodiscard]] PromptFilter filter() const { return PromptFilter{trashView, categoryFilterId, {}}; }
    // Back may leave the page: the plain prompt list, nothing to leave first.
    [[nodiscard]] bool popAllowed() const;
    [[nodiscard]] LeaveStep leaveStep() const;
    // The floating button closes (the settings tab, the trash view) instead of adding.
    [[nodiscard]] bool closeMode() const;
    // The tab the settings tab's close button returns to.
    [[nodiscard]] HomeTab closeTarget() const;
    // The plain list with no search: where pulling syncs and the bars show (besides a drop).
    [[nodiscard]] bool plainList() const { return mode == HomeTabMode::View && !searchOpen; }
    [[nodiscard]] KeyStep keyStep(int key, const QString& text, int modifiers, bool isPress,
                                  bool isRepeat) const;
    [[nodiscard]] ItemKeyStep itemKeyStep(const QString& id, int key, int modifiers) const;
};

} // namespace lw
