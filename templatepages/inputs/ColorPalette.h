// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>

namespace lw {

// The swatches the colour picker offers: the nineteen Material Design primary colours from
// red to blue grey, then a near-black and a near-white one. Each has a name (an identifier,
// not a shown text), its main colour and its shades 50 to 900 followed by the accent shades
// where Material has them. Colours are 0xAARRGGBB, all opaque.
struct ColorShade {
    QString name;
    quint32 argb = 0;
};

struct ColorSwatch {
    QString name;
    quint32 primary = 0;
    QList<ColorShade> shades;

    // The shade of this very colour (alpha ignored), or -1.
    [[nodiscard]] int shadeOf(quint32 argb) const;
};

[[nodiscard]] const QList<ColorSwatch>& colorPalette();

} // namespace lw
