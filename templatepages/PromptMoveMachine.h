// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QMetaObject>

#include <optional>

namespace lw {

// The send page's move to a neighbouring prompt, as states: the page takes its picture of
// the content, the controller switches to the new prompt, the new prompt slides in, and the
// page is idle again. Moves asked for meanwhile wait in a short queue and run in order
// afterwards. The transitions are the table in transition(); the controller acts on the
// states it enters.
class PromptMoveMachine {
    Q_GADGET

  public:
    enum class State { Idle, TakingSnapshot, Switching, Sliding };
    Q_ENUM(State)
    enum class Event {
        // A move with a target: the page is asked for its picture.
        Start,
        // The picture is there, or its time ran out.
        SnapshotTaken,
        // The new prompt is shown: it slides in.
        Switched,
        // The switch failed: the page stays where it was.
        Failed,
        SlideEnded,
    };
    Q_ENUM(Event)
    static constexpr int kQueueCapacity = 8;

    // The state after `event` in `state`; none when the event does not apply there.
    [[nodiscard]] static std::optional<State> transition(State state, Event event);

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] bool moving() const { return m_state != State::Idle; }
    // The move's direction (-1 or 1) from Start until the machine is idle again.
    [[nodiscard]] int direction() const { return m_direction; }
    // Applies `event` (Start takes the direction); false, and nothing changes, when it does
    // not apply in the current state.
    bool handle(Event event, int direction = 0);

    // A move asked for while one runs; the oldest goes when the queue is full.
    void enqueue(int direction);
    [[nodiscard]] QList<int> queue() const { return m_queue; }
    [[nodiscard]] std::optional<int> takeQueued();

  private:
    State m_state = State::Idle;
    int m_direction = 0;
    QList<int> m_queue;
};

} // namespace lw
