// SPDX-License-Identifier: MIT
#pragma once

#include "engine/platform/ScreenInfo.h"

#include <stdexcept>

namespace lw::test {

// Displays given by the test; `primaryIndex` names the primary one (-1: none).
class FakeScreenInfo final : public ScreenInfo {
  public:
    QList<DisplayInfo> all;
    int primaryIndex = 0;
    bool failDisplays = false;

    // A display with its visible area (x, y, w, h) and an optional scale factor.
    static DisplayInfo display(QSizeF size, QRectF visible, std::optional<double> scale = std::nullopt) {
        return DisplayInfo{size, visible.topLeft(), visible.size(), scale};
    }

    [[nodiscard]] bool isAvailable() const override { return true; }
    [[nodiscard]] std::optional<DisplayInfo> primaryDisplay() const override {
        if (primaryIndex < 0 || primaryIndex >= all.size())
            return std::nullopt;
        return all.at(primaryIndex);
    }
    [[nodiscard]] QList<DisplayInfo> displays() const override {
        if (failDisplays)
            throw std::runtime_error("display list unavailable");
        return all;
    }
};

} // namespace lw::test
