// SPDX-License-Identifier: MIT
#pragma once

#include "engine/platform/ScreenInfo.h"

#include <QRect>

namespace lw {

// The displays as Qt sees them: full geometry, the available geometry as the visible
// area (on X11 the window manager's work area) and the device pixel ratio as scale.
class QtScreenInfo final : public ScreenInfo {
  public:
    QtScreenInfo() = default;

    [[nodiscard]] bool isAvailable() const override;
    [[nodiscard]] std::optional<DisplayInfo> primaryDisplay() const override;
    [[nodiscard]] QList<DisplayInfo> displays() const override;

    // Room kept free of a screen's height where the platform cannot tell the area panels
    // leave: at least 64 logical pixels, or a twelfth of the height where that is more.
    static constexpr int kUntoldPanelsMin = 64;
    static constexpr int kUntoldPanelsDivisor = 12;

    // The visible area of a screen from Qt's geometry and available geometry.
    // `workAreaTold`: whether the platform reports the area panels leave (X11 does, from
    // the window manager; Wayland does not). Where it does not and the available geometry
    // is the whole screen, the area is the screen less the room of kUntoldPanels*.
    [[nodiscard]] static QRect visibleArea(const QRect& geometry, const QRect& available, bool workAreaTold);
};

} // namespace lw
