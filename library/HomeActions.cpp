// SPDX-License-Identifier: MIT
#include "library/HomeActions.h"

#include "data/state/CategoriesProvider.h"
#include "data/state/PromptsProvider.h"
#include "engine/Errors.h"
#include "i18n/catalogue/AppTranslations.h"
#include "i18n/sections/AccountTexts.h"
#include "i18n/sections/ConfirmTexts.h"
#include "library/HomeController.h"
#include "library/LibraryContext.h"
#include "library/LibraryOperations.h"
#include "library/UiTask.h"

#include <QCoro/QCoroTimer>

#include <stdexcept>

namespace lw {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Carries out what the user starts on the home page: card taps, trash, restore and purge, sync and
// sign-out, and new items. An entry point usually builds a task and gives it to start(), which
// hands it to the HomeController. The tasks read the page's library, query and selection and write
// through the context or m_writes. As the page can go away during an await, they check a QPointer
// before touching it again. A bulk write that went through ends select mode; one that yields false
// leaves the selection as it is.
QCoro::Task<bool> shareAndReport(HomeNavigator* navigator, QString text, QRectF anchor) {
    const ShareResult result = co_await navigator->shareText(std::move(text), anchor);
    co_return result == ShareResult::Success;
}

QString dataStillLoading(const LibraryContext& context) {
    return context.texts().text(u"commonDataStillLoading"_s);
}

} // namespace

// The page is the QObject parent, so this object does not outlive it, and the lambdas given to
// m_writes may hold plain references. The navigator is looked up when a write asks for it, not
// now.
HomeActions::HomeActions(LibraryContext& context, HomeController& home)
    : QObject(&home), m_context(context), m_home(home),
      m_writes(context, LibraryActions::Page{&home, [&home]() -> HomeNavigator& { return home.navigator(); },
                                             [this] { return openTrashAction(); }}) {}

void HomeActions::start(QCoro::Task<> task, std::function<void()> restore) {
    m_home.start(std::move(task), std::move(restore));
}

void HomeActions::setSyncing(bool syncing) {
    if (syncing == m_syncing)
        return;
    m_syncing = syncing;
    Q_EMIT syncingChanged();
}

HomeMessages::Action HomeActions::openTrashAction() {
    // A toast can outlast the page, so its button holds a guarded pointer and does nothing once
    // the page is gone.
    QPointer<HomeController> home(&m_home);
    return HomeMessages::Action{m_context.texts().text(u"commonOpen"_s), [home] {
                                    if (home)
                                        home->openTrashView();
                                }};
}

// The check that comes before steps which work out from the lists what to delete. It shows the
// message itself, so a caller just returns on false.
bool HomeActions::listsReady() {
    const HomeLibrary& library = *m_home.library();
    if (library.loaded() && library.loadError().isEmpty())
        return true;
    m_context.messages.showToast(dataStillLoading(m_context));
    return false;
}

// ---------------------------------------------------------------- cards

void HomeActions::onCardTap(const QString& promptId) {
    const HomeTabMode mode = m_home.nav()->mode();
    if (mode == HomeTabMode::Select) {
        m_home.onPromptChecked(promptId);
        return;
    }
    if (isReorderMode(mode))
        return;
    // In the remaining modes a tap toggles the card: an id that is not in collapsedIds is sent
    // with true and folds, one that is there is sent with false and unfolds.
    setPromptCollapsed(promptId, !m_home.library()->prompts().collapsedIds.contains(promptId));
}

void HomeActions::setPromptCollapsed(const QString& promptId, bool collapsed) {
    start(m_context.prompts.dispatch(SetPromptCollapsedAction{promptId, collapsed}));
}

void HomeActions::setVisiblePromptsCollapsed(bool collapsed) {
    start(setVisiblePromptsCollapsedTask(collapsed));
}

QCoro::Task<> HomeActions::setVisiblePromptsCollapsedTask(bool collapsed) {
    QPointer<HomeController> home(&m_home);
    // Takes the list before the search, so prompts that the search hides are folded or unfolded as
    // well. The ids are collected before the await and stay those of the moment of the click.
    SetPromptsCollapsedAction action{m_home.library()->prepared().ids(m_home.query()->beforeSearch()),
                                     collapsed};
    co_await m_context.prompts.dispatch(std::move(action));
    if (home)
        home->animateListToTop();
}

void HomeActions::runPrompt(const QString& promptId) {
    m_context.messages.hideToast();
    // The lambda captures nothing and gets its data as parameters, which live in the coroutine's
    // frame; captures would be gone with the temporary lambda after the first suspension.
    start([](HomeController* home, QString id, QStringList ids) -> QCoro::Task<> {
        co_await home->navigator().openSendPage(std::move(id), std::move(ids));
    }(&m_home, promptId, m_home.library()->livePromptIds()));
}

void HomeActions::editPrompt(const QString& promptId) {
    m_context.messages.hideToast();
    start([](HomeController* home, QString id) -> QCoro::Task<> {
        // Editing passes a prompt id and no initial category; startNewPromptTask() opens the same
        // editor without a prompt id.
        std::optional<QString> none;
        co_await home->navigator().openPromptEditor(std::optional<QString>(id), none);
    }(&m_home, promptId));
}

void HomeActions::trashOnePrompt(const QString& promptId) {
    start(trashOnePromptTask(promptId));
}

QCoro::Task<> HomeActions::trashOnePromptTask(QString promptId) {
    QPointer<HomeController> home(&m_home);
    // Named before the await: GCC 12 rejects a braced list in a co_await expression.
    QStringList ids{promptId};
    const bool trashed = co_await m_writes.trashPrompts(std::move(ids));
    // A trash that did not go through must leave the reorder list alone, as the prompt is still
    // there.
    if (!trashed || !home)
        co_return;
    if (home->nav()->reordering())
        home->reorder()->removePrompt(promptId);
}

void HomeActions::restorePrompt(const QString& promptId) {
    start(restorePromptTask(promptId));
}

QCoro::Task<> HomeActions::restorePromptTask(QString promptId) {
    // An id the library does not know ends the task quietly, before any write.
    if (!m_home.library()->prompt(promptId))
        co_return;
    QStringList ids{promptId};
    co_await m_writes.restorePrompts(std::move(ids));
}

void HomeActions::deletePromptPermanently(const QString& promptId) {
    start(deletePromptPermanentlyTask(promptId));
}

QCoro::Task<> HomeActions::deletePromptPermanentlyTask(QString promptId) {
    QString message = m_context.texts().text(u"commonCannotBeUndone"_s);
    co_await purgePromptsConfirmed(promptIdIs(promptId), 1, std::move(message));
}

// The predicate picks what is deleted, while count and message describe it. Nothing here compares
// them, so each caller has to keep them in step: one id goes with a count of 1, a selection with
// its size.
QCoro::Task<bool> HomeActions::purgePromptsConfirmed(PromptPredicate predicate, qint64 count,
                                                     QString message) {
    return m_writes.purgePromptsConfirmed(std::move(predicate), count, std::move(message));
}

void HomeActions::togglePinWindow() {
    start(m_context.environment.togglePinWindow());
}

void HomeActions::editCategory(const QString& categoryId) {
    start([](HomeController* home, QString id) -> QCoro::Task<> {
        co_await home->navigator().openCategoryDialog(std::optional<QString>(id), false);
    }(&m_home, categoryId));
}

void HomeActions::deleteCategoryFromRow(const QString& categoryId) {
    start(deleteCategoryFromRowTask(categoryId));
}

QCoro::Task<> HomeActions::deleteCategoryFromRowTask(QString categoryId) {
    if (!listsReady())
        co_return;
    const PromptCategory* category = m_home.library()->category(categoryId);
    // The row may be out of date by the time the click arrives, so an unknown or already deleted
    // category ends the task without a question.
    if (!category || !isLive(*category))
        co_return;
    co_await m_writes.deleteCategoryConfirmed(*category, m_home.library()->prepared().liveCount(categoryId));
}

void HomeActions::openSampleLibrary() {
    start([](HomeController* home) -> QCoro::Task<> {
        co_await home->navigator().openSampleLibrary();
    }(&m_home));
}

// ---------------------------------------------------------------- account and sync

void HomeActions::syncNowFromHome() {
    start(syncNowFromHomeTask());
}

QCoro::Task<> HomeActions::syncNowFromHomeTask() {
    // A second pull during a run started here does nothing, so this page has one such run at a
    // time.
    if (!m_home.bars()->pullToSync() || m_syncing)
        co_return;
    QPointer<HomeController> home(&m_home);
    LibraryContext& context = m_context;
    m_home.m_log.fine(context.environment.syncEnabled() ? u"Sync from the list"_s
                                                        : u"Sync from the list: sync is off"_s);
    if (!context.environment.syncEnabled()) {
        // Signed out (or sync not allowed): the message offers the account item's action.
        context.messages.showErrorToast(context.texts().account().syncStatus().off(), signInAction());
        co_return;
    }
    // Raised only after the check for sync being off, whose early return would leave it set.
    // syncNowAndReport() reports a run that throws instead of passing the error on, so the
    // lowering below is reached while the page lives.
    setSyncing(true);
    co_await syncNowAndReport(home.data(), environmentSync(), context.messages, accountTexts());
    // The page may have gone while the sync ran: nothing of it is touched before this.
    if (!home)
        co_return;
    setSyncing(false);
}

void HomeActions::toggleAccountFromHome() {
    start(toggleAccountFromHomeTask());
}

HomeMessages::Action HomeActions::signInAction() {
    // The pointer guards the page, not this object, so the button goes through home->actions()
    // instead of capturing `this`.
    QPointer<HomeController> home(&m_home);
    return HomeMessages::Action{m_context.texts().account().signIn(), [home] {
                                    if (home)
                                        home->actions()->toggleAccountFromHome();
                                }};
}

std::function<const AccountTexts&()> HomeActions::accountTexts() const {
    // Captures the context instead of `this`, so the function does not depend on the page. The
    // texts are fetched at each call, not when it is made.
    LibraryContext& context = m_context;
    return [&context]() -> const AccountTexts& { return context.texts().account(); };
}

std::function<QCoro::Task<bool>()> HomeActions::environmentSync() const {
    HomeEnvironment& environment = m_context.environment;
    return [&environment] { return environment.syncNow(); };
}

SignOutSteps HomeActions::signOutSteps() {
    HomeEnvironment& environment = m_context.environment;
    HomeController* home = &m_home;
    // The question is the one step that reaches the page, through its navigator; the others hold
    // only the environment or the context.
    return SignOutSteps{[&environment] { return environment.uploadBeforeSignOut(); },
                        [home](QString title, QString message) {
                            return home->navigator().confirm(std::move(title), std::move(message));
                        },
                        [&environment] { return environment.signOutNow(); }, accountTexts(),
                        [&environment] { return environment.accountText(); }};
}

QCoro::Task<> HomeActions::toggleAccountFromHomeTask() {
    QPointer<HomeController> home(&m_home);
    LibraryContext& context = m_context;
    // One command serves both states: signed out it opens the sign-in sheet and ends there, signed
    // in it goes on to the sign-out.
    if (!context.environment.signedIn()) {
        co_await context.environment.showAuthSheet();
        co_return;
    }
    co_await signOutAndReport(home.data(), signOutSteps(), context.messages);
}

// ---------------------------------------------------------------- bulk actions

void HomeActions::trashSelectedPrompts() {
    start(trashSelectedPromptsTask());
}

QCoro::Task<> HomeActions::trashSelectedPromptsTask() {
    QPointer<HomeController> home(&m_home);
    const bool trashed = co_await m_writes.trashPrompts(m_home.selection()->ids());
    if (trashed && home)
        home->exitSelectMode();
}

std::function<QCoro::Task<bool>()> HomeActions::shareAction(QString text, QRectF anchor) {
    HomeNavigator* nav = &m_home.navigator();
    // The lambda is no coroutine itself. It passes a copy of the text into shareAndReport(), whose
    // frame keeps it for as long as the share runs, whatever happens to the lambda.
    return [nav, text = std::move(text), anchor] { return shareAndReport(nav, text, anchor); };
}

void HomeActions::shareSelectedPrompts(const QRectF& anchor) {
    start(shareSelectedPromptsTask(anchor));
}

QCoro::Task<> HomeActions::shareSelectedPromptsTask(QRectF anchor) {
    QPointer<HomeController> home(&m_home);
    const PreparedPrompts& prepared = m_home.library()->prepared();
    // The selected prompts of the list before the search, in the order of selection.
    const QList<int>& beforeSearch = m_home.query()->beforeSearch();
    // A set makes the test for each selected id a lookup instead of a walk through the list. With
    // 7, 3 and 9 selected and 3 filtered out of the list, the texts of 7 and 9 are shared, in that
    // order.
    const QSet<int> listed(beforeSearch.begin(), beforeSearch.end());
    QStringList texts;
    for (const QString& id : std::as_const(m_home.selection()->ids())) {
        const int key = prepared.keyOf(id);
        // A negative key stands for an id without a prepared entry; it has to be ruled out before
        // entry() is asked for it.
        if (key >= 0 && listed.contains(key))
            texts.append(prepared.entry(key).prompt);
    }
    // With none of the selected prompts in the list there is nothing to share, so select mode ends
    // without opening the share.
    if (texts.isEmpty()) {
        m_home.exitSelectMode();
        co_return;
    }
    // Both outcomes are kept in locals and handled after the try, so that one check of the page
    // covers success and failure.
    bool shared = false;
    QString failure;
    try {
        // An empty line separates the prompts: "A" and "B" are shared as A, a blank line, B.
        auto action = shareAction(texts.join(u"\n\n"_s), anchor);
        shared = co_await m_context.environment.withAutoHideSuppressed(std::move(action));
    } catch (const std::exception& e) {
        failure = errorText(e);
        // An empty `failure` means below that nothing was thrown, so an exception without a text
        // needs a stand-by message to count as one.
        if (failure.isEmpty())
            failure = u"Share failed"_s;
    }
    if (!home)
        co_return;
    if (!failure.isEmpty()) {
        home->exitSelectMode();
        m_context.messages.showErrorToast(failure);
        co_return;
    }
    // A share that neither threw nor succeeded keeps the selection, so the user can try again.
    if (shared)
        home->exitSelectMode();
}

void HomeActions::restoreSelected() {
    if (m_restoring)
        return;
    // Raised before the task is made: a QCoro task starts running as soon as it is called and may
    // finish, clearing the flag, before start() receives it. Raised later, the flag could stay set
    // and block each further click.
    m_restoring = true;
    QPointer<HomeController> home(&m_home);
    start(restoreSelectedTask(), [home] {
        if (home)
            home->actions()->m_restoring = false;
    });
}

QCoro::Task<> HomeActions::restoreSelectedTask() {
    QPointer<HomeController> home(&m_home);
    // Done or failed (the failure's restore step clears it too), the next click counts.
    struct Done {
        QPointer<HomeController> page;
        // A destructor does this because it runs at the normal end as well as when an exception
        // leaves the coroutine. The page is checked since it may have gone during the write, and
        // the flag with it.
        ~Done() {
            if (page)
                page->actions()->m_restoring = false;
        }
    } done{home};
    const bool restored = co_await m_writes.restorePrompts(m_home.selection()->ids());
    if (restored && home)
        home->exitSelectMode();
}

void HomeActions::deleteSelectedPermanently() {
    start(deleteSelectedPermanentlyTask());
}

QCoro::Task<> HomeActions::deleteSelectedPermanentlyTask() {
    QPointer<HomeController> home(&m_home);
    const qint64 count = m_home.selection()->size();
    // Copied together with the count before the question, so what is purged is what the user was
    // asked about, even if the selection changes meanwhile.
    const QStringList ids = m_home.selection()->ids();
    QString message = m_context.texts().confirm().itemCount(count);
    const bool purged = co_await purgePromptsConfirmed(promptIdIn(ids), count, std::move(message));
    if (purged && home)
        home->exitSelectMode();
}

void HomeActions::emptyTrash() {
    start(emptyTrashTask());
}

QCoro::Task<> HomeActions::emptyTrashTask() {
    // The trash list of a list still loading (or of a failed read) is not the trash.
    if (!listsReady())
        co_return;
    const PreparedPrompts& prepared = m_home.library()->prepared();
    // Makes the whole trash the selection and leaves the rest to the delete of selected prompts:
    // with 3 prompts in the trash, the question is asked for 3.
    m_home.selection()->set(prepared.ids(prepared.trash()));
    co_await deleteSelectedPermanentlyTask();
}

void HomeActions::trashSelectedCategories() {
    start(trashSelectedCategoriesTask());
}

QCoro::Task<> HomeActions::trashSelectedCategoriesTask() {
    QPointer<HomeController> home(&m_home);
    // Which prompts are live is read from the prompt list: refuse while it is not there.
    if (!listsReady())
        co_return;
    QList<PromptCategory> chosen;
    // Walks the live categories rather than the selected ids, so a category deleted since it was
    // selected drops out.
    for (const PromptCategory& c : m_home.library()->prepared().liveCategories()) {
        if (m_home.selection()->contains(c.id))
            chosen.append(c);
    }
    if (chosen.isEmpty()) {
        m_home.exitSelectMode();
        co_return;
    }
    // Added up before `chosen` is moved into the call: two categories with 3 and 4 live prompts
    // give 7.
    qint64 live = 0;
    for (const PromptCategory& c : chosen)
        live += m_home.library()->prepared().liveCount(c.id);
    const bool deleted = co_await m_writes.deleteCategoriesConfirmed(std::move(chosen), live);
    if (deleted && home)
        home->exitSelectMode();
}

// ---------------------------------------------------------------- new items

void HomeActions::startNewPrompt() {
    start(startNewPromptTask());
}

QCoro::Task<> HomeActions::startNewPromptTask() {
    QPointer<HomeController> home(&m_home);
    // Without a live category the category dialog comes first, with its hint and without revealing
    // the result, because the prompt editor follows directly.
    if (m_home.library()->liveCategoryCount() == 0) {
        const std::optional<QString> created = co_await startNewCategoryTask(false, true);
        if (!home)
            co_return;
        // The count is read again because a category may exist by now although the dialog yielded
        // no id; the task gives up only when there is still none.
        if (!created && m_home.library()->liveCategoryCount() == 0)
            co_return;
    }
    // The live ids before the editor opens, for the case that it yields no id: the first live
    // prompt missing from this set is then taken as the new one. With a and b before and a, b and
    // c after, c is revealed.
    QSet<QString> before;
    for (const PromptEntry& p : std::as_const(m_home.library()->prompts().prompts)) {
        if (isLive(p))
            before.insert(p.id);
    }
    m_context.messages.hideToast();
    std::optional<QString> none;
    std::optional<QString> initialCategory = m_home.nav()->categoryFilterId();
    std::optional<QString> saved = co_await m_home.navigator().openPromptEditor(none, initialCategory);
    if (!home)
        co_return;
    if (!saved) {
        for (const PromptEntry& p : std::as_const(m_home.library()->prompts().prompts)) {
            if (isLive(p) && !before.contains(p.id)) {
                saved = p.id;
                break;
            }
        }
    }
    if (saved)
        co_await revealNewPrompt(*saved);
}

void HomeActions::startNewCategory() {
    // start() takes a task without a result, so this wrapper awaits the new category's task and
    // drops its id.
    start([](HomeActions* self) -> QCoro::Task<> { co_await self->startNewCategoryTask(true, false); }(this));
}

QCoro::Task<std::optional<QString>> HomeActions::startNewCategoryTask(bool reveal, bool showHint) {
    QPointer<HomeController> home(&m_home);
    // Serves the same fallback as in startNewPromptTask(): if the dialog yields no id, a live
    // category that was not there before counts as the created one.
    QSet<QString> before;
    for (const PromptCategory& c : m_home.library()->prepared().liveCategories())
        before.insert(c.id);
    std::optional<QString> none;
    std::optional<QString> id = co_await m_home.navigator().openCategoryDialog(none, showHint);
    // The library belongs to the page and cannot be compared any more, so the dialog's own answer
    // is returned as it is.
    if (!home)
        co_return id;
    if (!id) {
        for (const PromptCategory& c : m_home.library()->prepared().liveCategories()) {
            if (!before.contains(c.id)) {
                id = c.id;
                break;
            }
        }
    }
    if (reveal && id)
        co_await revealNewCategory(*id);
    co_return id;
}

QCoro::Task<> HomeActions::revealNewPrompt(QString promptId) {
    // No coroutine itself: it returns the controller's task, which the caller awaits.
    return m_home.reveal(HomeTab::Prompts, std::move(promptId));
}

QCoro::Task<> HomeActions::revealNewCategory(QString categoryId) {
    return m_home.reveal(HomeTab::Categories, std::move(categoryId));
}

} // namespace lw
