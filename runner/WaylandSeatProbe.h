// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

namespace lw {

// Whether the Wayland compositor on `display` (a WAYLAND_DISPLAY value; empty for the
// default) announces a seat; nullopt when it cannot be reached. Qt 6.4's Wayland text
// input reaches for the seat without checking, so a compositor without one (headless,
// kiosk screens without input) crashes the first text item unless the input method is
// left out.
[[nodiscard]] std::optional<bool> waylandCompositorHasSeat(const QString& display);

} // namespace lw
