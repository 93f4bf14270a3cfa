// SPDX-License-Identifier: MIT
#pragma once

#include <QPointF>

#include <optional>

namespace lw {

// Recognises a double click on the send page's content outside controls and buttons: two
// primary-button taps of one pointer, the second pressed at most 300 ms after the first was
// released and within 100 px of it; a tap moved more than 18 px, another button or a second
// pointer cancels.
class DoubleTapTracker {
  public:
    static constexpr qint64 kMaxGapMs = 300;
    static constexpr double kMaxDistance = 100.0;
    static constexpr double kMaxSlop = 18.0;

    void pointerDown(int pointer, bool primaryOnly, bool onControl, qint64 timeMs, QPointF position);
    void pointerMove(int pointer, QPointF position);
    // True when this release completes a double click.
    bool pointerUp(int pointer, qint64 timeMs);
    void pointerCancel(int pointer);

  private:
    void forgetAll();

    std::optional<int> m_pointer;
    std::optional<qint64> m_downTime;
    std::optional<QPointF> m_downPosition;
    std::optional<qint64> m_lastUpTime;
    std::optional<QPointF> m_lastDownPosition;
};

} // namespace lw
