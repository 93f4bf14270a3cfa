// SPDX-License-Identifier: MIT
// The send page's list around the shown prompt: finding prompts and their neighbours,
// switching the shown prompt, and the move to the previous or next one with its slide.
#include "templatepages/SendPageController.h"

#include "data/state/CategoriesProvider.h"
#include "data/state/PromptsProvider.h"
#include "templatepages/PromptEditorServices.h"
#include "templatepages/SendFieldsSession.h"
#include "templatepages/SendNeighbourCache.h"
#include "templatepages/SendPageServices.h"
#include "templates/RememberedInputs.h"
#include "templates/TemplateParser.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace lw {

// --- store lookups and navigation

std::optional<PromptEntry> SendPageController::findPromptById(const QString& id) const {
    if (!m_services)
        return std::nullopt;
    return promptById(m_services->library().prompts().state().prompts, id);
}

PromptCategory SendPageController::categoryOfPrompt(const PromptEntry& entry) const {
    if (!m_services)
        return m_shownCategory;
    // A prompt whose category is no longer in the store gets the shown category, so callers always
    // have one to show.
    return categoryById(m_services->library().categories().state().categories, entry.categoryId)
        .value_or(m_shownCategory);
}

QStringList SendPageController::navigablePromptIds() const {
    if (!m_services)
        return {};
    return navigationOrder(m_services->library().prompts().state().prompts, m_promptIds, m_shownEntry.id);
}

std::optional<QString> SendPageController::adjacentPromptId(int n) const {
    return stepInOrder(navigablePromptIds(), m_shownEntry.id, n);
}

// Brings the shown prompt in line with the stores. navigationChanged goes out first, because the
// neighbours may differ even when the shown prompt is the same.
void SendPageController::onStoresChanged() {
    if (!m_started || m_shownEntry.id.isEmpty())
        return;
    Q_EMIT navigationChanged();
    const std::optional<PromptEntry> stored = findPromptById(m_shownEntry.id);
    // A prompt gone from the store stays on show. Then, as for unchanged content, only the
    // category is compared and replaced.
    if (!stored || samePromptContent(*stored, m_shownEntry)) {
        const PromptCategory watched = categoryOfPrompt(stored.value_or(m_shownEntry));
        if (!sameCategoryContent(watched, m_shownCategory)) {
            m_shownCategory = watched;
            Q_EMIT shownChanged();
        }
        return;
    }
    // An edit elsewhere, or a move to the trash: the stored version replaces the shown one.
    startDetached(switchSendPagePrompt(*stored, false, categoryOfPrompt(*stored), 0),
                  u"Showing the stored prompt failed"_s);
}

// --- preparing the neighbours

TemplateSegments SendPageController::prepareSegments(const PromptEntry& entry) {
    TemplateSegments segments = m_session->parse(entry.prompt);
    m_remembered->restorePromptInputs(TemplateParser::templateFields(segments), entry.id, entry.prompt,
                                      m_session->values(), false);
    return segments;
}

// --- switching and moving

QCoro::Task<> SendPageController::switchSendPagePrompt(PromptEntry entry, bool saveFirst,
                                                       PromptCategory category, int direction) {
    // The controller may be destroyed while the save below is awaited, so self is checked before
    // members are used again. The parameters are taken by value and live on in the coroutine.
    QPointer<SendPageController> self(this);
    const bool different = entry.id != m_shownEntry.id;
    if (saveFirst) {
        // The save comes first, while the prompt being left is still the shown one and its values
        // are not yet cleared.
        co_await m_remembered->savePromptInputs();
        if (!self)
            co_return;
    }
    // With the same id and text only other details can differ, so the segments and their inputs
    // stay as they are.
    if (!different && entry.prompt == m_shownEntry.prompt) {
        m_shownEntry = entry;
        m_shownCategory = category;
        m_session->setMissing({});
        Q_EMIT shownChanged();
        Q_EMIT navigationChanged();
        m_neighbours->schedule(direction != 0 ? QList<int>{direction} : QList<int>{-1, 1});
        co_return;
    }
    std::optional<TemplateSegments> reused;
    // Only a move to a neighbour can use prepared segments. If the cache gives none, the prompt is
    // parsed here.
    if (different && direction != 0)
        reused = m_neighbours->take(direction, entry, category);
    TemplateSegments segments = reused ? std::move(*reused) : m_session->parse(entry.prompt);
    // Cleared before the restore, so that no value of the prompt just left mixes with those of the
    // new one.
    m_session->values().clear();
    m_remembered->restorePromptInputs(TemplateParser::templateFields(segments), entry.id, entry.prompt,
                                      m_session->values(), true);
    // Copied before the members are overwritten, since the cache entry below needs the old prompt
    // and category.
    const PromptEntry previousEntry = m_shownEntry;
    const PromptCategory previousCategory = m_shownCategory;
    m_shownEntry = entry;
    m_shownCategory = category;
    TemplateSegments previous = m_session->show(std::move(segments));
    if (different && direction != 0) {
        // The prompt just left becomes the neighbour on the other side, inputs as left.
        m_neighbours->put(-direction, PreparedPrompt{previousEntry, previousCategory, std::move(previous)});
    } else {
        // Outside a move nothing keeps the old segments, so their controls are released here.
        releaseFieldControls(previous);
    }
    m_log.fine(u"Prompt shown: "_s + m_shownEntry.id);
    Q_EMIT shownChanged();
    Q_EMIT navigationChanged();
    // After a move the other side is already filled by the prompt just left: a step of 1 puts that
    // at -1 and schedules only 1. Without a direction both sides are prepared.
    m_neighbours->schedule(direction != 0 ? QList<int>{direction} : QList<int>{-1, 1});
}

int SendPageController::moveDirection() const {
    const PromptMoveMachine::State state = m_move.state();
    return state == PromptMoveMachine::State::Switching || state == PromptMoveMachine::State::Sliding
               ? m_move.direction()
               : 0;
}

// Starts a move, which then goes through snapshotTaken, continueMove, runMove and endMove. A
// request during a move is queued, and moveEnded picks it up.
void SendPageController::showAdjacentPrompt(int direction) {
    if (m_move.moving()) {
        m_move.enqueue(direction);
        return;
    }
    const std::optional<QString> id = adjacentPromptId(direction);
    const std::optional<PromptEntry> target = id ? findPromptById(*id) : std::nullopt;
    // The target is checked before Start is handled, so a step past the end of the order leaves
    // the machine as it was.
    if (!target || !m_move.handle(PromptMoveMachine::Event::Start, direction))
        return;
    // Entry and category are kept until the snapshot is there, so a store change in between does
    // not alter where the move goes.
    m_moveTarget = target;
    m_moveCategory = categoryOfPrompt(*target);
    Q_EMIT hideMessage();
    // Started before the signal: a slot may call snapshotTaken at once, and that does nothing
    // unless the timer is active.
    m_snapshotTimer.start();
    Q_EMIT snapshotRequested(m_move.direction());
}

void SendPageController::snapshotTaken() {
    if (m_snapshotTimer.isActive()) {
        m_snapshotTimer.stop();
        continueMove();
    }
}

void SendPageController::continueMove() {
    // The target is reset below, so a second call for the same move finds none and returns.
    if (!m_moveTarget || !m_move.handle(PromptMoveMachine::Event::SnapshotTaken))
        return;
    const PromptEntry target = *m_moveTarget;
    m_moveTarget.reset();
    Q_EMIT movingChanged();
    startDetached(runMove(target, m_moveCategory, m_move.direction()), u"Moving to another prompt failed"_s);
}

QCoro::Task<> SendPageController::runMove(PromptEntry target, PromptCategory category, int direction) {
    QPointer<SendPageController> self(this);
    try {
        co_await switchSendPagePrompt(target, true, category, direction);
    } catch (...) {
        // A failed switch must still leave the moving state, or later requests would only pile up
        // in the queue. The exception then goes on to startDetached.
        if (self && self->m_move.handle(PromptMoveMachine::Event::Failed))
            self->moveEnded();
        throw;
    }
    if (!self || !m_move.handle(PromptMoveMachine::Event::Switched))
        co_return;
    // Started before the signal, so that an endMove called from a slot still finds the timer to
    // stop.
    m_slideTimer.start();
    Q_EMIT slideStarted(direction);
}

void SendPageController::endMove() {
    m_slideTimer.stop();
    if (m_move.handle(PromptMoveMachine::Event::SlideEnded))
        moveEnded();
}

void SendPageController::moveEnded() {
    Q_EMIT movingChanged();
    runQueuedNavigation();
}

void SendPageController::runQueuedNavigation() {
    if (m_move.moving())
        return;
    const QStringList order = navigablePromptIds();
    // Starts the first queued step that fits and leaves the rest for the end of that move. With
    // three prompts and the last shown (i = 2), a queued 1 gives 3 and is dropped; a following -1
    // gives 1 and starts.
    while (const std::optional<int> entry = m_move.takeQueued()) {
        const qsizetype i = order.indexOf(m_shownEntry.id);
        // If the shown prompt is not in the order, the loop empties the queue without moving.
        if (i < 0)
            continue;
        if (i + *entry >= 0 && i + *entry < order.size()) {
            showAdjacentPrompt(*entry);
            return;
        }
    }
}

} // namespace lw
