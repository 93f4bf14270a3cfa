// SPDX-License-Identifier: MIT
#include "templatepages/DoubleTapTracker.h"

#include <QLineF>

namespace lw {

// Recognises a double tap from a stream of pointer events. pointerDown() starts a tap,
// pointerMove() drops it when it strays, and pointerUp() completes it and compares it with the tap
// remembered before. Anything that spoils a tap also clears the remembered one, so both taps must
// be clean and follow each other directly.
void DoubleTapTracker::forgetAll() {
    m_pointer.reset();
    m_downTime.reset();
    m_downPosition.reset();
    m_lastUpTime.reset();
    m_lastDownPosition.reset();
}

void DoubleTapTracker::pointerDown(int pointer, bool primaryOnly, bool onControl, qint64 timeMs,
                                   QPointF position) {
    // A second pointer going down during a tap fails this test and clears everything.
    if (primaryOnly && !onControl && (!m_pointer || *m_pointer == pointer)) {
        m_pointer = pointer;
        m_downTime = timeMs;
        m_downPosition = position;
        return;
    }
    forgetAll();
}

void DoubleTapTracker::pointerMove(int pointer, QPointF position) {
    if (!m_pointer || *m_pointer != pointer)
        return;
    if (!m_downPosition) {
        m_pointer.reset();
        m_downTime.reset();
        return;
    }
    if (QLineF(*m_downPosition, position).length() > kMaxSlop)
        forgetAll();
}

bool DoubleTapTracker::pointerUp(int pointer, qint64 timeMs) {
    if (!m_pointer || *m_pointer != pointer)
        return false;
    const std::optional<qint64> downTime = m_downTime;
    const std::optional<QPointF> downPosition = m_downPosition;
    m_pointer.reset();
    m_downTime.reset();
    m_downPosition.reset();
    if (!downTime || !downPosition)
        return false;
    // The gap runs from the first tap's release to the second's press, so a long second press
    // still counts.
    if (m_lastUpTime && m_lastDownPosition && *downTime - *m_lastUpTime <= kMaxGapMs &&
        QLineF(*downPosition, *m_lastDownPosition).length() <= kMaxDistance) {
        // Forgotten after a match, so a third quick tap starts a new pair.
        m_lastUpTime.reset();
        m_lastDownPosition.reset();
        return true;
    }
    m_lastUpTime = timeMs;
    m_lastDownPosition = downPosition;
    return false;
}

void DoubleTapTracker::pointerCancel(int pointer) {
    if (m_pointer && *m_pointer == pointer)
        forgetAll();
}

} // namespace lw
