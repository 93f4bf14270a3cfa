// SPDX-License-Identifier: MIT
#include "library/LibraryActions.h"

#include "data/Filter.h"
#include "data/state/PromptListOrdering.h"
#include "data/state/PromptsProvider.h"
#include "data/state/RestoredCountMessage.h"
#include "i18n/catalogue/AppTranslations.h"
#include "library/LibraryContext.h"
#include "library/LibraryOperations.h"
#include "library/OperationMemory.h"
#include "library/ProgressNotice.h"
#include "library/WorkerThread.h"
#include "library/rules/PromptListRules.h"
#include "library/rules/TrashRules.h"

#include <QCoro/QCoroSignal>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

namespace lw {

using namespace Qt::Literals::StringLiterals;

PromptPredicate promptIdIs(QString id) {
    return [id = std::move(id)](const PromptEntry& p) { return p.id == id; };
}

PromptPredicate promptIdIn(const QStringList& ids) {
    QSet<QString> set(ids.begin(), ids.end());
    return [set = std::move(set)](const PromptEntry& p) { return isSelectedItem(p, set); };
}

namespace {

// The prompts a bulk action touches, matched on a worker thread: a set of 200,000 ids,
// a look-up of every prompt in it and the lists of what matched hold the window for a
// tenth of a second each.
struct Chosen {
    // The matching prompts' ids in the holder's order (and, when asked for, as
    // jsonArrayText()), their distinct category ids, and the ids asked for as a set.
    QStringList ids;
    QString idsJson;
    QStringList categoryIds;
    QSet<QString> asked;
};

// Built outside the coroutines: GCC 12 mishandles capturing lambdas created inside one.
std::function<Chosen()> chooser(QList<PromptEntry> prompts, QStringList ids, bool withJson) {
    return [prompts = std::move(prompts), ids = std::move(ids), withJson] {
        Chosen chosen;
        chosen.asked = QSet<QString>(ids.begin(), ids.end());
        QSet<QString> categories;
        for (const PromptEntry& p : prompts) {
            if (!isSelectedItem(p, chosen.asked))
                continue;
            chosen.ids.append(p.id);
            if (!p.categoryId.isEmpty() && !categories.contains(p.categoryId)) {
                categories.insert(p.categoryId);
                chosen.categoryIds.append(p.categoryId);
            }
        }
        if (withJson && !chosen.ids.isEmpty())
            chosen.idsJson = jsonArrayText(chosen.ids);
        return chosen;
    };
}

// Whether every prompt of `ids` the holder still has is trashed (`trashed`) or live.
bool allPublished(const PromptsState& state, const QSet<QString>& ids, bool trashed) {
    return std::none_of(state.prompts.cbegin(), state.prompts.cend(), [&](const PromptEntry& p) {
        return p.whenDeleted.has_value() != trashed && ids.contains(p.id);
    });
}

// After the write has committed the holder reads the rows back and the lists take them
// up, which for tens of thousands is most of the work: the bulk actions end, and tell so,
// once the holder shows the change: every prompt of `ids` trashed (`trashed`) or live, or
// (a restore keeps a trashed copy whose original is restored) any list published since
// `before`; should none come, after a while.
QCoro::Task<> untilPublished(PromptsProvider& prompts, QList<PromptEntry> before, QSet<QString> ids,
                             bool trashed) {
    QElapsedTimer clock;
    clock.start();
    constexpr std::chrono::milliseconds limit(5000);
    while (prompts.state().prompts.isSharedWith(before) && !allPublished(prompts.state(), ids, trashed)) {
        const auto left = limit - std::chrono::milliseconds(clock.elapsed());
        if (left <= std::chrono::milliseconds(0))
            co_return;
        // A change between the check and the subscription is caught by the loop's check.
        co_await qCoro(&prompts, &PromptsProvider::stateChanged, left);
    }
}

// The lists an action held are let go of on a worker thread: the holder's list from
// before the write is, by then, the last reference to 200,000 records, and freeing them
// takes the window a tenth of a second. Waiting for it also gives the action's end (its
// message, the mode left) a turn of its own, apart from the lists' update.
std::function<bool()> releaser(QList<PromptEntry> prompts, QSet<QString> ids) {
    return [prompts = std::move(prompts), ids = std::move(ids)]() mutable {
        prompts = {};
        ids = {};
        return true;
    };
}

// Built outside the coroutines: GCC 12 mishandles capturing lambdas created inside one.
std::function<double()> progressOf(std::shared_ptr<const SteppedProgress> progress) {
    return [progress = std::move(progress)] { return progress->fraction(); };
}

} // namespace

LibraryActions::LibraryActions(LibraryContext& context, Page page)
    : m_context(context), m_page(std::move(page)) {}

// Every coroutine below keeps what it needs in its frame: the actions are a member of the
// page and go with it, so after an await only the frame's copies are read until the owner
// has been seen alive.

QCoro::Task<bool> LibraryActions::trashPrompts(QStringList ids) {
    const QPointer<QObject> owner = m_page.owner;
    LibraryContext& context = m_context;
    const qint64 count = ids.size();
    // Tens of thousands take seconds: a bar tells that the work goes on.
    auto progress = std::make_shared<SteppedProgress>();
    progress->enter(0, 0.1);
    std::optional<ProgressNotice> notice;
    notice.emplace(context, context.texts().text(u"trashMovingToTrash"_s), progressOf(progress));
    QList<PromptEntry> before = context.prompts.state().prompts;
    Chosen chosen = co_await onWorkerThread<Chosen>(chooser(before, std::move(ids), true));
    progress->enter(0.1, 0.6);
    TrashPromptIdsAction action{std::move(chosen.ids), {}, context.now(), std::move(chosen.idsJson)};
    co_await context.prompts.dispatch(std::move(action));
    progress->enter(0.6, 0.98);
    co_await untilPublished(context.prompts, before, chosen.asked, true);
    co_await onWorkerThread<bool>(releaser(std::move(before), std::move(chosen.asked)));
    notice.reset();
    giveBackOperationMemory();
    if (!owner)
        co_return false;
    context.messages.showToast(movedToTrashMessage(count, context.texts()), m_page.openTrash());
    co_return true;
}

QCoro::Task<bool> LibraryActions::restorePrompts(QStringList ids) {
    const QPointer<QObject> owner = m_page.owner;
    LibraryContext& context = m_context;
    const qint64 count = ids.size();
    auto progress = std::make_shared<SteppedProgress>();
    progress->enter(0, 0.1);
    std::optional<ProgressNotice> notice;
    notice.emplace(context, context.texts().text(u"trashRestoring"_s), progressOf(progress));
    Chosen chosen =
        co_await onWorkerThread<Chosen>(chooser(context.prompts.state().prompts, std::move(ids), false));
    if (!owner)
        co_return false;
    progress->enter(0.1, 0.2);
    co_await restoreTrashedCategoriesIn(context, chosen.categoryIds);
    if (!owner)
        co_return false;
    progress->enter(0.2, 0.6);
    QList<PromptEntry> before = context.prompts.state().prompts;
    TrashPromptIdsAction action{std::move(chosen.ids), std::move(chosen.categoryIds), std::nullopt};
    co_await context.prompts.dispatch(std::move(action));
    progress->enter(0.6, 0.98);
    co_await untilPublished(context.prompts, before, chosen.asked, false);
    co_await onWorkerThread<bool>(releaser(std::move(before), std::move(chosen.asked)));
    notice.reset();
    giveBackOperationMemory();
    if (!owner)
        co_return false;
    context.messages.showToast(restoredCountMessage(count, context.texts()));
    co_return true;
}

QCoro::Task<bool> LibraryActions::purgePromptsConfirmed(PromptPredicate predicate, qint64 count,
                                                        QString message) {
    const QPointer<QObject> owner = m_page.owner;
    LibraryContext& context = m_context;
    QString title = context.texts().text(u"trashDeletePermanentlyTitle"_s);
    const bool confirmed = co_await m_page.navigator().confirm(std::move(title), std::move(message));
    if (!confirmed || !owner)
        co_return false;
    PurgePromptsAction action{std::move(predicate)};
    co_await context.prompts.dispatch(std::move(action));
    if (!owner)
        co_return false;
    co_await purgeOrphanTrashedCategories(context);
    if (!owner)
        co_return false;
    context.messages.showToast(deletedPermanentlyMessage(count, context.texts()));
    co_return true;
}

QCoro::Task<bool> LibraryActions::deleteCategoriesConfirmed(QList<PromptCategory> chosen, qint64 live) {
    const QPointer<QObject> owner = m_page.owner;
    LibraryContext& context = m_context;
    QSet<QString> ids;
    for (const PromptCategory& c : std::as_const(chosen))
        ids.insert(c.id);
    const AppTranslations& texts = context.texts();
    QString title = chosen.size() == 1 ? deleteCategoryTitle(chosen.first().name, live, texts)
                                       : deleteCategoriesTitle(chosen.size(), live, texts);
    QString message =
        live == 0 ? texts.text(u"commonCannotBeUndone"_s) : trashConfirmMessage(live + chosen.size(), texts);
    const bool confirmed = co_await m_page.navigator().confirm(std::move(title), std::move(message));
    if (!confirmed || !owner)
        co_return false;
    DeleteCategoriesAction action{ids, context.now()};
    co_await context.prompts.dispatch(std::move(action));
    if (!owner)
        co_return false;
    const qint64 count = chosen.size();
    if (live == 0)
        context.messages.showToast(deletedPermanentlyMessage(count, context.texts()));
    else
        context.messages.showToast(movedToTrashMessage(count, context.texts()), m_page.openTrash());
    co_return true;
}

QCoro::Task<bool> LibraryActions::deleteCategoryConfirmed(PromptCategory category, qint64 live) {
    const QPointer<QObject> owner = m_page.owner;
    LibraryContext& context = m_context;
    const AppTranslations& texts = context.texts();
    QString title = deleteCategoryTitle(category.name, live, texts);
    QString message = live > 0 ? trashConfirmMessage(live + 1, texts) : texts.text(u"commonCannotBeUndone"_s);
    const bool confirmed = co_await m_page.navigator().confirm(std::move(title), std::move(message));
    if (!confirmed || !owner)
        co_return false;
    // Read again: the prompts may have changed while the question was up.
    bool hadLive = false;
    for (const PromptEntry& p : context.prompts.state().prompts) {
        if (isLive(p) && p.categoryId == category.id) {
            hadLive = true;
            break;
        }
    }
    DeleteCategoryAction action{category.id, context.now()};
    co_await context.prompts.dispatch(std::move(action));
    if (!owner)
        co_return false;
    if (hadLive)
        context.messages.showToast(movedToTrashMessage(live == 0 ? 1 : live, context.texts()),
                                   m_page.openTrash());
    else
        context.messages.showToast(deletedPermanentlyMessage(1, context.texts()));
    co_return true;
}

} // namespace lw
