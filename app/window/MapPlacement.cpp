// SPDX-License-Identifier: MIT
#include "app/window/MapPlacement.h"

#include <cmath>

namespace lw {

bool MapPlacement::stands(const QPointF& placed, const QPointF& wanted) {
    return std::abs(placed.x() - wanted.x()) <= kTolerance && std::abs(placed.y() - wanted.y()) <= kTolerance;
}

MapPlacement::Verdict MapPlacement::afterShow(const QPointF& wanted, const std::optional<QPointF>& placed) {
    if (!placed || stands(*placed, wanted))
        return Verdict::Keep;
    const QPointF miss = *placed - wanted;
    if (!m_inPlace) {
        // The miss of a slide's map off screen, or of a tool window placed like a popup,
        // says nothing about the offset of an ordinary window mapped in place: learn that
        // from the next map.
        m_inPlace = true;
        return Verdict::Remap;
    }
    if (std::abs(miss.x()) > kMaxFrameOffset || std::abs(miss.y()) > kMaxFrameOffset)
        return Verdict::Keep;
    m_offset += miss;
    return Verdict::Remap;
}

} // namespace lw
