// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QImage>

namespace lw {

// A template image (a shape in its alpha channel, meant to be tinted by the system to
// the menu bar's colour) made readable on any panel where nobody tints it: the shape
// filled light and ringed dark, so it stands out on light and on dark panels alike.
class TrayIconArtwork {
  public:
    static inline const QColor kFill{0xF2, 0xF2, 0xF2};
    static inline const QColor kOutline{0x1E, 0x1E, 0x1E};

    // `outlinePx` is the ring's width at the image's size.
    [[nodiscard]] static QImage forAnyPanel(const QImage& templateImage, int outlinePx = 2);
};

} // namespace lw
