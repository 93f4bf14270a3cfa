// SPDX-License-Identifier: MIT
#pragma once

#include "engine/platform/ScreenInfo.h"
#include "runner/ScreenStruts.h"

#include <QRect>

namespace lw {

// The displays as Qt sees them: full geometry, the available geometry as the visible
// area (on X11 the window manager's work area) and the device pixel ratio as scale. On
// X11 with several outputs each output's area comes from the docks' struts on it: Qt
// has only the one work area of the whole X screen there, which either leaves each
// output whole or takes a panel's room on one output from all of them.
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

    // The visible area of a screen at `geometry` (logical pixels, its corner where the X
    // server has it; `ratio` device pixels per logical one) less the struts' room.
    [[nodiscard]] static QRect strutArea(const QRect& geometry, double ratio, const QSize& root,
                                         const QList<ScreenStrut>& struts);
};

} // namespace lw
