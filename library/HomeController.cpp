// SPDX-License-Identifier: MIT
#include "library/HomeController.h"

#include "data/state/CategoriesProvider.h"
#include "data/state/PromptsProvider.h"
#include "engine/ServiceRegistry.h"
#include "library/LibraryContext.h"
#include "library/OperationMemory.h"
#include "library/rules/ReorderGroups.h"

#include <QQmlEngine>

#include <stdexcept>

namespace lw {

// Drives the main page by keeping its navigation state, selection, reorder session and prepared
// library rows in step. An action copies the navigation state, edits the copy and hands it to
// go(), which applies it and asks for a rebuild; new holder data comes in through
// holdersPublished(). Actions that touch several parts open a Batch, so their rebuild wishes merge
// into one. The object can exist without a context: m_context and m_actions are filled by
// attach(), and navigator() needs setPageRequests() to have run first.
HomeController::HomeController(QObject* parent)
    : QObject(parent),
      // Rows exist only once there is a context (the holders' items).
      m_promptModel(m_library.prepared(), [this] { return m_context ? m_context->now() : nowUtc(); }) {}

HomeController::HomeController(LibraryContext& context, QObject* parent) : HomeController(parent) {
    attach(context);
}

// The QML engine calls this after creating the object and before setting its properties, so a
// context that is found is attached before bindings are evaluated. The constructor taking a
// context attaches by itself.
void HomeController::classBegin() {
    if (LibraryContext* context = ServiceRegistry::findFor<LibraryContext>(
            qmlEngine(this), u"The home page"_s, u"the library's context"_s))
        attach(*context);
}

void HomeController::attach(LibraryContext& context) {
    m_context = &context;
    m_actions = std::make_unique<HomeActions>(context, *this);
    connectParts();
    // The connections tell of later changes, so what the holders already contain is fed in once by
    // hand. Without this the page would stay empty until the next change.
    holdersPublished(m_context->categories.state(), m_context->prompts.state());
    // Loading a large library (reading its rows, the holders' lists, the page's) leaves
    // the allocator with what the loading freed.
    if (m_library.loaded())
        giveBackOperationMemory();
}

HomeController::~HomeController() = default;

void HomeController::connectParts() {
    // A search over a long list comes back from its worker after the keystroke.
    connect(&m_query, &HomeQuery::visibleChanged, this, [this] { rebuild(Rebuild::State); });
    // Each holder announces its own half, so the other half is taken as m_library last received
    // it.
    connect(&m_context->categories, &CategoriesProvider::stateChanged, this,
            [this](const CategoriesState& state) { holdersPublished(state, m_library.prompts()); });
    connect(&m_context->prompts, &PromptsProvider::stateChanged, this,
            [this](const PromptsState& state) { holdersPublished(m_library.categories(), state); });
    connect(&m_context->environment, &HomeEnvironment::changed, this, [this] { rebuild(Rebuild::State); });
    // The selection gets a callback rather than a list, so the selectable ids are worked out when
    // it asks and follow the current tab and filter.
    m_selection.setSelectable([this] { return selectableItemIds(); });
    // The parts' own changes from the view (a selection made from the menu, a group moved).
    connect(&m_selection, &ItemSelection::idsChanged, this, [this] { partChanged(Rebuild::State); });
    // Part signals go through partChanged() rather than rebuild(), so a part changed inside a
    // Batch doesn't rebuild the page halfway through an action.
    connect(&m_reorder, &ReorderSession::groupsChanged, this, [this] { partChanged(Rebuild::State); });
    connect(&m_reorder, &ReorderSession::compactChanged, this, [this] { partChanged(Rebuild::State); });
    connect(&m_reorder, &ReorderSession::draggingChanged, this,
            [this] { reorderDragging(m_reorder.dragging()); });
}

void HomeController::holdersPublished(const CategoriesState& categories, const PromptsState& prompts) {
    const PreparedPrompts::Update update = m_library.set(categories, prompts);
    // Keys are appended and the flag is OR-ed, so a second publication can't overwrite what an
    // earlier one reported.
    m_changedKeys.append(update.changedKeys);
    m_categoriesChanged = m_categoriesChanged || update.categoriesChanged;
    rebuild(Rebuild::Filter);
}

HomeController::Batch::Batch(HomeController& home) : m_home(home) {
    ++m_home.m_batchDepth;
}

HomeController::Batch::~Batch() {
    // Batches nest, and the one that brings the depth back to 0 does the rebuild. The wish is
    // taken out before rebuild() runs, so it can't be carried over into a later batch.
    if (--m_home.m_batchDepth == 0) {
        if (const std::optional<Rebuild> wanted = std::exchange(m_home.m_batchRebuild, std::nullopt))
            m_home.rebuild(*wanted);
    }
}

void HomeController::partChanged(Rebuild inputs) {
    if (m_batchDepth == 0) {
        rebuild(inputs);
        return;
    }
    // Filter outranks State: closeSearch() asking for State and then a Filter change end in one
    // Filter rebuild, and a later State can't weaken a recorded Filter.
    if (!m_batchRebuild || inputs == Rebuild::Filter)
        m_batchRebuild = inputs;
}

void HomeController::go(const HomeNavigation::State& next, Rebuild inputs) {
    // The state is applied at once even inside a Batch; the rebuild alone waits. Later steps of
    // the same action therefore read the new state from m_nav.
    m_nav.apply(next);
    partChanged(inputs);
}

// ---------------------------------------------------------------- tabs and Back

void HomeController::selectHomeTab(int index, bool resetPreviousToPrompts, bool clearPromptFilter) {
    // The index comes in as a plain int, so it is checked before the cast; 0 to 2 are accepted and
    // anything else is ignored.
    if (index < 0 || index > 2)
        return;
    const auto target = HomeTab(index);
    if (target == m_nav.tab())
        return;
    {
        Batch batch(*this);
        const HomeTab previous = resetPreviousToPrompts ? HomeTab::Prompts : m_nav.tab();
        if (target != HomeTab::Prompts)
            closeSearch();
        // Copied after closeSearch(), which changes the navigation state itself. A copy taken
        // earlier would bring the search back when go() applies it.
        HomeNavigation::State next = m_nav.state();
        next.previousTab = previous;
        next.tab = target;
        next.mode = HomeTabMode::View;
        bool filterChanged = false;
        if (clearPromptFilter) {
            // Recorded before the two fields are reset. If neither was set, the cheaper wish of a
            // State rebuild is enough.
            filterChanged = next.trashView || next.categoryFilterId;
            next.trashView = false;
            next.categoryFilterId.reset();
        }
        m_selection.clear();
        go(next, filterChanged ? Rebuild::Filter : Rebuild::State);
    }
    if (m_context)
        m_context->messages.hideToast();
    // The inner scope has closed the batch, so with no outer one open the rows of the new tab are
    // in place before the list scrolls.
    animateListToTop();
}

// True lets the page be popped. Otherwise the request is used up by leaving one layer, such as
// select mode or a filter, and the page stays.
bool HomeController::onPopRequest() {
    if (popAllowed())
        return true;
    leaveHomeMode();
    return false;
}

bool HomeController::leaveHomeMode() {
    using Step = HomeNavigation::LeaveStep;
    switch (m_nav.leaveStep()) {
    case Step::None:
        return false;
    case Step::ExitSelect:
        exitSelectMode();
        break;
    case Step::CancelReorder:
        cancelReorder();
        break;
    case Step::PreviousTab:
        // Passing true makes Prompts the tab behind the one returned to. After going from
        // Categories to Settings, Back gives Categories with Prompts behind it, so repeated Back
        // can't bounce between the two.
        selectHomeTab(int(m_nav.previousTab()), true);
        break;
    case Step::PromptsTab:
        selectHomeTab(int(HomeTab::Prompts));
        break;
    case Step::ClearFilter:
        clearPromptFilter();
        break;
    case Step::CloseSearch:
        closeSearch();
        break;
    }
    return true;
}

void HomeController::closeFromFab() {
    if (m_nav.tab() == HomeTab::Settings)
        selectHomeTab(int(m_nav.closeTarget()), true);
    else if (m_nav.tab() == HomeTab::Prompts && m_nav.trashView())
        clearPromptFilter();
}

// Returns true when the key was consumed, which includes a window-hiding key pressed while there
// is no context.
bool HomeController::handleKey(int key, const QString& text, int modifiers, bool isPress, bool isRepeat) {
    using Step = HomeNavigation::KeyStep;
    switch (m_nav.keyStep(key, text, modifiers, isPress, isRepeat)) {
    case Step::NotHandled:
        return false;
    case Step::Handled:
        break;
    case Step::CloseSearch:
        closeSearch();
        break;
    case Step::HideWindow:
        if (m_context)
            start(m_context->environment.hideWindow());
        break;
    case Step::OpenSearch:
        // The typed text is passed on, so the key that opens the search also becomes the start of
        // the query.
        openSearch(text);
        break;
    }
    return true;
}

bool HomeController::onItemKey(const QString& id, int key, int modifiers) {
    using Step = HomeNavigation::ItemKeyStep;
    const bool category = m_nav.tab() == HomeTab::Categories;
    switch (m_nav.itemKeyStep(id, key, modifiers)) {
    case Step::NotHandled:
        return false;
    case Step::Toggle:
        // Both calls depend on the mode: a category row toggles in select mode but opens its
        // prompts in view mode, while onPromptChecked() does nothing outside select mode.
        category ? onCategoryRowTap(id) : onPromptChecked(id);
        break;
    case Step::LongPress:
        category ? onCategoryLongPress(id) : onPromptLongPress(id);
        break;
    case Step::Tap:
        if (category)
            onCategoryRowTap(id);
        else if (m_actions)
            m_actions->onCardTap(id);
        break;
    }
    return true;
}

// ---------------------------------------------------------------- search

void HomeController::openSearch(const QString& initialText) {
    if (m_nav.tab() != HomeTab::Prompts || m_nav.mode() != HomeTabMode::View)
        return;
    HomeNavigation::State next = m_nav.state();
    next.searchOpen = true;
    // Opening without text keeps whatever search text the state already has.
    if (!initialText.isEmpty())
        next.searchText = initialText;
    go(next);
    Q_EMIT searchFocusRequested(true);
    animateListToTop();
}

void HomeController::closeSearch() {
    // Tests the text as well as the open flag, so leftover text is cleared too. With neither
    // present there is no rebuild and no focus signal, which lets other actions call this freely.
    if (!m_nav.searchOpen() && m_nav.searchText().isEmpty())
        return;
    HomeNavigation::State next = m_nav.state();
    next.searchOpen = false;
    next.searchText.clear();
    go(next);
    Q_EMIT searchFocusRequested(false);
}

void HomeController::setSearchText(const QString& text) {
    if (text == m_nav.searchText())
        return;
    HomeNavigation::State next = m_nav.state();
    next.searchText = text;
    go(next);
}

// ---------------------------------------------------------------- filter and trash view

void HomeController::applyPromptFilter(int value) {
    const QList<PromptCategory>& live = m_library.prepared().liveCategories();
    HomeNavigation::State next = m_nav.state();
    // -1 means the trash, 1 to the number of live categories picks one, and any other value clears
    // the filter. With three live categories, 2 selects live[1], while 0 and 4 show everything.
    next.trashView = value == -1;
    if (value >= 1 && value <= live.size())
        next.categoryFilterId = live[value - 1].id;
    else
        next.categoryFilterId.reset();
    next.previousTab = next.tab;
    go(next, Rebuild::Filter);
    scrollListToTopAfterFrame();
}

void HomeController::openTrashView() {
    Batch batch(*this);
    HomeNavigation::State next = m_nav.state();
    next.previousTab = HomeTab::Prompts;
    next.tab = HomeTab::Prompts;
    next.trashView = true;
    next.categoryFilterId.reset();
    next.mode = HomeTabMode::View;
    m_selection.clear();
    go(next, Rebuild::Filter);
    // The batch is still open here, so the rebuild comes when the method returns; the scroll waits
    // for a frame and so follows it.
    scrollListToTopAfterFrame();
}

void HomeController::clearPromptFilter() {
    HomeNavigation::State next = m_nav.state();
    next.trashView = false;
    next.categoryFilterId.reset();
    go(next, Rebuild::Filter);
    animateListToTop();
}

void HomeController::showCategoryPrompts(const QString& categoryId) {
    Q_EMIT jumpToTopRequested();
    Batch batch(*this);
    HomeNavigation::State next = m_nav.state();
    // Remembers where the user came from, so a tap on a category row records the Categories tab as
    // the previous one.
    next.previousTab = next.tab;
    next.tab = HomeTab::Prompts;
    next.categoryFilterId = categoryId;
    next.trashView = false;
    next.mode = HomeTabMode::View;
    m_selection.clear();
    go(next, Rebuild::Filter);
}

void HomeController::togglePromptCategoryFilter(const QString& categoryId) {
    // The state is copied inside the deferred call, so changes made before it runs aren't
    // overwritten by an older copy. The id is captured by value because the caller's string may be
    // gone by then.
    afterFrame([this, categoryId] {
        HomeNavigation::State next = m_nav.state();
        if (next.categoryFilterId == categoryId)
            next.categoryFilterId.reset();
        else
            next.categoryFilterId = categoryId;
        next.previousTab = HomeTab::Prompts;
        go(next, Rebuild::Filter);
        Q_EMIT jumpToTopRequested();
    });
}

// ---------------------------------------------------------------- select mode

void HomeController::enterSelectMode(const QString& id) {
    Batch batch(*this);
    closeSearch();
    HomeNavigation::State next = m_nav.state();
    next.mode = HomeTabMode::Select;
    // An empty id enters the mode with nothing selected, although removing the last selected item
    // later leaves it.
    m_selection.set(id.isEmpty() ? QStringList() : QStringList{id});
    go(next);
    scrollListToTopAfterFrame();
}

// In select mode a long press can add an item but not remove one, and in the reorder modes it does
// nothing.
void HomeController::onPromptLongPress(const QString& id) {
    if (m_nav.mode() == HomeTabMode::Select) {
        if (!m_selection.contains(id))
            selectItem(id);
    } else if (m_nav.mode() == HomeTabMode::View) {
        enterSelectMode(id);
    }
}

void HomeController::onCategoryLongPress(const QString& id) {
    onPromptLongPress(id);
}

void HomeController::onPromptChecked(const QString& id) {
    if (m_nav.mode() != HomeTabMode::Select)
        return;
    if (m_selection.contains(id))
        deselectItem(id);
    else
        selectItem(id);
}

void HomeController::onCategoryRowTap(const QString& id) {
    if (isReorderMode(m_nav.mode()))
        return;
    if (m_nav.mode() == HomeTabMode::Select)
        onPromptChecked(id);
    else
        showCategoryPrompts(id);
}

void HomeController::selectItem(const QString& id) {
    m_selection.add(id);
}

void HomeController::deselectItem(const QString& id) {
    Batch batch(*this);
    // Removing the last id also leaves select mode; the batch joins both changes into one rebuild.
    m_selection.remove(id);
    if (m_selection.isEmpty())
        exitSelectMode();
}

void HomeController::exitSelectMode() {
    Batch batch(*this);
    HomeNavigation::State next = m_nav.state();
    next.mode = HomeTabMode::View;
    m_selection.clear();
    go(next);
}

// ---------------------------------------------------------------- reorder mode

void HomeController::enterReorderMode() {
    if (m_nav.tab() == HomeTab::Prompts) {
        // A new order is not started from the trash or from search results. Text that yields an
        // empty query doesn't block it and is cleared by closeSearch().
        if (m_nav.trashView() || !searchQuery(m_nav.searchText()).isEmpty())
            return;
        closeSearch();
    }
    // On the Categories tab a category filter left on the prompts is disregarded, so all groups
    // take part.
    const bool all = !m_nav.categoryFilterId() || m_nav.tab() == HomeTab::Categories;
    QList<ReorderGroup> groups = buildReorderGroups(
        m_library.categories().categories, m_library.prompts().prompts, all, m_nav.categoryFilterId());
    // Checked before the mode changes, so the page can't enter reorder mode with nothing to move.
    if (groups.isEmpty())
        return;
    int generation = 0;
    {
        Batch batch(*this);
        HomeNavigation::State next = m_nav.state();
        next.mode = HomeTabMode::Reorder;
        m_selection.clear();
        generation = m_reorder.begin(std::move(groups), m_nav.tab() == HomeTab::Categories);
        go(next);
    }
    afterFrame([this, generation] {
        // The mode may have been left before the frame comes, so it is checked again. The
        // generation names the session this call was scheduled for, in case another has begun
        // since.
        if (isReorderMode(m_nav.mode()))
            m_reorder.compactAfterFrame(generation);
    });
    Q_EMIT jumpToTopRequested();
}

void HomeController::reorderDragging(bool dragging) {
    const HomeTabMode from = dragging ? HomeTabMode::Reorder : HomeTabMode::ReorderDrag;
    // A drag can start only from Reorder and end only from ReorderDrag. A signal arriving in
    // another mode, for instance after the page went back to View, is dropped.
    if (m_nav.mode() != from)
        return;
    HomeNavigation::State next = m_nav.state();
    next.mode = dragging ? HomeTabMode::ReorderDrag : HomeTabMode::Reorder;
    // The cards keep their look while a card is dragged: only the page's mode moves.
    m_nav.apply(next);
    refreshParts();
}

void HomeController::leaveReorderState() {
    Batch batch(*this);
    HomeNavigation::State next = m_nav.state();
    next.mode = HomeTabMode::View;
    // The mode is already View when end() runs, so a dragging signal raised while the session ends
    // can't put the page back into Reorder.
    go(next);
    m_reorder.end();
}

void HomeController::cancelReorder() {
    leaveReorderState();
    animateListToTop();
}

void HomeController::finishReorder() {
    start(finishReorderTask());
}

QCoro::Task<> HomeController::finishReorderTask() {
    if (!m_context)
        co_return;
    if (!m_reorder.active()) {
        cancelReorder();
        co_return;
    }
    // Both orders are read before cancelReorder(), which ends the session they come from. The page
    // leaves reorder mode without waiting for the writes.
    QStringList promptOrder = m_reorder.promptOrder(m_library.prompts().prompts);
    QStringList categoryOrder = m_reorder.categoryOrder();
    cancelReorder();
    // The context outlives the page, which may go while the first write runs.
    LibraryContext& context = *m_context;
    // Zero or one category has no order to store, so that write is skipped; the prompt order is
    // dispatched either way.
    if (categoryOrder.size() > 1) {
        ReorderCategoriesAction categories{std::move(categoryOrder)};
        co_await context.categories.dispatch(std::move(categories));
    }
    ReorderPromptsAction prompts{std::move(promptOrder)};
    // Runs after the category write has finished, and not at all if that write throws. It uses
    // locals only, since members may be gone after the await.
    co_await context.prompts.dispatch(std::move(prompts));
}

// ---------------------------------------------------------------- navigator

void HomeController::setPageRequests(PageRequests* requests) {
    // Setting the same object again emits nothing. Passing null is possible, and navigator() then
    // throws until another object is set.
    if (requests == m_pageRequests)
        return;
    m_pageRequests = requests;
    m_navigator = requests;
    Q_EMIT navigatorChanged();
}

HomeNavigator& HomeController::navigator() const {
    if (!m_navigator)
        throw std::logic_error("HomePage navigator not initialized");
    return *m_navigator;
}

} // namespace lw
