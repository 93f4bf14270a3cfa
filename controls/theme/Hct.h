// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

namespace lw::color {

// Hue and chroma of CAM16 with the tone (L*) of CIE L*a*b*: a colour space in which a
// tone difference is a contrast difference and hue and chroma stay put across tones.
class Hct {
  public:
    [[nodiscard]] static Hct fromArgb(quint32 argb);
    // The in-gamut colour nearest to the request; tone always holds.
    [[nodiscard]] static Hct from(double hue, double chroma, double tone);

    [[nodiscard]] double hue() const { return m_hue; }
    [[nodiscard]] double chroma() const { return m_chroma; }
    [[nodiscard]] double tone() const { return m_tone; }
    [[nodiscard]] quint32 toArgb() const { return m_argb; }

  private:
    explicit Hct(quint32 argb);

    double m_hue = 0;
    double m_chroma = 0;
    double m_tone = 0;
    quint32 m_argb = 0;
};

} // namespace lw::color
