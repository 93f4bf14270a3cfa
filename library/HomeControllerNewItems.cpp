// SPDX-License-Identifier: MIT
// The main page's new prompts and categories: the editor or dialog, then the new item brought into view.
#include "library/HomeController.h"

#include "data/state/PromptsProvider.h"
#include "library/LibraryContext.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>

namespace lw {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

// ---------------------------------------------------------------- new items

std::function<bool()> HomeController::livePromptArrived(QString id) const {
    // The returned test is called repeatedly by waitForValue, possibly after the page has gone; it
    // then answers false instead of touching it.
    QPointer<const HomeController> self(this);
    return [self, id = std::move(id)] { return self && self->findLivePrompt(id).has_value(); };
}

std::function<bool()> HomeController::liveCategoryArrived(QString id) const {
    QPointer<const HomeController> self(this);
    return [self, id = std::move(id)] {
        if (!self)
            return false;
        // Looked up anew on each call, since the list may have been replaced between polls. A
        // category in the trash does not count as arrived.
        const PromptCategory* c = self->categoryById(id);
        return c && isLive(*c);
    };
}

QCoro::Task<bool> HomeController::waitForValue(std::function<bool()> getter) {
    QPointer<HomeController> self(this);
    QElapsedTimer clock;
    clock.start();
    while (self) {
        // Tested before the time limit, so a value already there returns without suspending, and
        // one that arrives during the last 16 ms sleep still counts.
        if (getter())
            co_return true;
        if (clock.nsecsElapsed() >= 2'000'000'000LL)
            co_return false;
        co_await QCoro::sleepFor(16ms);
    }
    co_return false;
}

void HomeController::startNewPrompt() {
    start(startNewPromptTask());
}

QCoro::Task<> HomeController::startNewPromptTask() {
    QPointer<HomeController> self(this);
    if (m_library.liveCategories().isEmpty()) {
        const std::optional<QString> created = co_await startNewCategoryTask(false, true);
        if (!self)
            co_return;
        // The dialog may give no id although a category has appeared in the meantime; any live
        // category is enough to go on.
        if (!created && m_library.liveCategories().isEmpty())
            co_return;
    }
    // Remembers the live prompts so that a new one can be found if the editor returns no id: with
    // a and b before and a, b, c afterwards, c is revealed.
    QSet<QString> before;
    for (const PromptEntry& p : std::as_const(m_prompts.prompts)) {
        if (isLive(p))
            before.insert(p.id);
    }
    m_context.messages.hideToast();
    std::optional<QString> none;
    std::optional<QString> initialCategory = m_nav.categoryFilterId;
    std::optional<QString> saved = co_await navigator().openPromptEditor(none, initialCategory);
    if (!self)
        co_return;
    if (!saved) {
        for (const PromptEntry& p : std::as_const(m_prompts.prompts)) {
            if (isLive(p) && !before.contains(p.id)) {
                saved = p.id;
                break;
            }
        }
    }
    if (saved)
        co_await revealNewPrompt(*saved);
}

QCoro::Task<> HomeController::revealNewPrompt(QString promptId) {
    return reveal(
        Reveal{livePromptArrived(promptId), HomeTab::Prompts, promptId,
               &HomeController::m_highlightedPromptId, &HomeController::scrollToPromptRequested,
               [this, promptId] { return m_nav.trashView ? -1 : m_promptModel.indexOfPrompt(promptId); }});
}

QCoro::Task<> HomeController::reveal(Reveal target) {
    QPointer<HomeController> self(this);
    co_await waitForValue(target.arrived);
    // The result of the wait is not needed: after a timeout the index below is negative if the
    // item is still absent. A user who has switched tabs is not pulled back.
    if (!self || m_nav.tab != target.tab)
        co_return;
    // Asked only now, because the item's position is not known until the models hold it.
    const int index = target.index();
    if (index < 0)
        co_return;
    std::optional<QString>& highlighted = this->*target.highlighted;
    if (highlighted != target.id) {
        highlighted = target.id;
        publish();
    }
    Q_EMIT(this->*target.scroll)(index);
    co_await QCoro::sleepFor(32ms);
    // Another reveal may have put its own id here during the 32 ms, and that highlight must stay.
    // The member is read again after the test of self, since the reference above points into the
    // page.
    if (self && this->*target.highlighted == target.id) {
        (this->*target.highlighted).reset();
        m_bars.showBottom();
        publish();
    }
}

void HomeController::startNewCategory() {
    start([](HomeController* self) -> QCoro::Task<> {
        co_await self->startNewCategoryTask(true, false);
    }(this));
}

QCoro::Task<std::optional<QString>> HomeController::startNewCategoryTask(bool reveal, bool showHint) {
    QPointer<HomeController> self(this);
    QSet<QString> before;
    for (const PromptCategory& c : m_library.liveCategories())
        before.insert(c.id);
    std::optional<QString> none;
    std::optional<QString> id = co_await navigator().openCategoryDialog(none, showHint);
    if (!self)
        co_return id;
    if (!id) {
        for (const PromptCategory& c : m_library.liveCategories()) {
            if (!before.contains(c.id)) {
                id = c.id;
                break;
            }
        }
    }
    // startNewPromptTask passes false, as it goes straight on to the prompt editor.
    if (reveal && id)
        co_await revealNewCategory(*id);
    co_return id;
}

QCoro::Task<> HomeController::revealNewCategory(QString categoryId) {
    return reveal(Reveal{liveCategoryArrived(categoryId), HomeTab::Categories, categoryId,
                         &HomeController::m_highlightedCategoryId, &HomeController::scrollToCategoryRequested,
                         [this, categoryId] { return m_categoryModel.indexOfCategory(categoryId); }});
}

} // namespace lw
