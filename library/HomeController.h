// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/CategoriesState.h"
#include "data/state/PromptActions.h"
#include "data/state/PromptsState.h"
#include "engine/log/Logger.h"
#include "library/AccountActions.h"
#include "library/CategoryListModel.h"
#include "library/HomeBars.h"
#include "library/HomeModes.h"
#include "library/HomeNavigation.h"
#include "library/HomeServices.h"
#include "library/ItemSelection.h"
#include "library/LibraryActions.h"
#include "library/PreparedPrompts.h"
#include "library/PromptListModel.h"
#include "library/PromptListRules.h"
#include "library/PromptQuery.h"
#include "library/ReorderGroupModel.h"
#include "library/ReorderGroups.h"
#include "library/ReorderSession.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace lw {

struct LibraryContext;

// The main page's state: tabs, list modes, search, category filter, trash view,
// insertion-ordered selection, reorder groups and reveals, with every operation that
// changes it. The page creates one; the lists it shows are the three keyed models,
// which follow the holders and the state without ever being reset.
class HomeController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // A HomeTab.
    Q_PROPERTY(int currentTab READ currentTabIndex NOTIFY changed)
    Q_PROPERTY(int previousTab READ previousTabIndex NOTIFY changed)
    // A HomeMode.
    Q_PROPERTY(int listMode READ listModeIndex NOTIFY listModeChanged)
    // HomeMode.Reorder or HomeMode.ReorderDrag.
    Q_PROPERTY(bool reordering READ reordering NOTIFY listModeChanged)
    Q_PROPERTY(bool trashView READ trashView NOTIFY trashViewChanged)
    Q_PROPERTY(QString categoryFilterId READ categoryFilterIdText NOTIFY changed)
    Q_PROPERTY(bool searchOpen READ searchOpen NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)
    Q_PROPERTY(QStringList selectedItemIds READ selectedItemIds NOTIFY changed)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
    Q_PROPERTY(bool bottomBarShown READ bottomBarShown NOTIFY changed)
    Q_PROPERTY(bool topBarHidden READ topBarHidden NOTIFY changed)
    Q_PROPERTY(bool dropHover READ dropHover WRITE setDropHover NOTIFY changed)
    Q_PROPERTY(QString highlightedPromptId READ highlightedPromptId NOTIFY changed)
    Q_PROPERTY(QString highlightedCategoryId READ highlightedCategoryId NOTIFY changed)
    Q_PROPERTY(bool reorderCompact READ reorderCompact NOTIFY changed)
    // Derived values.
    Q_PROPERTY(bool promptsLoaded READ promptsLoaded NOTIFY changed)
    Q_PROPERTY(bool categoriesLoaded READ categoriesLoaded NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(int filterPosition READ filterPositionValue NOTIFY changed)
    Q_PROPERTY(QString filterCategoryName READ filterCategoryName NOTIFY changed)
    // Values of the library alone: they change only when a holder publishes.
    Q_PROPERTY(QVariantList filterEntries READ filterEntries NOTIFY libraryChanged)
    Q_PROPERTY(int liveCount READ liveCount NOTIFY libraryChanged)
    Q_PROPERTY(int trashCount READ trashCount NOTIFY libraryChanged)
    Q_PROPERTY(int liveCategoryCount READ liveCategoryCount NOTIFY libraryChanged)
    Q_PROPERTY(bool listBeforeSearchEmpty READ listBeforeSearchEmpty NOTIFY changed)
    Q_PROPERTY(bool allCollapsed READ allCollapsed NOTIFY changed)
    Q_PROPERTY(bool browsing READ browsing NOTIFY changed)
    Q_PROPERTY(bool bottomBarVisible READ bottomBarVisible NOTIFY changed)
    Q_PROPERTY(bool stripVisible READ stripVisible NOTIFY changed)
    Q_PROPERTY(bool floatingTopBar READ floatingTopBar NOTIFY changed)
    Q_PROPERTY(bool closeMode READ closeMode NOTIFY changed)
    Q_PROPERTY(bool pullToSyncEnabled READ pullToSyncEnabled NOTIFY changed)
    // A sync started by pulling the list runs.
    Q_PROPERTY(bool syncing READ syncing NOTIFY changed)
    Q_PROPERTY(bool keepOnTop READ keepOnTop NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(bool desktop READ desktop CONSTANT)
    // The empty list's text: "" while the list has items or is loading, else the key
    // of the text ("libraryNoItems", …); the filtered form is "libraryNoMatchingItemsIn".
    Q_PROPERTY(QString emptyTextKey READ emptyTextKey NOTIFY changed)
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY changed)
    Q_PROPERTY(QStringList livePromptIds READ livePromptIds NOTIFY libraryChanged)
    Q_PROPERTY(QObject* prompts READ promptModel CONSTANT)
    Q_PROPERTY(QObject* categories READ categoryModel CONSTANT)
    Q_PROPERTY(QObject* reorderGroups READ reorderModel CONSTANT)
    // The page's navigator (a PageRequests); it must implement HomeNavigator.
    Q_PROPERTY(QObject* navigator READ navigatorObject WRITE setNavigatorObject NOTIFY navigatorChanged)

  public:
    // Built by the page: takes the application's LibraryContext::current().
    explicit HomeController(QObject* parent = nullptr);
    explicit HomeController(LibraryContext& context, QObject* parent = nullptr);
    ~HomeController() override;

    // --- tabs and Back
    Q_INVOKABLE void selectHomeTab(int index, bool resetPreviousToPrompts = false,
                                   bool clearPromptFilter = false);
    // The route guard: true when a pop request may go on; false runs leaveHomeMode.
    Q_INVOKABLE bool onPopRequest();
    [[nodiscard]] bool popAllowed() const;
    Q_INVOKABLE bool leaveHomeMode();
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
    Q_INVOKABLE void openTrashView();
    Q_INVOKABLE void clearPromptFilter();
    Q_INVOKABLE void showCategoryPrompts(const QString& categoryId);
    Q_INVOKABLE void togglePromptCategoryFilter(const QString& categoryId);

    // --- select mode
    Q_INVOKABLE void enterSelectMode(const QString& id = {});
    Q_INVOKABLE void onPromptLongPress(const QString& id);
    Q_INVOKABLE void onCategoryLongPress(const QString& id);
    Q_INVOKABLE void onPromptChecked(const QString& id);
    Q_INVOKABLE void onCategoryRowTap(const QString& id);
    Q_INVOKABLE void selectItem(const QString& id);
    Q_INVOKABLE void deselectItem(const QString& id);
    Q_INVOKABLE void selectAllItems();
    Q_INVOKABLE void invertSelection();
    Q_INVOKABLE void exitSelectMode();

    // --- reorder mode
    Q_INVOKABLE void enterReorderMode();
    Q_INVOKABLE void moveReorderGroup(int from, int to);
    Q_INVOKABLE void movePromptInGroup(const QString& categoryId, int from, int to);
    Q_INVOKABLE void toggleReorderGroup(const QString& categoryId);
    Q_INVOKABLE void reorderDragStarted();
    Q_INVOKABLE void reorderDragEnded();
    Q_INVOKABLE void cancelReorder();
    Q_INVOKABLE void finishReorder();

    // --- bars
    Q_INVOKABLE void showBottomBar();
    // The outermost list's scroll updates: offset, whether it is at either end of its
    // range, and the direction of a user scroll (1 the content moves up, -1 down, 0 idle).
    Q_INVOKABLE void onListScrolled(double offset, bool atStart, bool atEnd, int userDirection);
    void setDropHover(bool hover);

    // --- card and row actions (each catches its own failure: logged, error toast)
    Q_INVOKABLE void onCardTap(const QString& promptId);
    Q_INVOKABLE void runPrompt(const QString& promptId);
    Q_INVOKABLE void editPrompt(const QString& promptId);
    Q_INVOKABLE void setPromptCollapsed(const QString& promptId, bool collapsed);
    Q_INVOKABLE void setVisiblePromptsCollapsed(bool collapsed);
    Q_INVOKABLE void trashOnePrompt(const QString& promptId);
    Q_INVOKABLE void restorePrompt(const QString& promptId);
    Q_INVOKABLE void deletePromptPermanently(const QString& promptId);
    Q_INVOKABLE void editCategory(const QString& categoryId);
    Q_INVOKABLE void deleteCategoryFromRow(const QString& categoryId);
    Q_INVOKABLE void togglePinWindow();
    // Pulling the list down past its top.
    Q_INVOKABLE void syncNowFromHome();
    // The bottom bar's account item: sign out (asked first) or the sign-in sheet.
    Q_INVOKABLE void toggleAccountFromHome();
    Q_INVOKABLE void openSampleLibrary();

    // --- bulk actions of select mode
    Q_INVOKABLE void trashSelectedPrompts();
    Q_INVOKABLE void shareSelectedPrompts(const QRectF& anchor);
    Q_INVOKABLE void restoreSelected();
    Q_INVOKABLE void deleteSelectedPermanently();
    Q_INVOKABLE void emptyTrash();
    Q_INVOKABLE void trashSelectedCategories();

    // --- new items
    Q_INVOKABLE void startNewPrompt();
    Q_INVOKABLE void startNewCategory();

    Q_INVOKABLE [[nodiscard]] static QString linkText(const QString& text, const QString& linkCss);
    Q_INVOKABLE [[nodiscard]] static bool hasLink(const QString& text);
    // The item a list key moves the keyboard to, or -1 (listKeyTarget).
    Q_INVOKABLE [[nodiscard]] static int listKeyTarget(int key, int modifiers, int current, int count,
                                                       int firstInView, int lastInView);
    Q_INVOKABLE [[nodiscard]] bool hasSearchQuery() const { return !searchQuery(m_nav.searchText).isEmpty(); }

    // The awaitable forms, for flows and tests.
    QCoro::Task<> trashOnePromptTask(QString promptId);
    QCoro::Task<> restorePromptTask(QString promptId);
    QCoro::Task<> deletePromptPermanentlyTask(QString promptId);
    QCoro::Task<> trashSelectedPromptsTask();
    QCoro::Task<> shareSelectedPromptsTask(QRectF anchor);
    QCoro::Task<> restoreSelectedTask();
    QCoro::Task<> deleteSelectedPermanentlyTask();
    // Asks, deletes the matching prompts for good with their orphaned trashed categories and
    // reports `count`; false when declined or the page went meanwhile.
    QCoro::Task<bool> purgePromptsConfirmed(PromptPredicate predicate, qint64 count, QString message);
    QCoro::Task<> emptyTrashTask();
    QCoro::Task<> trashSelectedCategoriesTask();
    QCoro::Task<> deleteCategoryFromRowTask(QString categoryId);
    QCoro::Task<> finishReorderTask();
    QCoro::Task<> syncNowFromHomeTask();
    QCoro::Task<> toggleAccountFromHomeTask();
    QCoro::Task<> setVisiblePromptsCollapsedTask(bool collapsed);
    QCoro::Task<> startNewPromptTask();
    QCoro::Task<std::optional<QString>> startNewCategoryTask(bool reveal, bool showHint);
    QCoro::Task<> revealNewPrompt(QString promptId);
    QCoro::Task<> revealNewCategory(QString categoryId);

    // State read by the properties and the tests.
    [[nodiscard]] HomeTab currentTab() const { return m_nav.tab; }
    [[nodiscard]] HomeTab previousTab() const { return m_nav.previousTab; }
    [[nodiscard]] HomeTabMode listMode() const { return m_nav.mode; }
    [[nodiscard]] int currentTabIndex() const { return int(m_nav.tab); }
    [[nodiscard]] int previousTabIndex() const { return int(m_nav.previousTab); }
    [[nodiscard]] int listModeIndex() const { return int(m_nav.mode); }
    [[nodiscard]] bool reordering() const { return isReorderMode(m_nav.mode); }
    [[nodiscard]] bool trashView() const { return m_nav.trashView; }
    [[nodiscard]] const std::optional<QString>& categoryFilterId() const { return m_nav.categoryFilterId; }
    [[nodiscard]] QString categoryFilterIdText() const { return m_nav.categoryFilterId.value_or(QString()); }
    [[nodiscard]] bool searchOpen() const { return m_nav.searchOpen; }
    [[nodiscard]] QString searchText() const { return m_nav.searchText; }
    // The list shows the search of searchText(), not one still running.
    [[nodiscard]] bool searchSettled() const { return !m_query.pending(); }
    // Lists of at least `count` prompts are searched on a worker thread.
    void setSearchWorkerFrom(qsizetype count) { m_query.setWorkerFrom(count); }
    [[nodiscard]] QStringList selectedItemIds() const { return m_selection.ids(); }
    [[nodiscard]] int selectedCount() const { return int(m_selection.size()); }
    [[nodiscard]] bool bottomBarShown() const { return m_bars.bottomShown(); }
    [[nodiscard]] bool topBarHidden() const { return m_bars.topHidden(); }
    [[nodiscard]] bool dropHover() const { return m_dropHover; }
    [[nodiscard]] QString highlightedPromptId() const { return m_highlightedPromptId.value_or(QString()); }
    [[nodiscard]] QString highlightedCategoryId() const {
        return m_highlightedCategoryId.value_or(QString());
    }
    [[nodiscard]] bool reorderCompact() const { return m_reorder.compact(); }
    [[nodiscard]] const std::optional<QList<ReorderGroup>>& pendingGroups() const {
        return m_reorder.groups();
    }
    [[nodiscard]] const QSet<QString>& collapsedGroupIds() const { return m_reorder.collapsedIds(); }
    [[nodiscard]] int reorderGeneration() const { return m_reorder.generation(); }

    [[nodiscard]] bool promptsLoaded() const;
    [[nodiscard]] bool categoriesLoaded() const;
    [[nodiscard]] QString loadError() const;
    [[nodiscard]] int filterPositionValue() const;
    [[nodiscard]] QString filterCategoryName() const;
    [[nodiscard]] QVariantList filterEntries() const { return m_filterEntries; }
    [[nodiscard]] int liveCount() const { return m_library.liveCount(); }
    [[nodiscard]] int trashCount() const { return m_library.trashCount(); }
    [[nodiscard]] int liveCategoryCount() const { return int(m_library.liveCategories().size()); }
    [[nodiscard]] bool listBeforeSearchEmpty() const { return m_query.beforeSearch().isEmpty(); }
    [[nodiscard]] bool allCollapsed() const { return m_allCollapsed; }
    [[nodiscard]] bool browsing() const;
    [[nodiscard]] bool bottomBarVisible() const;
    [[nodiscard]] bool stripVisible() const;
    [[nodiscard]] bool floatingTopBar() const;
    [[nodiscard]] bool closeMode() const;
    [[nodiscard]] bool pullToSyncEnabled() const;
    [[nodiscard]] bool syncing() const { return m_syncing; }
    [[nodiscard]] bool keepOnTop() const;
    [[nodiscard]] bool signedIn() const;
    [[nodiscard]] bool desktop() const;
    [[nodiscard]] QString emptyTextKey() const;
    [[nodiscard]] QString searchHint() const;
    [[nodiscard]] QStringList livePromptIds() const { return m_library.allPromptIds(); }
    // Copies, for flows and tests; the views read the models.
    [[nodiscard]] QList<PromptEntry> visibleList() const { return m_library.entries(m_query.visible()); }
    [[nodiscard]] QList<PromptEntry> listBeforeSearch() const {
        return m_library.entries(m_query.beforeSearch());
    }
    [[nodiscard]] QStringList selectableItemIds() const;

    void setNavigator(HomeNavigator* navigator) { m_navigator = navigator; }
    [[nodiscard]] QObject* navigatorObject() const { return m_navigatorObject; }
    void setNavigatorObject(QObject* navigator);

    [[nodiscard]] PromptListModel* promptModel() { return &m_promptModel; }
    [[nodiscard]] CategoryListModel* categoryModel() { return &m_categoryModel; }
    [[nodiscard]] ReorderGroupModel* reorderModel() { return &m_reorderModel; }

  Q_SIGNALS:
    void changed();
    // Of the values every card reads, apart: a keystroke or a scroll that changes other
    // values does not re-evaluate each card's bindings.
    void listModeChanged();
    void trashViewChanged();
    void searchTextChanged();
    void libraryChanged();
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
    // Keeps the window from hiding on focus loss while a file is dragged over it: the drag
    // source takes the focus, as an external opener's application does.
    QCoro::Task<> holdWindowWhileDragging();
    enum class Rebuild { State, Prompts, Categories, Filter };

    void connectHolders();
    // Recomputes the derived lists and applies them to the models. `inputs` says which
    // inputs changed, so a keystroke does not regroup 10,000 prompts.
    void rebuild(Rebuild inputs);
    void applyModels();
    [[nodiscard]] PromptCardMode cardMode() const;
    [[nodiscard]] QVariantList buildFilterEntries() const;
    [[nodiscard]] bool computeAllCollapsed() const;
    void checkVanishedFilter();
    // FINE records of tab, mode and search changes, for diagnostics ("-v").
    void logTransitions();
    void notify();
    // Emits changed(), and the signals of their own for the values that changed since.
    void publish();
    void afterFrame(std::function<void()> step);
    void scrollListToTopAfterFrame();
    void animateListToTop();
    void start(QCoro::Task<> task, std::function<void()> restore = {});
    [[nodiscard]] bool listsReady();
    [[nodiscard]] const PromptEntry* promptById(const QString& id) const;
    [[nodiscard]] const PromptCategory* categoryById(const QString& id) const;
    [[nodiscard]] std::optional<PromptEntry> findLivePrompt(const QString& id) const;
    [[nodiscard]] PromptCardRow cardRow(const PromptEntry& prompt, const PromptCardMode& mode) const;
    void leaveReorderState();
    [[nodiscard]] HomeNavigator& navigator() const;
    [[nodiscard]] HomeMessages::Action openTrashAction();
    // Built outside the coroutines that use them (GCC 12 and capturing lambdas).
    [[nodiscard]] HomeMessages::Action signInAction();
    [[nodiscard]] SignOutSteps signOutSteps();
    [[nodiscard]] std::function<const AccountTexts&()> accountTexts() const;
    [[nodiscard]] std::function<QCoro::Task<bool>()> environmentSync() const;
    [[nodiscard]] std::function<QCoro::Task<bool>()> shareAction(QString text, QRectF anchor);
    // Bringing a new item into view: wait until it is in its holder, give its card the
    // highlight, and ask the view to scroll to it.
    struct Reveal {
        std::function<bool()> arrived;
        HomeTab tab;
        QString id;
        std::optional<QString> HomeController::*highlighted;
        void (HomeController::*scroll)(int);
        std::function<int()> index;
    };
    QCoro::Task<> reveal(Reveal target);
    // Polls `getter` every 16 ms for at most 2 s while the page lives.
    QCoro::Task<bool> waitForValue(std::function<bool()> getter);
    [[nodiscard]] std::function<bool()> livePromptArrived(QString id) const;
    [[nodiscard]] std::function<bool()> liveCategoryArrived(QString id) const;

    LibraryContext& m_context;
    HomeNavigator* m_navigator = nullptr;
    QPointer<QObject> m_navigatorObject;
    Logger m_log{QStringLiteral("HomePage")};

    HomeNavigation m_nav;
    bool m_filterResetScheduled = false;
    // A restore of the selection is being written: another click would queue a second pass.
    bool m_restoring = false;
    HomeBars m_bars;
    bool m_dropHover = false;
    bool m_holdingForDrag = false;
    bool m_syncing = false;
    ItemSelection m_selection;
    ReorderSession m_reorder;
    LibraryActions m_actions;
    std::optional<QString> m_highlightedPromptId;
    std::optional<QString> m_highlightedCategoryId;
    HomeTabMode m_publishedMode = HomeTabMode::View;
    bool m_publishedTrashView = false;
    QString m_publishedSearchText;
    HomeTab m_loggedTab = HomeTab::Prompts;
    HomeTabMode m_loggedMode = HomeTabMode::View;
    bool m_loggedSearch = false;
    qsizetype m_loggedListed = -1;

    // Copies of the holders' last states (cheap: the lists are shared), so the derived
    // look-ups below stay valid between two publications.
    CategoriesState m_categories;
    PromptsState m_prompts;

    // Derived from the holders and the state. The lists are keys of m_library.
    PreparedPrompts m_library;
    PromptQuery m_query;
    bool m_allCollapsed = true;
    QVariantList m_filterEntries;
    // Changes of the library not yet handed to the prompt model.
    QList<int> m_changedKeys;
    bool m_categoriesChanged = false;

    PromptListModel m_promptModel;
    CategoryListModel m_categoryModel;
    ReorderGroupModel m_reorderModel;
};

} // namespace lw
