// SPDX-License-Identifier: MIT
#include "controls/theme/ColorScheme.h"

#include "controls/theme/ColorMath.h"

namespace lw {

// Derives colours from finished schemes: a tinted surface within one scheme, and an in-between
// scheme for a transition from one to another. Both go through the blending helpers in ColorMath,
// which clamp the blend factor to 0..1. The surface blend moves each channel 8 % of the way to the
// tint, so 250 over a tint channel of 100 becomes 238, and its result is opaque.
quint32 ColorScheme::elevatedSurface() const {
    return color::blendOver(surface, surfaceTint, 0.08);
}

// Starts from a copy of one end, which supplies the brightness, then overwrites the colour roles.
// At t of 1 or more the result equals `to`, and at 0 or less it equals `from`. A role added to the
// struct has to be listed here too, or it would jump at the end instead of blending.
ColorScheme ColorScheme::lerp(const ColorScheme& from, const ColorScheme& to, double t) {
    ColorScheme r = t >= 1.0 ? to : from;
    // Takes a pointer to member, so one lambda serves the whole list of roles.
    const auto mix = [&](quint32 ColorScheme::*role) { r.*role = color::lerpArgb(from.*role, to.*role, t); };
    for (auto role : {&ColorScheme::primary,
                      &ColorScheme::onPrimary,
                      &ColorScheme::primaryContainer,
                      &ColorScheme::onPrimaryContainer,
                      &ColorScheme::inversePrimary,
                      &ColorScheme::secondary,
                      &ColorScheme::onSecondary,
                      &ColorScheme::secondaryContainer,
                      &ColorScheme::onSecondaryContainer,
                      &ColorScheme::secondaryFixedDim,
                      &ColorScheme::onSecondaryFixedVariant,
                      &ColorScheme::tertiary,
                      &ColorScheme::onTertiary,
                      &ColorScheme::tertiaryContainer,
                      &ColorScheme::onTertiaryContainer,
                      &ColorScheme::error,
                      &ColorScheme::onError,
                      &ColorScheme::errorContainer,
                      &ColorScheme::onErrorContainer,
                      &ColorScheme::surface,
                      &ColorScheme::onSurface,
                      &ColorScheme::surfaceDim,
                      &ColorScheme::surfaceBright,
                      &ColorScheme::surfaceContainerLowest,
                      &ColorScheme::surfaceContainerLow,
                      &ColorScheme::surfaceContainer,
                      &ColorScheme::surfaceContainerHigh,
                      &ColorScheme::surfaceContainerHighest,
                      &ColorScheme::onSurfaceVariant,
                      &ColorScheme::outline,
                      &ColorScheme::outlineVariant,
                      &ColorScheme::inverseSurface,
                      &ColorScheme::onInverseSurface,
                      &ColorScheme::shadow,
                      &ColorScheme::scrim,
                      &ColorScheme::surfaceTint})
        mix(role);
    return r;
}

} // namespace lw
