// SPDX-License-Identifier: MIT
#pragma once

#include <QPointF>

#include <optional>

namespace lw {

// What this session has learned about the window manager's placement of the window. Most
// window managers put a mapped window where it asks and follow its later moves, which the
// slide needs. Some place it once, at the map, elsewhere (a utility window placed like a
// popup, a frame margin added) and ignore later moves: a slide never arrives and the
// window stays off screen. Once a show ends elsewhere than asked, every later show maps
// the window directly at its docked place as an ordinary window, without a slide, and
// asks for a corner moved back by the offset the window manager adds at a map.
class MapPlacement {
  public:
    // How far from the asked place the window may stand and still count as there (the
    // X server's whole pixels against logical ones).
    static constexpr double kTolerance = 1.0;
    // The largest offset a window manager's frame adds. A map in place that misses by more
    // says the X server does not know where the window shows (a compositor that keeps
    // the real place to itself): correcting by it would push the window off screen.
    static constexpr double kMaxFrameOffset = 64.0;

    enum class Verdict {
        Keep,  // the window stands where asked, or nobody can tell
        Remap, // map the window anew, in place, at mapCorner()
    };

    // Whether a window at `placed` stands at `wanted`.
    [[nodiscard]] static bool stands(const QPointF& placed, const QPointF& wanted);

    // Whether shows map the window directly at its docked place (no slide).
    [[nodiscard]] bool mapsInPlace() const { return m_inPlace; }
    // The corner to ask for at a map so that the window stands at `docked`.
    [[nodiscard]] QPointF mapCorner(const QPointF& docked) const { return docked - m_offset; }
    [[nodiscard]] QPointF offset() const { return m_offset; }

    // After a show: where the window's corner should stand and where it stands (none:
    // unknown). A first miss switches to maps in place; a miss of a map in place adds its
    // distance to the offset, unless it is more than a frame's offset.
    Verdict afterShow(const QPointF& wanted, const std::optional<QPointF>& placed);

  private:
    bool m_inPlace = false;
    QPointF m_offset;
};

} // namespace lw
