// SPDX-License-Identifier: MIT
#include "controls/theme/TypeScale.h"

#include <array>

namespace lw {

namespace {

// Holds the type scale as one table, built on the first call and kept until the program exits. The
// span and the references handed out point into it, so callers may keep them without copying.
// Lookup is a linear, case-sensitive search by name.
const std::array<TextStyleSpec, 11>& table() {
    static const std::array<TextStyleSpec, 11> t{{
        {QStringLiteral("displaySmall"), 36, 44, 400, 0},
        {QStringLiteral("headlineLarge"), 32, 40, 400, 0},
        {QStringLiteral("headlineSmall"), 24, 32, 400, 0},
        {QStringLiteral("titleLarge"), 22, 28, 400, 0},
        {QStringLiteral("titleMedium"), 16, 24, 500, 0.15},
        {QStringLiteral("bodyLarge"), 16, 24, 400, 0.5},
        {QStringLiteral("bodyMedium"), 14, 20, 400, 0.25},
        {QStringLiteral("bodySmall"), 12, 16, 400, 0.4},
        {QStringLiteral("labelLarge"), 14, 20, 500, 0.1},
        {QStringLiteral("labelMedium"), 12, 16, 500, 0.5},
        {QStringLiteral("labelSmall"), 11, 16, 500, 0.5},
    }};
    return t;
}

} // namespace

std::span<const TextStyleSpec> TypeScale::styles() {
    return table();
}

const TextStyleSpec& TypeScale::style(const QString& name) {
    for (const TextStyleSpec& s : table())
        if (s.name == name)
            return s;
    // Index 6 is bodyMedium, the documented default; adding, removing or moving a row above it
    // means changing this number.
    return table()[6];
}

} // namespace lw
