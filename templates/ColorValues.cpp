// SPDX-License-Identifier: MIT
#include "templates/ColorValues.h"

#include "templates/TemplateText.h"

#include <QRegularExpression>

#include <cmath>

namespace lw {

namespace {

// Converts colour text to a packed 0xAARRGGBB number and back to text in a chosen format.
// parseColor tries the hex forms and then the rgb, argb and rgba functions, whose parts go through
// parseColorChannel and parseAlphaValue before compose packs them. printColor unpacks the number
// again, and formatColorValue joins both directions, giving an empty string for text that is no
// colour. Nothing is clamped: a part out of range makes the whole text unreadable.
int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Pads to two digits, so 10 prints as "0A"; without the padding the digits of the next channel
// would shift.
QString hex2(int v) {
    return QStringLiteral("%1").arg(v, 2, 16, QChar(u'0')).toUpper();
}

// Each part is cast before the shift, since an alpha of 255 moved up 24 bits does not fit a signed
// int. Nothing is masked here, so the callers must pass values from 0 to 255.
quint32 compose(int a, int r, int g, int b) {
    return (quint32(a) << 24) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
}

} // namespace

std::optional<quint32> ColorValues::parseHexColor(QStringView text) {
    QStringView t = TemplateText::trimmedView(text);
    if (t.isEmpty())
        return std::nullopt;
    if (t.startsWith(u'#'))
        t = t.mid(1);
    else if (t.startsWith(u"0x") || t.startsWith(u"0X"))
        t = t.mid(2);
    QString digits;
    if (t.size() == 3 || t.size() == 4) {
        // The short forms double each digit: "#F80" becomes FF8800, and "#8F00" becomes 88FF0000
        // with alpha 88.
        for (QChar c : t)
            digits.append(c).append(c);
    } else {
        digits = t.toString();
    }
    // With eight digits at most, the shifts below fill the 32 bits exactly and lose nothing.
    if (digits.size() != 6 && digits.size() != 8)
        return std::nullopt;
    quint32 value = 0;
    for (QChar c : digits) {
        const int d = hexDigit(c);
        if (d < 0)
            return std::nullopt;
        value = (value << 4) | quint32(d);
    }
    // Six digits carry no alpha, so the colour is made opaque.
    if (digits.size() == 6)
        value |= 0xFF000000u;
    return value;
}

std::optional<quint32> ColorValues::parseColorFunction(QStringView text) {
    const QString t = TemplateText::trimmed(text);
    if (t.isEmpty())
        return std::nullopt;
    // The patterns are static so that they are compiled only once. They are anchored at both ends
    // and want the parenthesis right after the name, so "rgba(" cannot match the rgb pattern. The
    // parts are captured as any text without commas or spaces and checked as numbers afterwards.
    static const QRegularExpression rgb(
        QStringLiteral(R"(^rgb\(\s*([^,\s]+)\s*,\s*([^,\s]+)\s*,\s*([^,\s]+)\s*\)$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression argb(
        QStringLiteral(R"(^argb\(\s*([^,\s]+)\s*,\s*([^,\s]+)\s*,\s*([^,\s]+)\s*,\s*([^,\s]+)\s*\)$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rgba(
        QStringLiteral(R"(^rgba\(\s*([^,\s]+)\s*,\s*([^,\s]+)\s*,\s*([^,\s]+)\s*,\s*([^,\s]+)\s*\)$)"),
        QRegularExpression::CaseInsensitiveOption);

    if (const auto m = rgb.match(t); m.hasMatch()) {
        const auto r = parseColorChannel(m.capturedView(1));
        const auto g = parseColorChannel(m.capturedView(2));
        const auto b = parseColorChannel(m.capturedView(3));
        // Once the shape has matched, a bad part ends the attempt, as no other form could fit the
        // text.
        if (!r || !g || !b)
            return std::nullopt;
        return compose(255, *r, *g, *b);
    }
    if (const auto m = argb.match(t); m.hasMatch()) {
        const auto a = parseAlphaValue(m.capturedView(1));
        const auto r = parseColorChannel(m.capturedView(2));
        const auto g = parseColorChannel(m.capturedView(3));
        const auto b = parseColorChannel(m.capturedView(4));
        if (!a || !r || !g || !b)
            return std::nullopt;
        return compose(*a, *r, *g, *b);
    }
    if (const auto m = rgba.match(t); m.hasMatch()) {
        const auto r = parseColorChannel(m.capturedView(1));
        const auto g = parseColorChannel(m.capturedView(2));
        const auto b = parseColorChannel(m.capturedView(3));
        const auto a = parseAlphaValue(m.capturedView(4));
        if (!a || !r || !g || !b)
            return std::nullopt;
        return compose(*a, *r, *g, *b);
    }
    return std::nullopt;
}

std::optional<quint32> ColorValues::parseColor(QStringView text) {
    if (auto hex = parseHexColor(text))
        return hex;
    return parseColorFunction(text);
}

std::optional<int> ColorValues::parseColorChannel(QStringView text) {
    const auto v = TemplateText::parseInteger(TemplateText::trimmedView(text));
    if (!v || *v < 0 || *v > 255)
        return std::nullopt;
    return static_cast<int>(*v);
}

// Values up to 1 count as fractions and larger ones as bytes: "0.5" gives 127.5, rounded to 128,
// while "1" means fully opaque, not byte 1, and "2" is byte 2.
std::optional<int> ColorValues::parseAlphaValue(QStringView text) {
    const QStringView t = TemplateText::trimmedView(text);
    if (t.isEmpty())
        return std::nullopt;
    const auto v = TemplateText::parseDecimal(t);
    if (!v || *v < 0)
        return std::nullopt;
    double value = *v;
    if (value <= 1.0)
        value *= 255.0;
    else if (value > 255.0)
        return std::nullopt;
    return static_cast<int>(std::round(value));
}

// Three decimals are enough for each byte to come back the same through parseAlphaValue: 128
// prints as "0.502", which is 128.01 of 255 and rounds to 128.
QString ColorValues::formatAlpha(int alpha) {
    QString s = QString::number(alpha / 255.0, 'f', 3);
    // There are always three decimals, so this stops at the point at the latest: 0 goes from
    // "0.000" to "0." and then to "0".
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

QString ColorValues::printColor(quint32 argb, TemplateColorFormat format) {
    const int a = int((argb >> 24) & 0xFF);
    const int r = int((argb >> 16) & 0xFF);
    const int g = int((argb >> 8) & 0xFF);
    const int b = int(argb & 0xFF);
    // Auto shows alpha only when it matters: 0xFF112233 prints as "#112233" and 0x80112233 as
    // "#80112233". An explicit Hex or Rgb drops the alpha.
    if (format == TemplateColorFormat::Auto)
        format = a == 255 ? TemplateColorFormat::Hex : TemplateColorFormat::Hexa;
    switch (format) {
    case TemplateColorFormat::Hex:
        return u'#' + hex2(r) + hex2(g) + hex2(b);
    case TemplateColorFormat::Hexa:
        return u'#' + hex2(a) + hex2(r) + hex2(g) + hex2(b);
    case TemplateColorFormat::Rgb:
        return QStringLiteral("rgb(%1,%2,%3)").arg(r).arg(g).arg(b);
    case TemplateColorFormat::Argb:
        return QStringLiteral("argb(%1,%2,%3,%4)").arg(a).arg(r).arg(g).arg(b);
    case TemplateColorFormat::Rgba:
        return QStringLiteral("rgba(%1,%2,%3,%4)").arg(r).arg(g).arg(b).arg(formatAlpha(a));
    // Auto was replaced above, so it does not get here.
    case TemplateColorFormat::Auto:
        break;
    }
    return {};
}

QString ColorValues::formatColorValue(QStringView text, TemplateColorFormat format) {
    const auto color = parseColor(text);
    return color ? printColor(*color, format) : QString();
}

// "argb" chooses the function form and "aarrggbb" the hex digits, although both put alpha first.
TemplateColorFormat ColorValues::parseColorFormat(QStringView word) {
    const QString w = TemplateText::trimmed(word).toLower();
    if (w == u"hex" || w == u"rrggbb")
        return TemplateColorFormat::Hex;
    if (w == u"hexa" || w == u"aarrggbb" || w == u"hex8")
        return TemplateColorFormat::Hexa;
    if (w == u"rgb")
        return TemplateColorFormat::Rgb;
    if (w == u"argb")
        return TemplateColorFormat::Argb;
    if (w == u"rgba")
        return TemplateColorFormat::Rgba;
    return TemplateColorFormat::Auto;
}

} // namespace lw
