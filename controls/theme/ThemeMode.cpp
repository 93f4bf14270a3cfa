// SPDX-License-Identifier: MIT
#include "controls/theme/ThemeMode.h"

namespace lw {

// Turns a theme mode into its stored word and back. The way back compares against the words of the
// way out, so each word is spelled for both directions in one switch.
QString themeModeName(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::System:
        return QStringLiteral("system");
    case ThemeMode::Light:
        return QStringLiteral("light");
    case ThemeMode::Dark:
        return QStringLiteral("dark");
    }
    return QStringLiteral("system");
}

std::optional<ThemeMode> themeModeFromName(const QString& name) {
    // A new mode must join this list too, or its stored name reads back as nullopt.
    for (ThemeMode mode : {ThemeMode::System, ThemeMode::Light, ThemeMode::Dark})
        if (themeModeName(mode) == name)
            return mode;
    return std::nullopt;
}

} // namespace lw
