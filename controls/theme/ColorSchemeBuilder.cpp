// SPDX-License-Identifier: MIT
#include "controls/theme/ColorSchemeBuilder.h"

#include "controls/theme/ColorMath.h"
#include "controls/theme/Hct.h"
#include "controls/theme/TonalPalette.h"

#include <algorithm>

namespace lw {

namespace {

using color::Hct;
using color::TonalPalette;

// Turns a seed colour and a brightness into a full set of colour roles. The seed contributes its
// hue alone; fixed chromas then define the accent palettes, while the neutral palettes come from
// their own keys. Roles are picked from those palettes by tone, with one tone for light and one
// for dark. This helper caps a neutral key's chroma and sets it to exactly 0 for equal channels,
// because the chroma computed for a grey need not be zero.
TonalPalette neutralPalette(quint32 key, double maxChroma) {
    const bool grey = color::redOf(key) == color::greenOf(key) && color::greenOf(key) == color::blueOf(key);
    const Hct hct = Hct::fromArgb(key);
    return TonalPalette(hct.hue(), grey ? 0.0 : std::min(hct.chroma(), maxChroma));
}

} // namespace

ColorScheme ColorSchemeBuilder::build(quint32 seed, Brightness brightness, quint32 neutralKey,
                                      quint32 neutralVariantKey) {
    const Hct source = Hct::fromArgb(seed | 0xFF000000u);
    const TonalPalette p(source.hue(), 36.0);
    const TonalPalette s(source.hue(), 16.0);
    // The sum can pass 360, so it is wrapped: a seed hue of 330 gives 390, then 30.
    const TonalPalette t(color::sanitizeDegrees(source.hue() + 60.0), 24.0);
    const TonalPalette n = neutralPalette(neutralKey | 0xFF000000u, 6.0);
    const TonalPalette nv = neutralPalette(neutralVariantKey | 0xFF000000u, 8.0);
    // Fixed hue and chroma, so the error roles do not change with the seed.
    const TonalPalette e(25.0, 84.0);
    const bool dark = brightness == Brightness::Dark;
    // Light tone, dark tone.
    const auto pick = [dark](const TonalPalette& palette, double light, double darkTone) {
        return palette.tone(dark ? darkTone : light);
    };

    ColorScheme c;
    c.brightness = brightness;
    // Tone gaps carry the contrast between a colour and what is drawn on it: primary and onPrimary
    // are 40 and 100 in light, 80 and 20 in dark, 60 apart both times. Changing one tone means
    // checking its partner.
    c.primary = pick(p, 40, 80);
    c.onPrimary = pick(p, 100, 20);
    c.primaryContainer = pick(p, 90, 30);
    c.onPrimaryContainer = pick(p, 10, 90);
    c.inversePrimary = pick(p, 80, 40);
    c.secondary = pick(s, 40, 80);
    c.onSecondary = pick(s, 100, 20);
    c.secondaryContainer = pick(s, 90, 30);
    c.onSecondaryContainer = pick(s, 10, 90);
    // These two roles keep the same tones in both brightnesses, so they bypass pick.
    c.secondaryFixedDim = s.tone(80);
    c.onSecondaryFixedVariant = s.tone(30);
    c.tertiary = pick(t, 40, 80);
    c.onTertiary = pick(t, 100, 20);
    c.tertiaryContainer = pick(t, 90, 30);
    c.onTertiaryContainer = pick(t, 10, 90);
    c.error = pick(e, 40, 80);
    c.onError = pick(e, 100, 20);
    c.errorContainer = pick(e, 90, 30);
    c.onErrorContainer = pick(e, 10, 90);
    c.surface = pick(n, 98, 6);
    c.onSurface = pick(n, 10, 90);
    c.surfaceDim = pick(n, 87, 6);
    c.surfaceBright = pick(n, 98, 24);
    c.surfaceContainerLowest = pick(n, 100, 4);
    c.surfaceContainerLow = pick(n, 96, 10);
    c.surfaceContainer = pick(n, 94, 12);
    c.surfaceContainerHigh = pick(n, 92, 17);
    c.surfaceContainerHighest = pick(n, 90, 22);
    c.onSurfaceVariant = pick(nv, 30, 80);
    c.outline = pick(nv, 50, 60);
    c.outlineVariant = pick(nv, 80, 30);
    c.inverseSurface = pick(n, 20, 90);
    c.onInverseSurface = pick(n, 95, 20);
    c.shadow = n.tone(0);
    c.scrim = n.tone(0);
    // Copies the finished role, so it has to come after primary is assigned.
    c.surfaceTint = c.primary;
    return c;
}

// The tests ask whether a value is present, not whether it is non-zero, so a chosen colour of 0
// still wins over the accent.
quint32 ColorSchemeBuilder::seedColor(std::optional<quint32> chosen, std::optional<quint32> systemAccent) {
    if (chosen)
        return *chosen;
    if (systemAccent)
        return *systemAccent;
    return kDefaultAccentColor;
}

} // namespace lw
