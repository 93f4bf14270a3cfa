// SPDX-License-Identifier: MIT
// The main page's actions that write through the holders or open other pages.
#include "library/HomeController.h"

#include "data/state/CategoriesProvider.h"
#include "data/state/PromptListOrdering.h"
#include "data/state/PromptsProvider.h"
#include "data/state/RestoredCountMessage.h"
#include "i18n/catalogue/AppTranslations.h"
#include "i18n/sections/AccountTexts.h"
#include "i18n/sections/ConfirmTexts.h"
#include "library/AccountActions.h"
#include "library/LibraryContext.h"
#include "library/LibraryOperations.h"
#include "library/TrashRules.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QTimer>

#include <stdexcept>

namespace lw {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Carries out what the page writes or opens. A slot such as trashOnePrompt hands a coroutine to
// start(), and the coroutine dispatches to a holder, asks m_actions or awaits the navigator. The
// page can be destroyed during an await, so tasks that touch it afterwards test a QPointer first.
// Trashing, restoring or purging the selected prompts leaves select mode only when the action
// reports true, so otherwise the selection stays. Reordering works on a session that
// enterReorderMode fills, the move methods change, and finishReorderTask reads out before ending
// it and dispatching the new orders.
QCoro::Task<bool> shareAndReport(HomeNavigator* navigator, QString text, QRectF anchor) {
    const ShareResult result = co_await navigator->shareText(std::move(text), anchor);
    co_return result == ShareResult::Success;
}

QString dataStillLoading(const LibraryContext& context) {
    return context.texts().text(u"commonDataStillLoading"_s);
}

} // namespace

void HomeController::setNavigatorObject(QObject* navigator) {
    if (navigator == m_navigatorObject)
        return;
    m_navigatorObject = navigator;
    // An object that is not a HomeNavigator leaves m_navigator null although m_navigatorObject
    // keeps it; navigator() then throws, just as it does before one is set.
    m_navigator = dynamic_cast<HomeNavigator*>(navigator);
    Q_EMIT navigatorChanged();
}

HomeNavigator& HomeController::navigator() const {
    if (!m_navigator)
        throw std::logic_error("HomePage navigator not initialized");
    return *m_navigator;
}

HomeMessages::Action HomeController::openTrashAction() {
    // The toast holding this action can outlive the page, so the callback tests a guarded pointer
    // and does nothing once the page has gone.
    QPointer<HomeController> self(this);
    return HomeMessages::Action{m_context.texts().text(u"commonOpen"_s), [self] {
                                    if (self)
                                        self->openTrashView();
                                }};
}

bool HomeController::listsReady() {
    // A failed read counts as not ready even when both loaded flags are set. Callers that count or
    // delete by the lists stop on false; the toast has already told the user why.
    if (m_prompts.loaded && m_categories.loaded && loadError().isEmpty())
        return true;
    m_context.messages.showToast(dataStillLoading(m_context));
    return false;
}

// ---------------------------------------------------------------- cards

void HomeController::onCardTap(const QString& promptId) {
    if (m_nav.mode == HomeTabMode::Select) {
        onPromptChecked(promptId);
        return;
    }
    // Taps are ignored while reordering, so a drag that ends as a tap cannot fold a card. In the
    // other modes left here the tap flips the stored state: an id found in collapsedIds is
    // dispatched with false and opens.
    if (isReorderMode(m_nav.mode))
        return;
    setPromptCollapsed(promptId, !m_prompts.collapsedIds.contains(promptId));
}

void HomeController::setPromptCollapsed(const QString& promptId, bool collapsed) {
    start(m_context.prompts.dispatch(SetPromptCollapsedAction{promptId, collapsed}));
}

void HomeController::setVisiblePromptsCollapsed(bool collapsed) {
    start(setVisiblePromptsCollapsedTask(collapsed));
}

QCoro::Task<> HomeController::setVisiblePromptsCollapsedTask(bool collapsed) {
    QPointer<HomeController> self(this);
    // The ids come from the list before the search, so prompts that the search text hides are
    // folded or opened too. They are collected before the await, and later filter changes do not
    // alter what is written.
    SetPromptsCollapsedAction action{m_library.ids(m_query.beforeSearch()), collapsed};
    co_await m_context.prompts.dispatch(std::move(action));
    if (self)
        animateListToTop();
}

void HomeController::runPrompt(const QString& promptId) {
    m_context.messages.hideToast();
    // The lambda captures nothing and takes its values as parameters on purpose: parameters are
    // kept in the coroutine's frame, while captures would die with the temporary lambda at the end
    // of this statement, before the coroutine resumes.
    start([](HomeController* self, QString id, QStringList ids) -> QCoro::Task<> {
        co_await self->navigator().openSendPage(std::move(id), std::move(ids));
    }(this, promptId, livePromptIds()));
}

void HomeController::editPrompt(const QString& promptId) {
    m_context.messages.hideToast();
    start([](HomeController* self, QString id) -> QCoro::Task<> {
        // Editing passes an id and no initial category; startNewPromptTask calls the same editor
        // the other way round, with no id and the filter's category if there is one.
        std::optional<QString> none;
        co_await self->navigator().openPromptEditor(std::optional<QString>(id), none);
    }(this, promptId));
}

void HomeController::trashOnePrompt(const QString& promptId) {
    start(trashOnePromptTask(promptId));
}

QCoro::Task<> HomeController::trashOnePromptTask(QString promptId) {
    QPointer<HomeController> self(this);
    // Named before the await: GCC 12 rejects a braced list in a co_await expression.
    QStringList ids{promptId};
    const bool trashed = co_await m_actions.trashPrompts(std::move(ids));
    if (!trashed || !self)
        co_return;
    // The session works on groups built when reorder mode began, so a prompt trashed from there
    // must be taken out of them as well, or they would go on listing it. Mode and session are
    // tested after the await because reordering may have ended meanwhile.
    if (isReorderMode(m_nav.mode) && m_reorder.active()) {
        m_reorder.removePrompt(promptId);
        rebuild(Rebuild::State);
    }
}

void HomeController::restorePrompt(const QString& promptId) {
    start(restorePromptTask(promptId));
}

QCoro::Task<> HomeController::restorePromptTask(QString promptId) {
    // An id the library no longer knows ends the task quietly, before anything is dispatched.
    if (!promptById(promptId))
        co_return;
    QStringList ids{promptId};
    co_await m_actions.restorePrompts(std::move(ids));
}

void HomeController::deletePromptPermanently(const QString& promptId) {
    start(deletePromptPermanentlyTask(promptId));
}

QCoro::Task<> HomeController::deletePromptPermanentlyTask(QString promptId) {
    QString message = m_context.texts().text(u"commonCannotBeUndone"_s);
    co_await purgePromptsConfirmed(promptIdIs(promptId), 1, std::move(message));
}

QCoro::Task<bool> HomeController::purgePromptsConfirmed(PromptPredicate predicate, qint64 count,
                                                        QString message) {
    // Not a coroutine itself: it moves the arguments on and returns the task of m_actions, which
    // the caller awaits directly.
    return m_actions.purgePromptsConfirmed(std::move(predicate), count, std::move(message));
}

void HomeController::togglePinWindow() {
    start(m_context.environment.togglePinWindow());
}

// ---------------------------------------------------------------- account and sync

void HomeController::syncNowFromHome() {
    start(syncNowFromHomeTask());
}

QCoro::Task<> HomeController::syncNowFromHomeTask() {
    // m_syncing doubles as the guard against a second run: it is set before the await below, so
    // another pull during a sync returns here.
    if (!pullToSyncEnabled() || m_syncing)
        co_return;
    QPointer<HomeController> self(this);
    LibraryContext& context = m_context;
    m_log.fine(context.environment.syncEnabled() ? u"Sync from the list"_s
                                                 : u"Sync from the list: sync is off"_s);
    if (!context.environment.syncEnabled()) {
        // Signed out (or sync not allowed): the message offers the account item's action.
        context.messages.showErrorToast(context.texts().account().syncStatus().off(), signInAction());
        co_return;
    }
    m_syncing = true;
    publish();
    co_await syncNowAndReport(self.data(), environmentSync(), context.messages, accountTexts());
    // The page may have gone while the sync ran: nothing of it is touched before this.
    if (!self)
        co_return;
    m_syncing = false;
    publish();
}

void HomeController::toggleAccountFromHome() {
    start(toggleAccountFromHomeTask());
}

HomeMessages::Action HomeController::signInAction() {
    QPointer<HomeController> page(this);
    return HomeMessages::Action{m_context.texts().account().signIn(), [page] {
                                    if (page)
                                        page->toggleAccountFromHome();
                                }};
}

std::function<const AccountTexts&()> HomeController::accountTexts() const {
    LibraryContext& context = m_context;
    // A function instead of a reference to the texts: each call asks the context again, so a
    // message built after a long await uses the texts current then. It captures the context and
    // not the page, so it stays callable after the page has gone, as long as the context lives.
    return [&context]() -> const AccountTexts& { return context.texts().account(); };
}

std::function<QCoro::Task<bool>()> HomeController::environmentSync() const {
    HomeEnvironment& environment = m_context.environment;
    return [&environment] { return environment.syncNow(); };
}

SignOutSteps HomeController::signOutSteps() {
    HomeEnvironment& environment = m_context.environment;
    // The steps are bound by position, so their order must match the fields of SignOutSteps.
    // Upload, sign-out and account text use the environment directly; the confirmation goes
    // through the page, which has the navigator.
    return SignOutSteps{[&environment] { return environment.uploadBeforeSignOut(); },
                        [this](QString title, QString message) {
                            return navigator().confirm(std::move(title), std::move(message));
                        },
                        [&environment] { return environment.signOutNow(); }, accountTexts(),
                        [&environment] { return environment.accountText(); }};
}

QCoro::Task<> HomeController::toggleAccountFromHomeTask() {
    QPointer<HomeController> self(this);
    LibraryContext& context = m_context;
    // The state is read when the task runs, not when the button was drawn. Signed out, the task
    // ends with the auth sheet; signed in, it goes on to the sign-out steps.
    if (!context.environment.signedIn()) {
        co_await context.environment.showAuthSheet();
        co_return;
    }
    co_await signOutAndReport(self.data(), signOutSteps(), context.messages);
}

void HomeController::openSampleLibrary() {
    start(
        [](HomeController* self) -> QCoro::Task<> { co_await self->navigator().openSampleLibrary(); }(this));
}

// ---------------------------------------------------------------- bulk actions

void HomeController::trashSelectedPrompts() {
    start(trashSelectedPromptsTask());
}

QCoro::Task<> HomeController::trashSelectedPromptsTask() {
    QPointer<HomeController> self(this);
    const bool trashed = co_await m_actions.trashPrompts(m_selection.ids());
    if (trashed && self)
        exitSelectMode();
}

std::function<QCoro::Task<bool>()> HomeController::shareAction(QString text, QRectF anchor) {
    // The navigator is looked up here, not when the action runs, so a page without one throws
    // inside the caller's try block and the user gets an error toast. The returned action then
    // holds only the navigator, the text and the anchor, and does not need the page.
    HomeNavigator* nav = &navigator();
    return [nav, text = std::move(text), anchor] { return shareAndReport(nav, text, anchor); };
}

void HomeController::shareSelectedPrompts(const QRectF& anchor) {
    start(shareSelectedPromptsTask(anchor));
}

QCoro::Task<> HomeController::shareSelectedPromptsTask(QRectF anchor) {
    QPointer<HomeController> self(this);
    // The selected prompts of the list before the search, in the order of selection.
    const QSet<int> listed(m_query.beforeSearch().begin(), m_query.beforeSearch().end());
    QStringList texts;
    // Ids without a key (negative) or outside the list are skipped. With a, b, c selected, keys 4,
    // -1, 9 and a list holding 4 and 9, the shared text is a's prompt, a blank line, then c's
    // prompt.
    for (const QString& id : std::as_const(m_selection.ids())) {
        const int key = m_library.keyOf(id);
        if (key >= 0 && listed.contains(key))
            texts.append(m_library.entry(key).prompt);
    }
    if (texts.isEmpty()) {
        exitSelectMode();
        co_return;
    }
    bool shared = false;
    QString failure;
    // The handler only stores the message, so success and failure both pass the test of self below
    // before the page is touched.
    try {
        auto action = shareAction(texts.join(u"\n\n"_s), anchor);
        shared = co_await m_context.environment.withAutoHideSuppressed(std::move(action));
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
        // An empty failure means success further down, so an exception without a text needs a
        // fallback or it would pass unnoticed.
        if (failure.isEmpty())
            failure = u"Share failed"_s;
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        exitSelectMode();
        m_context.messages.showErrorToast(failure);
        co_return;
    }
    // A share that ended without success and without an exception keeps the selection, so the user
    // can try again.
    if (shared)
        exitSelectMode();
}

void HomeController::restoreSelected() {
    if (m_restoring)
        return;
    // Set before the task is created: a QCoro task runs at once up to its first suspension, and if
    // it finished there, setting the flag afterwards would leave it on and block every later
    // restore.
    m_restoring = true;
    start(restoreSelectedTask(), [this] { m_restoring = false; });
}

QCoro::Task<> HomeController::restoreSelectedTask() {
    QPointer<HomeController> self(this);
    // Done or failed (the failure's restore step clears it too), the next click counts.
    struct Done {
        QPointer<HomeController> page;
        // Runs however the coroutine ends, by co_return or by an exception; the page may be gone
        // by then.
        ~Done() {
            if (page)
                page->m_restoring = false;
        }
    } done{self};
    const bool restored = co_await m_actions.restorePrompts(m_selection.ids());
    if (restored && self)
        exitSelectMode();
}

void HomeController::deleteSelectedPermanently() {
    start(deleteSelectedPermanentlyTask());
}

QCoro::Task<> HomeController::deleteSelectedPermanentlyTask() {
    QPointer<HomeController> self(this);
    // Count and ids are taken together before the await, so the number in the question and the
    // prompts purged describe the same set even if the selection changes while the dialog is open.
    const qint64 count = m_selection.size();
    const QStringList ids = m_selection.ids();
    QString message = m_context.texts().confirm().itemCount(count);
    const bool purged = co_await purgePromptsConfirmed(promptIdIn(ids), count, std::move(message));
    if (purged && self)
        exitSelectMode();
}

void HomeController::emptyTrash() {
    start(emptyTrashTask());
}

QCoro::Task<> HomeController::emptyTrashTask() {
    // The trash list of a list still loading (or of a failed read) is not the trash.
    if (!listsReady())
        co_return;
    // Emptying the trash is a permanent delete of a selection that holds all of it. The selection
    // must be filled first, because the task below takes its count and ids from it: with three
    // prompts in the trash the question names three items.
    m_selection.set(m_library.ids(m_library.trash()));
    rebuild(Rebuild::State);
    co_await deleteSelectedPermanentlyTask();
}

void HomeController::trashSelectedCategories() {
    start(trashSelectedCategoriesTask());
}

QCoro::Task<> HomeController::trashSelectedCategoriesTask() {
    QPointer<HomeController> self(this);
    // Which prompts are live is read from the prompt list: refuse while it is not there.
    if (!listsReady())
        co_return;
    QList<PromptCategory> chosen;
    // Going through the live categories puts the chosen ones in library order and drops selected
    // ids that are no longer live. If none remain, select mode ends without a question.
    for (const PromptCategory& c : m_library.liveCategories()) {
        if (m_selection.contains(c.id))
            chosen.append(c);
    }
    if (chosen.isEmpty()) {
        exitSelectMode();
        co_return;
    }
    QSet<QString> ids;
    for (const PromptCategory& c : chosen)
        ids.insert(c.id);
    // Counts only the live prompts the deletion affects. Category A with two live and one trashed
    // prompt and B with three live ones give 5.
    qint64 live = 0;
    for (const PromptEntry& p : std::as_const(m_prompts.prompts)) {
        if (isLive(p) && ids.contains(p.categoryId))
            ++live;
    }
    const bool deleted = co_await m_actions.deleteCategoriesConfirmed(std::move(chosen), live);
    if (deleted && self)
        exitSelectMode();
}

void HomeController::editCategory(const QString& categoryId) {
    start([](HomeController* self, QString id) -> QCoro::Task<> {
        co_await self->navigator().openCategoryDialog(std::optional<QString>(id), false);
    }(this, categoryId));
}

void HomeController::deleteCategoryFromRow(const QString& categoryId) {
    start(deleteCategoryFromRowTask(categoryId));
}

QCoro::Task<> HomeController::deleteCategoryFromRowTask(QString categoryId) {
    QPointer<HomeController> self(this);
    if (!listsReady())
        co_return;
    const PromptCategory* category = categoryById(categoryId);
    // The lookup can also return a category that is already in the trash, so being found is not
    // enough.
    if (!category || !isLive(*category))
        co_return;
    co_await m_actions.deleteCategoryConfirmed(*category, m_library.liveCount(categoryId));
}

// ---------------------------------------------------------------- reorder mode

void HomeController::enterReorderMode() {
    if (m_nav.tab == HomeTab::Prompts) {
        // On the prompts tab, reordering is refused in the trash view and while a search has a
        // query. A search that is open but yields an empty query is simply closed.
        if (m_nav.trashView || !searchQuery(m_nav.searchText).isEmpty())
            return;
        closeSearch();
    }
    // The category filter narrows the groups only on the prompts tab. With filter c1 set, all is
    // false there, but true on the categories tab, where each category has to be movable.
    const bool all = !m_nav.categoryFilterId || m_nav.tab == HomeTab::Categories;
    QList<ReorderGroup> groups =
        buildReorderGroups(m_categories.categories, m_prompts.prompts, all, m_nav.categoryFilterId);
    // Returning before the mode changes keeps the page as it is when there is nothing to order.
    if (groups.isEmpty())
        return;
    m_nav.mode = HomeTabMode::Reorder;
    m_selection.clear();
    // The generation names this session for the step after the next frame. If the user leaves and
    // re-enters reorder mode within that frame, the mode test alone would pass for the old step,
    // and the number lets the session tell the two apart.
    const int generation = m_reorder.begin(std::move(groups), m_nav.tab == HomeTab::Categories);
    rebuild(Rebuild::State);
    afterFrame([this, generation] {
        if (isReorderMode(m_nav.mode) && m_reorder.compactAfterFrame(generation))
            rebuild(Rebuild::State);
    });
    Q_EMIT jumpToTopRequested();
}

void HomeController::moveReorderGroup(int from, int to) {
    if (m_reorder.moveGroup(from, to))
        rebuild(Rebuild::State);
}

void HomeController::movePromptInGroup(const QString& categoryId, int from, int to) {
    if (m_reorder.movePrompt(categoryId, from, to))
        rebuild(Rebuild::State);
}

void HomeController::toggleReorderGroup(const QString& categoryId) {
    m_reorder.toggleGroup(categoryId);
    rebuild(Rebuild::State);
}

void HomeController::reorderDragStarted() {
    if (m_nav.mode != HomeTabMode::Reorder)
        return;
    m_nav.mode = HomeTabMode::ReorderDrag;
    // Only the mode changed, not the order of the list, so publishing is enough and no rebuild is
    // needed.
    publish();
}

void HomeController::reorderDragEnded() {
    // A drag end can arrive after reordering was cancelled. The mode is View by then, and ignoring
    // the event keeps the page from slipping back into Reorder without a session.
    if (m_nav.mode != HomeTabMode::ReorderDrag)
        return;
    m_nav.mode = HomeTabMode::Reorder;
    publish();
}

void HomeController::leaveReorderState() {
    m_nav.mode = HomeTabMode::View;
    // Mode and session both end before the rebuild, so it sees the page fully out of reorder mode.
    m_reorder.end();
    rebuild(Rebuild::State);
}

void HomeController::cancelReorder() {
    leaveReorderState();
    animateListToTop();
}

void HomeController::finishReorder() {
    start(finishReorderTask());
}

QCoro::Task<> HomeController::finishReorderTask() {
    if (!m_reorder.active()) {
        cancelReorder();
        co_return;
    }
    // Both orders must be read before cancelReorder, which ends the session they come from.
    // Despite its name, that call discards nothing here: it returns the page to its normal view
    // while the orders are written.
    QStringList promptOrder = m_reorder.promptOrder(m_prompts.prompts);
    QStringList categoryOrder = m_reorder.categoryOrder();
    cancelReorder();
    // A single category has no order to store. Reordering inside one filtered category therefore
    // writes only the prompts; otherwise the prompts follow once the categories' dispatch has
    // finished.
    if (categoryOrder.size() > 1) {
        ReorderCategoriesAction categories{std::move(categoryOrder)};
        co_await m_context.categories.dispatch(std::move(categories));
    }
    ReorderPromptsAction prompts{std::move(promptOrder)};
    co_await m_context.prompts.dispatch(std::move(prompts));
}

} // namespace lw
