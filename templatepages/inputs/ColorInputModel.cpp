// SPDX-License-Identifier: MIT
#include "templatepages/inputs/ColorInputModel.h"

#include "templates/ColorValues.h"

#include <algorithm>
#include <cmath>

namespace lw {

namespace {

// Room for the picker button and the paddings beside the value text.
constexpr qreal kInlineExtra = 52;
constexpr qreal kInlineMinimumText = 28;
constexpr float kHoverLightnessStep = 0.08F;

QColor toQColor(quint32 argb) {
    return QColor::fromRgba(argb);
}

// Undoes the sRGB transfer curve for a channel from 0 to 1: a straight line near black, a power
// curve above it. Luminance weights hold only for such linear values.
double linearChannel(double c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

ColorInputModel::ColorInputModel(QObject* parent) : FieldInputModel(parent) {
    // The colour is not stored but parsed from the text on each read, so a text change has to be
    // passed on as a colour change or bound views would keep the old swatch.
    connect(this, &FieldInputModel::textChanged, this, &ColorInputModel::colorChanged);
    // Translucent colours are mixed with the surface, so a new surface changes the swatch, hover
    // and content colours too.
    connect(this, &ColorInputModel::surfaceColorChanged, this, &ColorInputModel::colorChanged);
}

void ColorInputModel::setSurfaceColor(const QColor& color) {
    if (m_surface == color)
        return;
    m_surface = color;
    Q_EMIT surfaceColorChanged();
}

TemplateColorFormat ColorInputModel::colorFormat() const {
    return field() ? field()->colorFormat : TemplateColorFormat::Auto;
}

std::optional<quint32> ColorInputModel::color() const {
    return ColorValues::parseColor(text());
}

QColor ColorInputModel::fillColor() const {
    const auto c = color();
    return c ? toQColor(*c) : QColor(Qt::transparent);
}

QColor ColorInputModel::swatchBackground() const {
    const auto c = color();
    return c ? colorSwatchBackground(*c, m_surface) : QColor(Qt::transparent);
}

QColor ColorInputModel::hoverColor() const {
    const auto c = color();
    return c ? colorHoverShade(colorSwatchBackground(*c, m_surface)) : QColor(Qt::transparent);
}

QColor ColorInputModel::contentColor() const {
    return isLightColor(swatchBackground()) ? QColor(Qt::black) : QColor(Qt::white);
}

QVariant ColorInputModel::pickerInitialColor() const {
    return m_pickerInitial ? QVariant::fromValue(*m_pickerInitial) : QVariant();
}

void ColorInputModel::start() {
    normalizeColorInput();
}

void ColorInputModel::normalizeColorInput() {
    const QString normalized = ColorValues::formatColorValue(text(), colorFormat());
    // An empty result leaves the raw text as it stands, so a value that cannot be formatted is not
    // erased.
    if (!normalized.isEmpty())
        setColorInputValue(normalized, false);
}

void ColorInputModel::setColorInputValue(const QString& text, bool reportIt) {
    setFieldText(text);
    if (reportIt)
        reportText(text);
}

void ColorInputModel::pick() {
    if (!field() || preview())
        return;
    Q_EMIT focusRequested(true);
    // The picker's start state is settled and announced before openPicker(), so that the view
    // opens with this tap's colour and alpha choice, not those of the last one.
    m_pickerInitial = color();
    m_pickerShowAlpha = colorInputWantsAlpha(colorFormat(), m_pickerInitial);
    Q_EMIT pickerStateChanged();
    openPicker();
}

void ColorInputModel::choose(quint32 argb) {
    if (!field())
        return;
    setColorInputValue(ColorValues::printColor(argb, colorFormat()), true);
}

bool ColorInputModel::colorInputWantsAlpha(TemplateColorFormat format, std::optional<quint32> argb) {
    switch (format) {
    case TemplateColorFormat::Hex:
    case TemplateColorFormat::Rgb:
        return false;
    case TemplateColorFormat::Hexa:
    case TemplateColorFormat::Argb:
    case TemplateColorFormat::Rgba:
        return true;
    case TemplateColorFormat::Auto:
        break;
    }
    // Only Auto gets here. The top byte is the alpha: 0x80FF0000 gives 0x80 and so true,
    // 0xFFFF0000 gives false, and no colour gives false.
    return argb && (*argb >> 24) < 0xFF;
}

QColor ColorInputModel::colorSwatchBackground(quint32 argb, const QColor& surface) {
    const QColor c = toQColor(argb);
    if (c.alpha() == 255)
        return c;
    const double a = c.alphaF();
    // Source-over mixing per channel, treating the surface as opaque: black at alpha 0x80 over
    // white has a of about 0.502, so each channel becomes 0 * 0.502 + 1 * 0.498, a mid grey.
    const auto mix = [a](double over, double under) { return over * a + under * (1 - a); };
    return QColor::fromRgbF(static_cast<float>(mix(c.redF(), surface.redF())),
                            static_cast<float>(mix(c.greenF(), surface.greenF())),
                            static_cast<float>(mix(c.blueF(), surface.blueF())));
}

QColor ColorInputModel::colorHoverShade(const QColor& color) {
    QColor opaque = color;
    opaque.setAlpha(255);
    float h = 0;
    float s = 0;
    float l = 0;
    opaque.getHslF(&h, &s, &l);
    // White goes from lightness 1 to 0.92 and black from 0 to 0.08, so both ends still show a
    // change on hover; the clamp keeps the result in the range fromHslF() accepts.
    l = std::clamp(l + (isLightColor(opaque) ? -kHoverLightnessStep : kHoverLightnessStep), 0.0F, 1.0F);
    // Greys have no hue (-1); any hue will do at zero saturation.
    return QColor::fromHslF(std::max(h, 0.0F), s, l);
}

bool ColorInputModel::isLightColor(const QColor& color) {
    const double luminance = 0.2126 * linearChannel(color.redF()) + 0.7152 * linearChannel(color.greenF()) +
                             0.0722 * linearChannel(color.blueF());
    // Amounts to a luminance above about 0.337, since the square root of 0.15 is about 0.387. Pure
    // green has 0.7152 and counts as light; the grey 0x808080 has about 0.216 and counts as dark.
    // Alpha plays no part, which is why translucent colours are composited first.
    return (luminance + 0.05) * (luminance + 0.05) > 0.15;
}

qreal ColorInputModel::computeInlineWidth() const {
    // An empty field is sized by its hint, and the minimum passed on is 52 + 28 = 80.
    const qreal w = measure(text().isEmpty() ? hint() : text());
    return clampInlineWidth(w + kInlineExtra, kInlineExtra + kInlineMinimumText, windowWidth());
}

} // namespace lw
