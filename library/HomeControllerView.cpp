// SPDX-License-Identifier: MIT
// The main page's derived lists and values: what the view shows of the holders and the page's state.
#include "library/HomeController.h"

#include "data/state/CategoriesProvider.h"
#include "data/state/PromptsProvider.h"
#include "library/LibraryContext.h"
#include "library/UiTask.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QTimer>

namespace lw {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Turns the navigation state, the library and a pending reorder into model rows, bar state and
// texts, and runs the page's waits. rebuild() is the path for the lists: filter, search, models,
// then bars and texts, while refreshParts() alone serves a change that leaves the lists as they
// are. The coroutines hold a QPointer to the controller and test it after each wait, since the
// page can go while they are suspended.
bool arrived(const HomeLibrary& library, HomeTab tab, const QString& id) {
    return tab == HomeTab::Prompts ? library.hasLivePrompt(id) : library.hasLiveCategory(id);
}

} // namespace

void HomeController::rebuild(Rebuild inputs) {
    // Without a context there is nothing to show.
    if (!m_context)
        return;
    // Other inputs reuse the last filtered list. Refiltering has to come before search(), which
    // looks for matches within that list.
    if (inputs == Rebuild::Filter)
        m_query.refilter(m_nav.filter(), m_library.prompts().collapsedIds);
    m_query.search(m_nav.searchText());
    // This only schedules a reset, so the current pass still finishes with the old filter.
    checkVanishedFilter();
    applyModels();
    logTransitions();
    refreshParts();
}

void HomeController::refreshParts() {
    if (!m_context)
        return;
    const HomeEnvironment& environment = m_context->environment;
    // The values are matched to the fields by position, and neighbouring flags would swap without
    // an error.
    m_bars.setContext(HomeBars::Context{browsing(), environment.hideBottomBarOnScroll(),
                                        environment.hideTopBarOnScroll() && !m_nav.searchOpen(),
                                        m_nav.plainList() && !m_dropHover, environment.keepOnTop(),
                                        environment.signedIn(), environment.isDesktop()});
    m_query.update(
        HomeQuery::Context{m_nav.filter(), m_library.promptsLoaded(), m_nav.searchOpen(), m_nav.searchText()},
        m_context->texts());
}

// Stricter than the plain list test given to the bars: both prompts and categories must have
// loaded.
bool HomeController::browsing() const {
    return m_nav.plainList() && !m_dropHover && m_library.loaded();
}

// Compares with the values of the last pass, so a change is logged once. The list is compared by
// size alone: swapping one prompt for another logs nothing.
void HomeController::logTransitions() {
    if (m_nav.tab() != m_loggedTab)
        m_log.fine(u"Tab: "_s + homeTabName(m_nav.tab()));
    if (m_nav.mode() != m_loggedMode)
        m_log.fine(u"List mode: "_s + homeTabModeName(m_nav.mode()));
    if (m_nav.searchOpen() != m_loggedSearch)
        m_log.fine(m_nav.searchOpen() ? u"Search opened"_s : u"Search closed"_s);
    if (m_query.visible().size() != m_loggedListed)
        m_log.fine(u"Listed prompts: "_s + QString::number(m_query.visible().size()));
    m_loggedTab = m_nav.tab();
    m_loggedMode = m_nav.mode();
    m_loggedSearch = m_nav.searchOpen();
    m_loggedListed = m_query.visible().size();
}

PromptCardMode HomeController::cardMode() const {
    return PromptCardMode{m_nav.mode(), m_reorder.compact(), m_selection.idSet(),
                          m_library.prompts().collapsedIds, m_nav.categoryFilterId()};
}

// Needs m_context, which rebuild() has tested before it calls applyModels().
PromptCardRow HomeController::cardRow(const PromptEntry& prompt, const PromptCardMode& mode) const {
    return PromptCardRow{prompt, promptCardLook(prompt, m_library.prepared().category(prompt.categoryId),
                                                mode, m_context->now())};
}

void HomeController::applyModels() {
    const PreparedPrompts& prepared = m_library.prepared();
    // The cards: a keyed diff of the visible keys (nothing to do when they are the
    // same), then the look of the rows the mode, selection or filter changed.
    m_promptModel.apply(m_query.visible(), std::exchange(m_changedKeys, {}));
    // One snapshot serves the prompt model and the reorder cards, so both are drawn from the same
    // state.
    const PromptCardMode mode = cardMode();
    m_promptModel.setMode(mode);
    if (std::exchange(m_categoriesChanged, false))
        m_promptModel.categoriesChanged();

    // The selection is shared by the tabs, so category rows are marked only while categories are
    // being selected.
    const bool selectingCategories =
        m_nav.mode() == HomeTabMode::Select && m_nav.tab() == HomeTab::Categories;
    QList<CategoryRow> rows;
    rows.reserve(prepared.liveCategories().size());
    for (const PromptCategory& c : prepared.liveCategories()) {
        rows.append(CategoryRow{c, prepared.liveCount(c.id), prepared.trashedCount(c.id),
                                selectingCategories && m_selection.contains(c.id)});
    }
    m_categoryModel.apply(std::move(rows));

    // Without a pending reorder this stays empty, and applying it empties the reorder model.
    QList<ReorderGroupRow> groups;
    if (const auto& pending = m_reorder.groups()) {
        for (const ReorderGroup& g : *pending) {
            ReorderGroupRow row;
            // The count is that of the pending group, not of the library, so it follows the
            // arrangement being edited.
            row.category = CategoryRow{g.category, qint64(g.prompts.size()), 0, false};
            for (const PromptEntry& p : g.prompts)
                row.prompts.append(cardRow(p, mode));
            row.expanded = !m_reorder.collapsedIds().contains(g.category.id);
            groups.append(std::move(row));
        }
    }
    m_reorder.model()->apply(groups);
}

// Drops a category filter whose category is no longer live. The flag keeps several rebuilds in one
// event loop turn from queuing the reset more than once.
void HomeController::checkVanishedFilter() {
    if (m_nav.trashView() || !m_nav.categoryFilterId() || m_filterResetScheduled)
        return;
    for (const PromptCategory& c : std::as_const(m_library.prepared().liveCategories())) {
        if (c.id == *m_nav.categoryFilterId())
            return;
    }
    m_filterResetScheduled = true;
    // Deferred so that the filter does not change under the rebuild in progress. The flag is
    // cleared before go(), so a check made from there can schedule again.
    afterFrame([this] {
        m_filterResetScheduled = false;
        HomeNavigation::State next = m_nav.state();
        next.categoryFilterId.reset();
        go(next, Rebuild::Filter);
    });
}

// Runs the step from the event loop. With this object as the timer's context, the step is dropped
// if the controller is destroyed first, so steps may capture `this`.
void HomeController::afterFrame(std::function<void()> step) {
    QTimer::singleShot(0, this, std::move(step));
}

void HomeController::scrollListToTopAfterFrame() {
    afterFrame([this] {
        Q_EMIT jumpToTopRequested();
        m_bars.showBottom();
    });
}

void HomeController::animateListToTop() {
    Q_EMIT animateToTopRequested();
}

// QCoro tasks start when they are called, so `task` has already run to its first suspension by the
// time it arrives here.
void HomeController::start(QCoro::Task<> task, std::function<void()> restore) {
    if (!m_context)
        return;
    runUiTask(QPointer<QObject>(this), m_log, m_context->messages, std::move(task), std::move(restore));
}

QList<PromptEntry> HomeController::visibleList() const {
    return m_library.prepared().entries(m_query.visible());
}

// Prompts come from the visible list, so the filter and the search limit what can be selected;
// categories are all the live ones.
QStringList HomeController::selectableItemIds() const {
    QStringList ids;
    if (m_nav.tab() == HomeTab::Categories) {
        for (const PromptCategory& c : std::as_const(m_library.prepared().liveCategories()))
            ids.append(c.id);
    } else {
        ids = m_library.prepared().ids(m_query.visible());
    }
    return ids;
}

// ---------------------------------------------------------------- new items brought into view

QCoro::Task<bool> HomeController::untilPublished(HomeTab tab, QString id) {
    // Gives true once the item is live in the page's library, at once if it is already there, and
    // false on timeout or when the page is gone.
    if (!m_context)
        co_return false;
    QPointer<HomeController> home(this);
    // The holders outlive the page, and the page takes each new library before the wait
    // hears of it (it connected first).
    CategoriesProvider* categories = &m_context->categories;
    PromptsProvider* prompts = &m_context->prompts;
    QElapsedTimer clock;
    clock.start();
    constexpr qint64 kLimitMs = 2000;
    while (home && !arrived(*home->library(), tab, id)) {
        // The limit covers the whole wait, not each signal: an unrelated change after 500 ms
        // leaves 1500 ms. A wait that times out comes back here and finds nothing left.
        const auto left = std::chrono::milliseconds(kLimitMs - clock.elapsed());
        if (left <= 0ms)
            co_return false;
        if (tab == HomeTab::Prompts)
            co_await qCoro(prompts, &PromptsProvider::stateChanged, left);
        else
            co_await qCoro(categories, &CategoriesProvider::stateChanged, left);
    }
    co_return bool(home);
}

QCoro::Task<> HomeController::reveal(HomeTab tab, QString id) {
    QPointer<HomeController> home(this);
    const bool prompt = tab == HomeTab::Prompts;
    // The result can be ignored: the page and the tab are tested next, and an item without a row
    // ends at the index test.
    co_await untilPublished(tab, id);
    if (!home || home->nav()->tab() != tab)
        co_return;
    // A live prompt has no row in the trash view, so the lookup is skipped there.
    const int index = prompt ? (home->nav()->trashView() ? -1 : home->promptModel()->indexOfPrompt(id))
                             : home->categoryModel()->indexOfCategory(id);
    if (index < 0)
        co_return;
    (prompt ? home->m_highlightedPromptId : home->m_highlightedCategoryId) = id;
    // The highlighted id is set before the signal, so a directly connected slot can already read
    // it.
    if (prompt)
        Q_EMIT home->scrollToPromptRequested(index);
    else
        Q_EMIT home->scrollToCategoryRequested(index);
    co_await QCoro::sleepFor(32ms);
    if (!home)
        co_return;
    std::optional<QString>& highlighted =
        prompt ? home->m_highlightedPromptId : home->m_highlightedCategoryId;
    // Another reveal may have taken over during the wait. If B replaced A, A's coroutine finds B
    // here and leaves it alone.
    if (highlighted == id) {
        highlighted.reset();
        home->m_bars.showBottom();
    }
}

// ---------------------------------------------------------------- file drops

void HomeController::setDropHover(bool hover) {
    if (hover == m_dropHover)
        return;
    m_dropHover = hover;
    // One hold runs at a time; a drag that returns while it runs is picked up by its loop.
    if (hover && !m_holdingForDrag && m_context) {
        // Set before the call, because the coroutine starts running at once and clears this flag
        // when it ends.
        m_holdingForDrag = true;
        start(holdWindowWhileDragging());
    }
    refreshParts();
    Q_EMIT dropHoverChanged();
    // m_dropHover is already false here, so the waiting hold wakes, sees that and finishes.
    if (!hover)
        Q_EMIT dropHoverEnded();
}

namespace {

// The pointer is taken by value so that the coroutine keeps its own copy. The result is true
// whether the hover ended or the page went.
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
        co_await m_context->environment.withAutoHideSuppressed(dropHoverHold(self));
    } while (self && self->m_dropHover);
    // Nothing suspends between the loop's last test and this reset, so a new drag cannot slip in
    // unheld.
    if (self)
        self->m_holdingForDrag = false;
}

} // namespace lw
