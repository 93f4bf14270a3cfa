// SPDX-License-Identifier: MIT
#include "library/HomeController.h"

#include "data/state/CategoriesProvider.h"
#include "data/state/PromptsProvider.h"
#include "i18n/catalogue/AppTranslations.h"
#include "i18n/sections/HomeTexts.h"
#include "library/CardText.h"
#include "library/CategoryAppearance.h"
#include "library/LibraryContext.h"
#include "library/ListKeyNavigation.h"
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
}

HomeController::~HomeController() = default;

void HomeController::connectHolders() {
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
            m_bottomBarShown = true;
        notify();
    });
}

// ---------------------------------------------------------------- derived values

void HomeController::rebuild(Rebuild inputs) {
    bool libraryMoved = false;
    if (inputs == Rebuild::Categories || inputs == Rebuild::Prompts) {
        const PreparedPrompts::Update update = m_library.update(m_categories.categories, m_prompts.prompts);
        m_changedKeys.append(update.changedKeys);
        m_categoriesChanged = m_categoriesChanged || update.categoriesChanged;
        libraryMoved = update.categoriesChanged || update.promptsChanged;
        if (libraryMoved)
            m_filterEntries = buildFilterEntries();
    }
    if (inputs != Rebuild::State) {
        m_query.refilter(m_nav.filter());
        m_allCollapsed = computeAllCollapsed();
    }
    m_query.search(m_nav.searchText);
    if (!m_context.environment.hideBottomBarOnScroll())
        m_bottomBarShown = true;
    checkVanishedFilter();
    applyModels();
    logTransitions();
    if (libraryMoved)
        Q_EMIT libraryChanged();
    publish();
}

bool HomeController::computeAllCollapsed() const {
    const QSet<QString>& collapsed = m_prompts.collapsedIds;
    if (collapsed.size() < m_query.beforeSearch().size())
        return false;
    for (const int key : m_query.beforeSearch()) {
        if (!collapsed.contains(m_library.entry(key).id))
            return false;
    }
    return true;
}

QVariantList HomeController::buildFilterEntries() const {
    QVariantList entries;
    entries.append(QVariantMap{{u"value"_s, 0}, {u"kind"_s, u"all"_s}, {u"count"_s, m_library.liveCount()}});
    const QList<PromptCategory>& live = m_library.liveCategories();
    for (qsizetype i = 0; i < live.size(); ++i) {
        const PromptCategory& c = live[i];
        entries.append(QVariantMap{{u"value"_s, int(i) + 1},
                                   {u"kind"_s, u"category"_s},
                                   {u"label"_s, cutForCard(c.name, kCategoryNameLimit)},
                                   {u"color"_s, colorFromRgb(c.color)},
                                   {u"glyph"_s, categoryIconGlyph(c.icon)},
                                   {u"count"_s, m_library.liveCount(c.id)}});
    }
    entries.append(
        QVariantMap{{u"value"_s, -1}, {u"kind"_s, u"trash"_s}, {u"count"_s, m_library.trashCount()}});
    return entries;
}

void HomeController::logTransitions() {
    if (m_nav.tab != m_loggedTab)
        m_log.fine(u"Tab: "_s + homeTabName(m_nav.tab));
    if (m_nav.mode != m_loggedMode)
        m_log.fine(u"List mode: "_s + homeTabModeName(m_nav.mode));
    if (m_nav.searchOpen != m_loggedSearch)
        m_log.fine(m_nav.searchOpen ? u"Search opened"_s : u"Search closed"_s);
    if (m_query.visible().size() != m_loggedListed)
        m_log.fine(u"Listed prompts: "_s + QString::number(m_query.visible().size()));
    m_loggedTab = m_nav.tab;
    m_loggedMode = m_nav.mode;
    m_loggedSearch = m_nav.searchOpen;
    m_loggedListed = m_query.visible().size();
}

PromptCardMode HomeController::cardMode() const {
    return PromptCardMode{m_nav.mode, m_reorder.compact(), m_selection.idSet(), m_prompts.collapsedIds,
                          m_nav.categoryFilterId};
}

PromptCardRow HomeController::cardRow(const PromptEntry& prompt, const PromptCardMode& mode) const {
    return PromptCardRow{
        prompt, promptCardLook(prompt, m_library.category(prompt.categoryId), mode, m_context.now())};
}

void HomeController::applyModels() {
    // The cards: a keyed diff of the visible keys (nothing to do when they are the
    // same), then the look of the rows the mode, selection or filter changed.
    m_promptModel.apply(m_query.visible(), std::exchange(m_changedKeys, {}));
    const PromptCardMode mode = cardMode();
    m_promptModel.setMode(mode);
    if (std::exchange(m_categoriesChanged, false))
        m_promptModel.categoriesChanged();

    const bool selectingCategories = m_nav.mode == HomeTabMode::Select && m_nav.tab == HomeTab::Categories;
    QList<CategoryRow> rows;
    rows.reserve(m_library.liveCategories().size());
    for (const PromptCategory& c : m_library.liveCategories()) {
        rows.append(CategoryRow{c, m_library.liveCount(c.id), m_library.trashedCount(c.id),
                                selectingCategories && m_selection.contains(c.id)});
    }
    m_categoryModel.apply(std::move(rows));

    QList<ReorderGroupRow> groups;
    if (const auto& pending = m_reorder.groups()) {
        for (const ReorderGroup& g : *pending) {
            ReorderGroupRow row;
            row.category = CategoryRow{g.category, qint64(g.prompts.size()), 0, false};
            for (const PromptEntry& p : g.prompts)
                row.prompts.append(cardRow(p, mode));
            row.expanded = !m_reorder.collapsedIds().contains(g.category.id);
            groups.append(std::move(row));
        }
    }
    m_reorderModel.apply(std::move(groups));
}

void HomeController::checkVanishedFilter() {
    if (m_nav.trashView || !m_nav.categoryFilterId || m_filterResetScheduled)
        return;
    for (const PromptCategory& c : std::as_const(m_library.liveCategories())) {
        if (c.id == *m_nav.categoryFilterId)
            return;
    }
    m_filterResetScheduled = true;
    afterFrame([this] {
        m_filterResetScheduled = false;
        m_nav.categoryFilterId.reset();
        rebuild(Rebuild::Filter);
    });
}

void HomeController::notify() {
    rebuild(Rebuild::State);
}

void HomeController::publish() {
    Q_EMIT changed();
    if (m_nav.mode != m_publishedMode) {
        m_publishedMode = m_nav.mode;
        Q_EMIT listModeChanged();
    }
    if (m_nav.trashView != m_publishedTrashView) {
        m_publishedTrashView = m_nav.trashView;
        Q_EMIT trashViewChanged();
    }
    if (m_nav.searchText != m_publishedSearchText) {
        m_publishedSearchText = m_nav.searchText;
        Q_EMIT searchTextChanged();
    }
}

void HomeController::afterFrame(std::function<void()> step) {
    QTimer::singleShot(0, this, std::move(step));
}

void HomeController::scrollListToTopAfterFrame() {
    afterFrame([this] {
        Q_EMIT jumpToTopRequested();
        showBottomBar();
    });
}

void HomeController::animateListToTop() {
    Q_EMIT animateToTopRequested();
}

void HomeController::start(QCoro::Task<> task, std::function<void()> restore) {
    runUiTask(QPointer<QObject>(this), m_log, m_context.messages, std::move(task), std::move(restore));
}

bool HomeController::promptsLoaded() const {
    return m_prompts.loaded;
}
bool HomeController::categoriesLoaded() const {
    return m_categories.loaded;
}

QString HomeController::loadError() const {
    return !m_prompts.error.isEmpty() ? m_prompts.error : m_categories.error;
}

int HomeController::filterPositionValue() const {
    return filterPosition(m_library.liveCategories(), m_nav.filter());
}

QString HomeController::filterCategoryName() const {
    const int position = filterPositionValue();
    return position >= 1 ? cutForCard(m_library.liveCategories()[position - 1].name, kNameInSentenceLimit)
                         : QString();
}

bool HomeController::browsing() const {
    return m_nav.plainList() && !m_dropHover && m_prompts.loaded && m_categories.loaded;
}

bool HomeController::bottomBarVisible() const {
    return browsing() && (!m_context.environment.hideBottomBarOnScroll() || m_bottomBarShown);
}

bool HomeController::stripVisible() const {
    return browsing() && m_context.environment.hideBottomBarOnScroll() && !m_bottomBarShown;
}

bool HomeController::floatingTopBar() const {
    return m_context.environment.hideTopBarOnScroll() && !m_nav.searchOpen;
}

bool HomeController::closeMode() const {
    return m_nav.closeMode();
}

bool HomeController::pullToSyncEnabled() const {
    return m_nav.plainList() && !m_dropHover;
}
bool HomeController::keepOnTop() const {
    return m_context.environment.keepOnTop();
}
bool HomeController::signedIn() const {
    return m_context.environment.signedIn();
}
bool HomeController::desktop() const {
    return m_context.environment.isDesktop();
}

QString HomeController::emptyTextKey() const {
    if (!m_query.visible().isEmpty() || !m_prompts.loaded)
        return {};
    if (m_nav.trashView)
        return u"libraryNoItems"_s;
    if (m_nav.searchOpen && filterPositionValue() >= 1)
        return u"libraryNoMatchingItemsIn"_s;
    if (m_nav.searchOpen)
        return u"libraryNoMatchingItems"_s;
    return u"libraryEmptyPrompts"_s;
}

QString HomeController::searchHint() const {
    const int position = filterPositionValue();
    const AppTranslations& texts = m_context.texts();
    if (position >= 1 && position <= m_library.liveCategories().size())
        return texts.home().searchInCategory(m_library.liveCategories()[position - 1].name);
    return texts.text(u"librarySearch"_s);
}

QStringList HomeController::selectableItemIds() const {
    QStringList ids;
    if (m_nav.tab == HomeTab::Categories) {
        for (const PromptCategory& c : std::as_const(m_library.liveCategories()))
            ids.append(c.id);
    } else {
        ids = m_library.ids(m_query.visible());
    }
    return ids;
}

const PromptEntry* HomeController::promptById(const QString& id) const {
    return m_library.find(id);
}

const PromptCategory* HomeController::categoryById(const QString& id) const {
    return m_library.category(id);
}

std::optional<PromptEntry> HomeController::findLivePrompt(const QString& id) const {
    const PromptEntry* p = promptById(id);
    if (p && isLive(*p))
        return *p;
    return std::nullopt;
}

QString HomeController::linkText(const QString& text, const QString& linkCss) {
    return linkRichText(text, linkCss);
}
bool HomeController::hasLink(const QString& text) {
    return hasLinkPart(text);
}
int HomeController::listKeyTarget(int key, int modifiers, int current, int count, int firstInView,
                                  int lastInView) {
    return lw::listKeyTarget(key, modifiers, current, count, firstInView, lastInView);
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
    if (m_bottomBarShown)
        return;
    m_bottomBarShown = true;
    publish();
}

void HomeController::onListScrolled(double offset, bool atStart, bool atEnd, int userDirection) {
    const bool shownBefore = m_bottomBarShown;
    const bool hiddenBefore = m_topBarHidden;
    if (m_context.environment.hideBottomBarOnScroll())
        m_bottomBarShown = atStart || atEnd || offset < m_lastScrollOffset;
    else
        m_bottomBarShown = true;
    m_lastScrollOffset = offset;
    if (floatingTopBar()) {
        if (atStart)
            m_topBarHidden = false;
        else if (userDirection > 0)
            m_topBarHidden = true;
        else if (userDirection < 0)
            m_topBarHidden = false;
    } else {
        m_topBarHidden = false;
    }
    if (shownBefore != m_bottomBarShown || hiddenBefore != m_topBarHidden)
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
