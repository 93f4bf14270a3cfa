// SPDX-License-Identifier: MIT
#pragma once

#include "engine/platform/ScreenInfo.h"

namespace lw {

// The do-nothing screen backend: no displays.
class NullScreenInfo final : public ScreenInfo {
  public:
    NullScreenInfo() = default;

    [[nodiscard]] bool isAvailable() const override { return false; }
    [[nodiscard]] std::optional<DisplayInfo> primaryDisplay() const override { return std::nullopt; }
    [[nodiscard]] QList<DisplayInfo> displays() const override { return {}; }
};

} // namespace lw
