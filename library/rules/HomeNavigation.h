// SPDX-License-Identifier: MIT
#pragma once

#include "library/rules/HomeModes.h"
#include "library/rules/PromptListRules.h"

#include <QObject>
#include <QString>

#include <optional>

namespace lw {

// Where the main page is: the tab (and the one Back returns to), the list mode, the
// prompt filter (a category or the trash) and the search. It answers what Back and the
// page's keys do from here; the page carries the answer out and moves it with apply().
class HomeNavigation : public QObject {
    Q_OBJECT
    // A HomeTab.
    Q_PROPERTY(int tab READ tabIndex NOTIFY tabChanged)
    Q_PROPERTY(int previousTab READ previousTabIndex NOTIFY previousTabChanged)
    // A HomeMode.
    Q_PROPERTY(int mode READ modeIndex NOTIFY modeChanged)
    // HomeMode.Reorder or HomeMode.ReorderDrag.
    Q_PROPERTY(bool reordering READ reordering NOTIFY modeChanged)
    Q_PROPERTY(bool trashView READ trashView NOTIFY trashViewChanged)
    Q_PROPERTY(QString categoryFilterId READ categoryFilterIdText NOTIFY categoryFilterIdChanged)
    Q_PROPERTY(bool searchOpen READ searchOpen NOTIFY searchOpenChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)
    // The floating button closes (the settings tab, the trash view) instead of adding.
    Q_PROPERTY(bool closeMode READ closeMode NOTIFY closeModeChanged)

  public:
    struct State {
        HomeTab tab = HomeTab::Prompts;
        HomeTab previousTab = HomeTab::Prompts;
        HomeTabMode mode = HomeTabMode::View;
        bool trashView = false;
        std::optional<QString> categoryFilterId;
        bool searchOpen = false;
        QString searchText;
    };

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

    explicit HomeNavigation(QObject* parent = nullptr);

    [[nodiscard]] const State& state() const { return m_state; }
    // Moves to `next`, signalling each value that changed.
    void apply(const State& next);

    [[nodiscard]] HomeTab tab() const { return m_state.tab; }
    [[nodiscard]] HomeTab previousTab() const { return m_state.previousTab; }
    [[nodiscard]] HomeTabMode mode() const { return m_state.mode; }
    [[nodiscard]] int tabIndex() const { return int(m_state.tab); }
    [[nodiscard]] int previousTabIndex() const { return int(m_state.previousTab); }
    [[nodiscard]] int modeIndex() const { return int(m_state.mode); }
    [[nodiscard]] bool reordering() const { return isReorderMode(m_state.mode); }
    [[nodiscard]] bool trashView() const { return m_state.trashView; }
    [[nodiscard]] const std::optional<QString>& categoryFilterId() const { return m_state.categoryFilterId; }
    [[nodiscard]] QString categoryFilterIdText() const {
        return m_state.categoryFilterId.value_or(QString());
    }
    [[nodiscard]] bool searchOpen() const { return m_state.searchOpen; }
    [[nodiscard]] const QString& searchText() const { return m_state.searchText; }

    [[nodiscard]] PromptFilter filter() const { return PromptFilter{trashView(), categoryFilterId(), {}}; }
    // Back may leave the page: the plain prompt list, nothing to leave first.
    [[nodiscard]] bool popAllowed() const;
    [[nodiscard]] LeaveStep leaveStep() const;
    [[nodiscard]] bool closeMode() const;
    // The tab the settings tab's close button returns to.
    [[nodiscard]] HomeTab closeTarget() const;
    // The plain list with no search: where pulling syncs and the bars show (besides a drop).
    [[nodiscard]] bool plainList() const { return mode() == HomeTabMode::View && !searchOpen(); }
    [[nodiscard]] KeyStep keyStep(int key, const QString& text, int modifiers, bool isPress,
                                  bool isRepeat) const;
    [[nodiscard]] ItemKeyStep itemKeyStep(const QString& id, int key, int modifiers) const;

    // The item a list key moves the keyboard to, or -1 (listKeyTarget).
    Q_INVOKABLE [[nodiscard]] static int listKeyTarget(int key, int modifiers, int current, int count,
                                                       int firstInView, int lastInView);

  Q_SIGNALS:
    void tabChanged();
    void previousTabChanged();
    // Of the values every card reads, apart: a keystroke that changes the search does not
    // re-evaluate each card's bindings.
    void modeChanged();
    void trashViewChanged();
    void categoryFilterIdChanged();
    void searchOpenChanged();
    void searchTextChanged();
    void closeModeChanged();

  private:
    State m_state;
};

} // namespace lw
