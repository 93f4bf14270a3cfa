// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

namespace lw {

enum class Brightness { Light, Dark };

// The colour roles of one brightness, as ARGB words.
struct ColorScheme {
    Brightness brightness = Brightness::Light;
    quint32 primary = 0;
    quint32 onPrimary = 0;
    quint32 primaryContainer = 0;
    quint32 onPrimaryContainer = 0;
    quint32 inversePrimary = 0;
    quint32 secondary = 0;
    quint32 onSecondary = 0;
    quint32 secondaryContainer = 0;
    quint32 onSecondaryContainer = 0;
    quint32 secondaryFixedDim = 0;
    quint32 onSecondaryFixedVariant = 0;
    quint32 tertiary = 0;
    quint32 onTertiary = 0;
    quint32 tertiaryContainer = 0;
    quint32 onTertiaryContainer = 0;
    quint32 error = 0;
    quint32 onError = 0;
    quint32 errorContainer = 0;
    quint32 onErrorContainer = 0;
    quint32 surface = 0;
    quint32 onSurface = 0;
    quint32 surfaceDim = 0;
    quint32 surfaceBright = 0;
    quint32 surfaceContainerLowest = 0;
    quint32 surfaceContainerLow = 0;
    quint32 surfaceContainer = 0;
    quint32 surfaceContainerHigh = 0;
    quint32 surfaceContainerHighest = 0;
    quint32 onSurfaceVariant = 0;
    quint32 outline = 0;
    quint32 outlineVariant = 0;
    quint32 inverseSurface = 0;
    quint32 onInverseSurface = 0;
    quint32 shadow = 0;
    quint32 scrim = 0;
    quint32 surfaceTint = 0;

    bool operator==(const ColorScheme&) const = default;

    [[nodiscard]] bool isDark() const { return brightness == Brightness::Dark; }
    // Surface with the surface tint laid over it as for elevation level 3 (8 %).
    [[nodiscard]] quint32 elevatedSurface() const;
    // Every role blended from `from` to `to`; the brightness switches at the end.
    [[nodiscard]] static ColorScheme lerp(const ColorScheme& from, const ColorScheme& to, double t);
};

} // namespace lw
