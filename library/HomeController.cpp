// SPDX-License-Identifier: MIT
#include "library/HomeController.h"

#include "library/OperationMemory.h"

#include "data/state/CategoriesProvider.h"
#include "data/state/PromptsProvider.h"
#include "i18n/catalogue/AppTranslations.h"
#include "i18n/sections/HomeTexts.h"
#include "library/CardText.h"
#include "library/CategoryAppearance.h"
#include "library/LibraryContext.h"
#include "library/ListKeyNavigation.h"
#include "library/OperationMemory.h"
#include "library/TextHighlight.h"
#include "library/TrashRules.h"
#include "library/UiTask.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QTimer>

#include <stdexcept>

namespace lw {

using namespace Qt::Literals::StringLiterals;

HomeController::HomeController(QObject* parent) : HomeController(LibraryContext::require(), parent) {}

HomeController::HomeController(LibraryContext& context, QObject* parent)
    : QObject(parent), m_context(context),
      m_actions(context, LibraryActions::Page{this, [this]() -> HomeNavigator& { return navigator(); },
                                              [this] { return openTrashAction(); }}),
      m_query(m_library), m_promptModel(m_library, [&context] { return context.now(); }) {
    connectHolders();
    m_categories = m_context.categories.state();
    m_prompts = m_context.prompts.state();
    rebuild(Rebuild::Categories);
    // Loading a large library (reading its rows, the holders' lists, the page's) leaves
    // the allocator with what the loading freed.
    if (m_categories.loaded && m_prompts.loaded)
        giveBackOperationMemory();
}

HomeController::~HomeController() = default;

void HomeController::connectHolders() {
    // A search over a long list comes back from its worker after the keystroke.
    connect(&m_query, &PromptQuery::visibleChanged, this, [this] { rebuild(Rebuild::State); });
    connect(&m_context.categories, &CategoriesProvider::stateChanged, this,
            [this](const CategoriesState& state) {
                m_categories = state;
                rebuild(Rebuild::Categories);
            });
    connect(&m_context.prompts, &PromptsProvider::stateChanged, this, [this](const PromptsState& state) {
        m_prompts = state;
        rebuild(Rebuild::Prompts);
    });
    connect(&m_context.environment, &HomeEnvironment::changed, this, [this] {
        if (!m_context.environment.hideBottomBarOnScroll())
            m_bars.showBottom();
        notify();
    });
}

// ---------------------------------------------------------------- tabs and Back

void HomeController::selectHomeTab(int index, bool resetPreviousToPrompts, bool clearPromptFilter) {
    if (index < 0 || index > 2)
        return;
    const auto target = HomeTab(index);
    if (target == m_nav.tab)
        return;
    m_nav.previousTab = resetPreviousToPrompts ? HomeTab::Prompts : m_nav.tab;
    if (target != HomeTab::Prompts)
        closeSearch();
    m_nav.tab = target;
    m_nav.mode = HomeTabMode::View;
    m_selection.clear();
    bool filterChanged = false;
    if (clearPromptFilter) {
        filterChanged = m_nav.trashView || m_nav.categoryFilterId;
        m_nav.trashView = false;
        m_nav.categoryFilterId.reset();
    }
    rebuild(filterChanged ? Rebuild::Filter : Rebuild::State);
    m_context.messages.hideToast();
    animateListToTop();
}

bool HomeController::popAllowed() const {
    return m_nav.popAllowed();
}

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
        selectHomeTab(int(m_nav.previousTab), true);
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
    if (m_nav.tab == HomeTab::Settings)
        selectHomeTab(int(m_nav.closeTarget()), true);
    else if (m_nav.tab == HomeTab::Prompts && m_nav.trashView)
        clearPromptFilter();
}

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
        start(m_context.environment.hideWindow());
        break;
    case Step::OpenSearch:
        openSearch(text);
        break;
    }
    return true;
}

bool HomeController::onItemKey(const QString& id, int key, int modifiers) {
    using Step = HomeNavigation::ItemKeyStep;
    const bool category = m_nav.tab == HomeTab::Categories;
    switch (m_nav.itemKeyStep(id, key, modifiers)) {
    case Step::NotHandled:
        return false;
    case Step::Toggle:
        category ? onCategoryRowTap(id) : onPromptChecked(id);
        break;
    case Step::LongPress:
        category ? onCategoryLongPress(id) : onPromptLongPress(id);
        break;
    case Step::Tap:
        category ? onCategoryRowTap(id) : onCardTap(id);
        break;
    }
    return true;
}

// ---------------------------------------------------------------- search

void HomeController::openSearch(const QString& initialText) {
    if (m_nav.tab != HomeTab::Prompts || m_nav.mode != HomeTabMode::View)
        return;
    m_nav.searchOpen = true;
    if (!initialText.isEmpty())
        m_nav.searchText = initialText;
    rebuild(Rebuild::State);
    Q_EMIT searchFocusRequested(true);
    animateListToTop();
}

void HomeController::closeSearch() {
    if (!m_nav.searchOpen && m_nav.searchText.isEmpty())
        return;
    m_nav.searchOpen = false;
    m_nav.searchText.clear();
    rebuild(Rebuild::State);
    Q_EMIT searchFocusRequested(false);
}

void HomeController::setSearchText(const QString& text) {
    if (text == m_nav.searchText)
        return;
    m_nav.searchText = text;
    rebuild(Rebuild::State);
}

// ---------------------------------------------------------------- filter and trash view

void HomeController::applyPromptFilter(int value) {
    if (value == -1) {
        m_nav.trashView = true;
        m_nav.categoryFilterId.reset();
    } else if (value >= 1 && value <= m_library.liveCategories().size()) {
        m_nav.trashView = false;
        m_nav.categoryFilterId = m_library.liveCategories()[value - 1].id;
    } else {
        m_nav.trashView = false;
        m_nav.categoryFilterId.reset();
    }
    m_nav.previousTab = m_nav.tab;
    rebuild(Rebuild::Filter);
    scrollListToTopAfterFrame();
}

void HomeController::openTrashView() {
    m_nav.previousTab = HomeTab::Prompts;
    m_nav.tab = HomeTab::Prompts;
    m_nav.trashView = true;
    m_nav.categoryFilterId.reset();
    m_nav.mode = HomeTabMode::View;
    m_selection.clear();
    rebuild(Rebuild::Filter);
    scrollListToTopAfterFrame();
}

void HomeController::clearPromptFilter() {
    m_nav.trashView = false;
    m_nav.categoryFilterId.reset();
    rebuild(Rebuild::Filter);
    animateListToTop();
}

void HomeController::showCategoryPrompts(const QString& categoryId) {
    Q_EMIT jumpToTopRequested();
    m_nav.previousTab = m_nav.tab;
    m_nav.tab = HomeTab::Prompts;
    m_nav.categoryFilterId = categoryId;
    m_nav.trashView = false;
    m_nav.mode = HomeTabMode::View;
    m_selection.clear();
    rebuild(Rebuild::Filter);
}

void HomeController::togglePromptCategoryFilter(const QString& categoryId) {
    afterFrame([this, categoryId] {
        if (m_nav.categoryFilterId == categoryId)
            m_nav.categoryFilterId.reset();
        else
            m_nav.categoryFilterId = categoryId;
        m_nav.previousTab = HomeTab::Prompts;
        rebuild(Rebuild::Filter);
        Q_EMIT jumpToTopRequested();
    });
}

// ---------------------------------------------------------------- select mode

void HomeController::enterSelectMode(const QString& id) {
    closeSearch();
    m_nav.mode = HomeTabMode::Select;
    m_selection.set(id.isEmpty() ? QStringList() : QStringList{id});
    rebuild(Rebuild::State);
    scrollListToTopAfterFrame();
}

void HomeController::onPromptLongPress(const QString& id) {
    if (m_nav.mode == HomeTabMode::Select) {
        if (!m_selection.contains(id))
            selectItem(id);
    } else if (m_nav.mode == HomeTabMode::View) {
        enterSelectMode(id);
    }
}

void HomeController::onCategoryLongPress(const QString& id) {
    onPromptLongPress(id);
}

void HomeController::onPromptChecked(const QString& id) {
    if (m_nav.mode != HomeTabMode::Select)
        return;
    if (m_selection.contains(id))
        deselectItem(id);
    else
        selectItem(id);
}

void HomeController::onCategoryRowTap(const QString& id) {
    if (isReorderMode(m_nav.mode))
        return;
    if (m_nav.mode == HomeTabMode::Select)
        onPromptChecked(id);
    else
        showCategoryPrompts(id);
}

void HomeController::selectItem(const QString& id) {
    if (m_selection.add(id))
        rebuild(Rebuild::State);
}

void HomeController::deselectItem(const QString& id) {
    m_selection.remove(id);
    if (m_selection.isEmpty())
        exitSelectMode();
    else
        rebuild(Rebuild::State);
}

void HomeController::selectAllItems() {
    m_selection.set(selectableItemIds());
    rebuild(Rebuild::State);
}

void HomeController::invertSelection() {
    m_selection.set(m_selection.inverted(selectableItemIds()));
    rebuild(Rebuild::State);
}

void HomeController::exitSelectMode() {
    m_nav.mode = HomeTabMode::View;
    m_selection.clear();
    rebuild(Rebuild::State);
}

// ---------------------------------------------------------------- bars

void HomeController::showBottomBar() {
    if (m_bars.showBottom())
        publish();
}

void HomeController::onListScrolled(double offset, bool atStart, bool atEnd, int userDirection) {
    if (m_bars.scrolled(offset, atStart, atEnd, userDirection, m_context.environment.hideBottomBarOnScroll(),
                        floatingTopBar()))
        publish();
}

void HomeController::setDropHover(bool hover) {
    if (hover == m_dropHover)
        return;
    m_dropHover = hover;
    if (hover && !m_holdingForDrag) {
        m_holdingForDrag = true;
        start(holdWindowWhileDragging());
    }
    publish();
    if (!hover)
        Q_EMIT dropHoverEnded();
}

namespace {

QCoro::Task<bool> untilDropHoverEnds(QPointer<HomeController> home) {
    // Checked each second as well: a page that goes while a file hovers sends no signal.
    while (home && home->dropHover())
        co_await qCoro(home.data(), &HomeController::dropHoverEnded, std::chrono::seconds(1));
    co_return true;
}

// Built outside the coroutine: GCC 12 mishandles capturing lambdas created inside one.
std::function<QCoro::Task<bool>()> dropHoverHold(QPointer<HomeController> home) {
    return [home] { return untilDropHoverEnds(home); };
}

} // namespace

QCoro::Task<> HomeController::holdWindowWhileDragging() {
    QPointer<HomeController> self(this);
    m_log.fine(u"Drag over the window: auto-hide suppressed"_s);
    // A drag that comes back during the grace after the last one is held again.
    do {
        co_await m_context.environment.withAutoHideSuppressed(dropHoverHold(self));
    } while (self && self->m_dropHover);
    if (self)
        self->m_holdingForDrag = false;
}

} // namespace lw
