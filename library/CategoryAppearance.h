// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QList>

namespace lw {

// The 19 swatches of the category colour grid, stored form (24-bit RGB), in grid order.
[[nodiscard]] const QList<qint64>& categoryPalette();
// The 53 icons of the category icon grid, stored form (code points of the open icon
// font "Material Design Icons"), in grid order.
[[nodiscard]] const QList<qint64>& categoryIcons();

inline constexpr qint64 kDefaultCategoryColor = 16007990; // red, F44336
inline constexpr qint64 kDefaultCategoryIcon = 983627;
// The icon a placeholder category carries; it resolves to the first icon.
inline constexpr qint64 kPlaceholderCategoryIcon = 61585;

// Opaque colour from the low 24 bits.
[[nodiscard]] QColor colorFromRgb(qint64 value);
// The colour's RGB without alpha.
[[nodiscard]] qint64 colorToRgb(const QColor& color);
// The stored icon when it is one of categoryIcons(), else the first of them.
[[nodiscard]] qint64 categoryIconData(qint64 value);
// The glyph that shows a category icon in the application's icon font. The shipped
// font is Material Icons, so each stored icon is drawn by the Material Icons glyph of
// the same meaning.
[[nodiscard]] int categoryIconGlyph(qint64 value);

} // namespace lw
