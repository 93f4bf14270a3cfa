// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

namespace lw {

enum class ThemeMode { System, Light, Dark };

// "system", "light" or "dark": the stored form.
[[nodiscard]] QString themeModeName(ThemeMode mode);
// Exact names only; anything else (also "Dark") is nullopt.
[[nodiscard]] std::optional<ThemeMode> themeModeFromName(const QString& name);

} // namespace lw
