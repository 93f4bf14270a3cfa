// SPDX-License-Identifier: MIT
#include "runner/desktop/TrayIconArtwork.h"

#include <algorithm>

namespace lw {

// Draws a template image's shape in the light fill colour over a dark ring, reading only its
// alpha. Each pixel's ring strength is the highest alpha found in a disc around it, and the fill
// is then composited on top. The result keeps the source's size, so the ring is cut off where the
// shape touches the border.
QImage TrayIconArtwork::forAnyPanel(const QImage& templateImage, int outlinePx) {
    const QImage shape = templateImage.convertToFormat(QImage::Format_ARGB32);
    const int w = shape.width();
    const int h = shape.height();
    QImage out(w, h, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    const int r2 = outlinePx * outlinePx;
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The ring: the strongest shape alpha within the outline's radius.
            int ring = 0;
            for (int dy = -outlinePx; dy <= outlinePx; ++dy) {
                const int yy = y + dy;
                if (yy < 0 || yy >= h)
                    continue;
                const auto* source = reinterpret_cast<const QRgb*>(shape.constScanLine(yy));
                for (int dx = -outlinePx; dx <= outlinePx; ++dx) {
                    const int xx = x + dx;
                    // The disc test: with an outline of 2, r2 is 4, so offset (2, 0) counts and
                    // (2, 1), at 5, does not.
                    if (xx < 0 || xx >= w || dx * dx + dy * dy > r2)
                        continue;
                    ring = std::max(ring, qAlpha(source[xx]));
                }
            }
            const int fill = qAlpha(reinterpret_cast<const QRgb*>(shape.constScanLine(y))[x]);
            // The fill over the ring ("source over"), both straight colours.
            const double fa = fill / 255.0;
            const double ra = ring / 255.0;
            const double a = fa + ra * (1.0 - fa);
            if (a <= 0.0)
                continue;
            // Dividing by a undoes the alpha weighting. Fill alpha 128 over a full ring gives red
            // 136, between 242 and 30.
            const auto mix = [&](int f, int o) { return int((f * fa + o * ra * (1.0 - fa)) / a + 0.5); };
            line[x] = qRgba(mix(kFill.red(), kOutline.red()), mix(kFill.green(), kOutline.green()),
                            mix(kFill.blue(), kOutline.blue()), int(a * 255.0 + 0.5));
        }
    }
    return out;
}

} // namespace lw
