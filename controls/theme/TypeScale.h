// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <span>

namespace lw {

// One text style of the Material 3 type scale; sizes in logical pixels.
struct TextStyleSpec {
    QString name;
    double size = 0;
    double lineHeight = 0;
    int weight = 400;
    double letterSpacing = 0;
};

// The styles every page uses, in one table.
class TypeScale {
  public:
    [[nodiscard]] static std::span<const TextStyleSpec> styles();
    // The named style; an unknown name gives bodyMedium.
    [[nodiscard]] static const TextStyleSpec& style(const QString& name);
};

} // namespace lw
