// SPDX-License-Identifier: MIT
#pragma once

#include "templates/TemplateTypes.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace lw {

// Reading and printing the values of colour fields. A colour is 0xAARRGGBB (sRGB, alpha 255 opaque).
class ColorValues {
  public:
    ColorValues() = delete;

    // "" when the text is no colour.
    [[nodiscard]] static QString formatColorValue(QStringView text, TemplateColorFormat format);
    [[nodiscard]] static std::optional<quint32> parseColor(QStringView text);
    // "#RGB", "#ARGB", "#RRGGBB", "#AARRGGBB", also with "0x" or no prefix.
    [[nodiscard]] static std::optional<quint32> parseHexColor(QStringView text);
    // rgb(r,g,b), argb(a,r,g,b), rgba(r,g,b,a), any case.
    [[nodiscard]] static std::optional<quint32> parseColorFunction(QStringView text);
    [[nodiscard]] static std::optional<int> parseColorChannel(QStringView text);
    // A fraction up to 1 or a byte value up to 255.
    [[nodiscard]] static std::optional<int> parseAlphaValue(QStringView text);
    [[nodiscard]] static QString printColor(quint32 argb, TemplateColorFormat format);
    [[nodiscard]] static QString formatAlpha(int alpha);
    // Case-insensitive format word of a colour field's arguments; Auto for anything unknown.
    [[nodiscard]] static TemplateColorFormat parseColorFormat(QStringView word);
};

} // namespace lw
