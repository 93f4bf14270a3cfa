// SPDX-License-Identifier: MIT
#pragma once

#include "engine/log/Logger.h"
#include "library/CategoryListModel.h"
#include "library/HomeActions.h"
#include "library/HomeLibrary.h"
#include "library/HomeQuery.h"
#include "library/HomeServices.h"
#include "library/PageRequests.h"
#include "library/PromptListModel.h"
#include "library/ReorderSession.h"
#include "library/rules/HomeBars.h"
#include "library/rules/HomeModes.h"
#include "library/rules/HomeNavigation.h"
#include "library/rules/ItemSelection.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace lw {

struct LibraryContext;

// The main page: a façade over its parts, each with its own values and signals (where
// the page is, the list it shows, the selection, a reorder under way, the bars, the
// library's figures, the actions that write or open pages). It carries out what moves
// several parts at once (a tab switch leaves select mode, a filter refilters the list)
// and keeps the three keyed models, which follow the holders and the parts without
// ever being reset.
class HomeController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(lw::HomeNavigation* nav READ nav CONSTANT)
    Q_PROPERTY(lw::HomeQuery* query READ query CONSTANT)
    Q_PROPERTY(lw::ItemSelection* selection READ selection CONSTANT)
    Q_PROPERTY(lw::ReorderSession* reorder READ reorder CONSTANT)
    Q_PROPERTY(lw::HomeBars* bars READ bars CONSTANT)
    Q_PROPERTY(lw::HomeLibrary* library READ library CONSTANT)
    Q_PROPERTY(lw::HomeActions* actions READ actions CONSTANT)
    Q_PROPERTY(QObject* prompts READ promptModel CONSTANT)
    Q_PROPERTY(QObject* categories READ categoryModel CONSTANT)
    // A file is dragged over the window.
    Q_PROPERTY(bool dropHover READ dropHover WRITE setDropHover NOTIFY dropHoverChanged)
    // The page's navigator; tests give a HomeNavigator of their own (setNavigator).
    Q_PROPERTY(lw::PageRequests* navigator READ pageRequests WRITE setPageRequests NOTIFY navigatorChanged)

  public:
    // Built by the page: takes the library's context from its QML engine's ServiceRegistry
    // as QML begins to build it, before any binding reads it. Without one the page stays
    // empty and does nothing (and says so).
    explicit HomeController(QObject* parent = nullptr);
    explicit HomeController(LibraryContext& context, QObject* parent = nullptr);
    ~HomeController() override;

    void classBegin() override;
    void componentComplete() override {}

    // --- tabs and Back
    Q_INVOKABLE void selectHomeTab(int index, bool resetPreviousToPrompts = false,
                                   bool clearPromptFilter = false);
    // The route guard: true when a pop request may go on; false runs leaveHomeMode.
    Q_INVOKABLE bool onPopRequest();
    bool leaveHomeMode();
    // The floating button of the settings tab, and of the trash view.
    Q_INVOKABLE void closeFromFab();
    // The page's keys; true when handled.
    Q_INVOKABLE bool handleKey(int key, const QString& text, int modifiers, bool isPress, bool isRepeat);
    // A key on the card or row the keyboard is on (prompt id or category id): Space is the
    // long press (in select mode it toggles the item), Return the tap. True when handled.
    Q_INVOKABLE bool onItemKey(const QString& id, int key, int modifiers);

    // --- search
    Q_INVOKABLE void openSearch(const QString& initialText = {});
    Q_INVOKABLE void closeSearch();
    Q_INVOKABLE void setSearchText(const QString& text);

    // --- filter and trash view
    Q_INVOKABLE void applyPromptFilter(int value);
    void openTrashView();
    Q_INVOKABLE void clearPromptFilter();
    void showCategoryPrompts(const QString& categoryId);
    Q_INVOKABLE void togglePromptCategoryFilter(const QString& categoryId);

    // --- select mode
    void enterSelectMode(const QString& id = {});
    Q_INVOKABLE void onPromptLongPress(const QString& id);
    Q_INVOKABLE void onCategoryLongPress(const QString& id);
    Q_INVOKABLE void onPromptChecked(const QString& id);
    Q_INVOKABLE void onCategoryRowTap(const QString& id);
    void selectItem(const QString& id);
    void deselectItem(const QString& id);
    Q_INVOKABLE void exitSelectMode();

    // --- reorder mode (moving, collapsing and dragging are the session's)
    Q_INVOKABLE void enterReorderMode();
    Q_INVOKABLE void cancelReorder();
    Q_INVOKABLE void finishReorder();
    QCoro::Task<> finishReorderTask();

    void setDropHover(bool hover);

    [[nodiscard]] HomeNavigation* nav() { return &m_nav; }
    [[nodiscard]] const HomeNavigation* nav() const { return &m_nav; }
    [[nodiscard]] HomeQuery* query() { return &m_query; }
    [[nodiscard]] const HomeQuery* query() const { return &m_query; }
    [[nodiscard]] ItemSelection* selection() { return &m_selection; }
    [[nodiscard]] const ItemSelection* selection() const { return &m_selection; }
    [[nodiscard]] ReorderSession* reorder() { return &m_reorder; }
    [[nodiscard]] const ReorderSession* reorder() const { return &m_reorder; }
    [[nodiscard]] HomeBars* bars() { return &m_bars; }
    [[nodiscard]] const HomeBars* bars() const { return &m_bars; }
    [[nodiscard]] HomeLibrary* library() { return &m_library; }
    [[nodiscard]] const HomeLibrary* library() const { return &m_library; }
    // Null without a library context.
    [[nodiscard]] HomeActions* actions() { return m_actions.get(); }
    [[nodiscard]] PromptListModel* promptModel() { return &m_promptModel; }
    [[nodiscard]] CategoryListModel* categoryModel() { return &m_categoryModel; }

    [[nodiscard]] bool dropHover() const { return m_dropHover; }
    [[nodiscard]] bool popAllowed() const { return m_nav.popAllowed(); }
    // The item a new prompt or category was brought into view at, while it is highlighted.
    [[nodiscard]] QString highlightedPromptId() const { return m_highlightedPromptId.value_or(QString()); }
    [[nodiscard]] QString highlightedCategoryId() const {
        return m_highlightedCategoryId.value_or(QString());
    }
    // Copies, for flows and tests; the views read the models.
    [[nodiscard]] QList<PromptEntry> visibleList() const;
    [[nodiscard]] QStringList selectableItemIds() const;

    void setNavigator(HomeNavigator* navigator) { m_navigator = navigator; }
    [[nodiscard]] PageRequests* pageRequests() const { return m_pageRequests; }
    void setPageRequests(PageRequests* requests);

  Q_SIGNALS:
    void dropHoverChanged();
    void navigatorChanged();
    // The view moves its list: at once to the top, animated to the top, or to an item.
    void jumpToTopRequested();
    void animateToTopRequested();
    void scrollToPromptRequested(int index);
    void scrollToCategoryRequested(int index);
    // The search field takes the keyboard focus (true) or gives it back to the page.
    void searchFocusRequested(bool focus);
    // The dragged file left the window or was dropped.
    void dropHoverEnded();

  private:
    friend class HomeActions;
    enum class Rebuild { State, Filter };

    // Defers the rebuilds that the parts' own changes ask for until the outermost
    // operation ends, which then rebuilds once.
    class Batch {
      public:
        explicit Batch(HomeController& home);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        HomeController& m_home;
    };

    void connectParts();
    void holdersPublished(const CategoriesState& categories, const PromptsState& prompts);
    // Moves the page to `next` and rebuilds what that needs.
    void go(const HomeNavigation::State& next, Rebuild inputs = Rebuild::State);
    // Recomputes the derived lists and applies them to the models and the parts. `inputs`
    // says which inputs changed, so a keystroke does not regroup 10,000 prompts.
    void rebuild(Rebuild inputs);
    // A part changed on its own (a QML call on it): rebuild now, or when the batch ends.
    void partChanged(Rebuild inputs);
    void applyModels();
    // The values the bars and the query read of the page's state and the environment.
    void refreshParts();
    [[nodiscard]] bool browsing() const;
    [[nodiscard]] PromptCardMode cardMode() const;
    [[nodiscard]] PromptCardRow cardRow(const PromptEntry& prompt, const PromptCardMode& mode) const;
    void checkVanishedFilter();
    // FINE records of tab, mode and search changes, for diagnostics ("-v").
    void logTransitions();
    void afterFrame(std::function<void()> step);
    void scrollListToTopAfterFrame();
    void animateListToTop();
    void start(QCoro::Task<> task, std::function<void()> restore = {});
    void leaveReorderState();
    void reorderDragging(bool dragging);
    [[nodiscard]] HomeNavigator& navigator() const;
    // Waits (at most 2 s, while the page lives) until the holder of the tab's items has
    // published a library with the live item `id`.
    QCoro::Task<bool> untilPublished(HomeTab tab, QString id);
    // Brings a new item into view: once it is in its holder, its card or row gets the
    // highlight and the view is asked to scroll to it.
    QCoro::Task<> reveal(HomeTab tab, QString id);
    // Keeps the window from hiding on focus loss while a file is dragged over it: the drag
    // source takes the focus, as an external opener's application does.
    QCoro::Task<> holdWindowWhileDragging();

    void attach(LibraryContext& context);

    LibraryContext* m_context = nullptr;
    HomeNavigator* m_navigator = nullptr;
    QPointer<PageRequests> m_pageRequests;
    Logger m_log{QStringLiteral("HomePage")};

    // The parts are children of the page (QML reads them as the page's), destroyed with
    // its members.
    HomeNavigation m_nav{this};
    ItemSelection m_selection{this};
    ReorderSession m_reorder{this};
    HomeBars m_bars{this};
    HomeLibrary m_library{this};
    HomeQuery m_query{m_library.prepared(), this};
    PromptListModel m_promptModel;
    CategoryListModel m_categoryModel;
    std::unique_ptr<HomeActions> m_actions;

    int m_batchDepth = 0;
    std::optional<Rebuild> m_batchRebuild;
    bool m_filterResetScheduled = false;
    bool m_dropHover = false;
    bool m_holdingForDrag = false;
    std::optional<QString> m_highlightedPromptId;
    std::optional<QString> m_highlightedCategoryId;
    HomeTab m_loggedTab = HomeTab::Prompts;
    HomeTabMode m_loggedMode = HomeTabMode::View;
    bool m_loggedSearch = false;
    qsizetype m_loggedListed = -1;
    // Changes of the library not yet handed to the prompt model.
    QList<int> m_changedKeys;
    bool m_categoriesChanged = false;
};

} // namespace lw
