// SPDX-License-Identifier: MIT
#pragma once

#include "engine/platform/ScreenInfo.h"

namespace lw {

// The displays as Qt sees them: full geometry, the available geometry as the visible
// area (on X11 the window manager's work area) and the device pixel ratio as scale.
class QtScreenInfo final : public ScreenInfo {
public:
    QtScreenInfo() = default;

    [[nodiscard]] bool isAvailable() const override;
    [[nodiscard]] std::optional<DisplayInfo> primaryDisplay() const override;
    [[nodiscard]] QList<DisplayInfo> displays() const override;
};

} // namespace lw
