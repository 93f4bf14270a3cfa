// SPDX-License-Identifier: MIT
#pragma once

#include "controls/theme/ColorScheme.h"

#include <optional>

namespace lw {

// The accent colour written on the first run and used when no other seed exists.
inline constexpr quint32 kDefaultAccentColor = 0xFF0097A7;
// The seed whose light primary stands in for a system accent colour nobody reports.
inline constexpr quint32 kFallbackSystemAccentSeed = 0xFF007AFF;

// Builds the Material 3 "tonal spot" scheme from one seed: primary at the seed's hue with
// chroma 36, secondary at chroma 16, tertiary 60° on at chroma 24, and the standard tone
// of each role per brightness. Neutral palettes follow their own key colours: a grey key
// (equal channels, as the white the application passes) gives pure greys, any other key
// its hue at a chroma of at most 6 (neutral) or 8 (neutral variant).
class ColorSchemeBuilder {
  public:
    [[nodiscard]] static ColorScheme build(quint32 seed, Brightness brightness,
                                           quint32 neutralKey = 0xFFFFFFFF,
                                           quint32 neutralVariantKey = 0xFFFFFFFF);

    // The seed of both themes: the chosen colour, else the system accent colour, else
    // the default accent colour.
    [[nodiscard]] static quint32 seedColor(std::optional<quint32> chosen,
                                           std::optional<quint32> systemAccent);
};

} // namespace lw
