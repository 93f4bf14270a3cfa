// SPDX-License-Identifier: MIT
#pragma once

#include "engine/platform/WindowManager.h"

namespace lw {

// The do-nothing window backend: no window to manage. Reads answer an empty, invisible
// window with ratio 1; changes are ignored.
class NullWindowManager final : public WindowManager {
    Q_OBJECT

  public:
    NullWindowManager() = default;

    [[nodiscard]] bool isAvailable() const override { return false; }
    [[nodiscard]] QRectF bounds() const override { return {}; }
    void setBounds(const QRectF&, bool) override {}
    void setPosition(const QPointF&, bool) override {}
    void setMinimumSize(const QSizeF&) override {}
    void setMaximumSize(const QSizeF&) override {}
    void show() override {}
    void hide() override {}
    void focus() override {}
    [[nodiscard]] bool isVisible() const override { return false; }
    void setPreventClose(bool) override {}
    [[nodiscard]] double devicePixelRatio() const override { return 1.0; }
};

} // namespace lw
