// SPDX-License-Identifier: MIT
#include "templatepages/PromptMoveMachine.h"

namespace lw {

// Steps a move through a fixed table, from Idle by way of the snapshot, the switch and the slide
// back to Idle, with a failed switch returning there directly. handle() is what applies the table
// to the stored state. The queue is separate from it: finishing a move starts nothing, so the
// caller takes the next direction and sends Start itself.
std::optional<PromptMoveMachine::State> PromptMoveMachine::transition(State state, Event event) {
    switch (state) {
    case State::Idle:
        if (event == Event::Start)
            return State::TakingSnapshot;
        break;
    case State::TakingSnapshot:
        if (event == Event::SnapshotTaken)
            return State::Switching;
        break;
    case State::Switching:
        if (event == Event::Switched)
            return State::Sliding;
        if (event == Event::Failed)
            return State::Idle;
        break;
    case State::Sliding:
        if (event == Event::SlideEnded)
            return State::Idle;
        break;
    }
    return std::nullopt;
}

bool PromptMoveMachine::handle(Event event, int direction) {
    const std::optional<State> next = transition(m_state, event);
    if (!next)
        return false;
    m_state = *next;
    // A Start with the default direction 0 is stored as 1, because 0 stands for idle.
    if (event == Event::Start)
        m_direction = direction < 0 ? -1 : 1;
    else if (m_state == State::Idle)
        m_direction = 0;
    return true;
}

void PromptMoveMachine::enqueue(int direction) {
    if (m_queue.size() >= kQueueCapacity)
        m_queue.removeFirst();
    m_queue.append(direction < 0 ? -1 : 1);
}

std::optional<int> PromptMoveMachine::takeQueued() {
    if (m_queue.isEmpty())
        return std::nullopt;
    return m_queue.takeFirst();
}

} // namespace lw
