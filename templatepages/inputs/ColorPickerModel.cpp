// SPDX-License-Identifier: MIT
#include "templatepages/inputs/ColorPickerModel.h"

#include "templatepages/inputs/ColorInputModel.h"
#include "templatepages/inputs/ColorPalette.h"
#include "templates/ColorValues.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Keeps one current colour in step with the palette, the wheel, the opacity and the colour code.
// RGB and alpha are stored apart from hue, saturation and value: setColor derives the wheel's
// values from a colour, setHsv derives the colour from the wheel's values, and both then call
// followSwatch and emit changed. User actions emit picked after changed, so its listeners read the
// new state; setInitialColor, setShowAlpha and showColor do not emit picked.
constexpr quint32 kRgbMask = 0xFFFFFFu;

QVariantMap entry(const QString& name, const QString& textKey, quint32 argb, bool selected) {
    const QColor color = QColor::fromRgba(argb);
    return {{u"name"_s, name},
            {u"textKey"_s, textKey},
            {u"color"_s, color},
            {u"selected"_s, selected},
            {u"markColor"_s, ColorInputModel::isLightColor(color) ? QColor(Qt::black) : QColor(Qt::white)}};
}

} // namespace

// Goes through setColor because the member defaults hold the red RGB but zeros for saturation and
// value, which would put the wheel's handles in the wrong place.
ColorPickerModel::ColorPickerModel(QObject* parent) : QObject(parent) {
    setColor(kDefaultColor);
}

QVariant ColorPickerModel::initialColor() const {
    return m_initial ? QVariant::fromValue(*m_initial) : QVariant();
}

// Null or a value that does not convert to an unsigned number leaves m_initial empty, so
// initialColor() reads back null while the picker shows kDefaultColor.
void ColorPickerModel::setInitialColor(const QVariant& color) {
    std::optional<quint32> initial;
    if (color.isValid() && !color.isNull()) {
        bool ok = false;
        const quint32 argb = color.toUInt(&ok);
        if (ok)
            initial = argb;
    }
    m_initial = initial;
    setColor(initial.value_or(kDefaultColor));
    Q_EMIT initialColorChanged();
}

void ColorPickerModel::setShowAlpha(bool show) {
    if (m_showAlpha == show)
        return;
    m_showAlpha = show;
    Q_EMIT changed();
}

// The stored alpha survives while the opacity is not offered: 0x80F44336 reads as 0xFFF44336 until
// showAlpha is turned on, so the two properties can be set in either order.
quint32 ColorPickerModel::currentColor() const {
    const quint32 a = m_showAlpha ? quint32(m_alpha) : 0xFFu;
    return (a << 24) | m_rgb;
}

QColor ColorPickerModel::contentColor() const {
    return ColorInputModel::isLightColor(opaqueColor()) ? QColor(Qt::black) : QColor(Qt::white);
}

QString ColorPickerModel::codeText() const {
    return colorCode(currentColor(), m_showAlpha);
}

QString ColorPickerModel::colorCode(quint32 argb, bool withAlpha) {
    return withAlpha ? u"%1"_s.arg(argb, 8, 16, QChar(u'0')).toUpper()
                     : u"%1"_s.arg(argb & kRgbMask, 6, 16, QChar(u'0')).toUpper();
}

std::optional<quint32> ColorPickerModel::parseColorCode(const QString& text) {
    return ColorValues::parseColor(text);
}

// The shown swatch is asked first, so a colour held by several swatches does not make the palette
// jump away from the one in use. Returns -1 for a colour outside the palette.
int ColorPickerModel::selectedSwatch() const {
    const QList<ColorSwatch>& palette = colorPalette();
    if (m_shownSwatch >= 0 && m_shownSwatch < palette.size() && palette.at(m_shownSwatch).shadeOf(m_rgb) >= 0)
        return m_shownSwatch;
    for (qsizetype i = 0; i < palette.size(); ++i) {
        if (palette.at(i).shadeOf(m_rgb) >= 0)
            return static_cast<int>(i);
    }
    return -1;
}

QVariantList ColorPickerModel::swatches() const {
    const int selected = selectedSwatch();
    QVariantList out;
    const QList<ColorSwatch>& palette = colorPalette();
    for (qsizetype i = 0; i < palette.size(); ++i)
        out.append(entry(palette.at(i).name, swatchTextKey(palette.at(i).name), palette.at(i).primary,
                         i == selected));
    return out;
}

// The shown swatch can outlive a match: after a free choice on the wheel its shades are still
// listed, with none of them selected.
QVariantList ColorPickerModel::shades() const {
    QVariantList out;
    const QList<ColorSwatch>& palette = colorPalette();
    if (m_shownSwatch < 0 || m_shownSwatch >= palette.size())
        return out;
    for (const ColorShade& shade : palette.at(m_shownSwatch).shades)
        out.append(entry(shade.name, QString(), shade.argb, (shade.argb & kRgbMask) == m_rgb));
    return out;
}

// "red" becomes "colorRed". The empty check is needed because front() must not be called on an
// empty string.
QString ColorPickerModel::swatchTextKey(const QString& name) {
    return name.isEmpty() ? QString() : u"color"_s + name.front().toUpper() + name.mid(1);
}

QColor ColorPickerModel::hueColor() const {
    return QColor::fromHsvF(static_cast<float>(m_hue / 360), 1, 1);
}

QPointF ColorPickerModel::squareHandle() const {
    return ColorWheelGeometry::saturationValuePoint(m_saturation, m_value);
}

// Stores the RGB bits exactly as given, without a round trip through HSV. getHsvF reports a hue of
// -1 for greys, hence the test before m_hue is written.
void ColorPickerModel::setColor(quint32 argb) {
    m_rgb = argb & kRgbMask;
    m_alpha = int(argb >> 24);
    const QColor c = QColor::fromRgb(m_rgb | 0xFF000000u);
    float h = 0;
    float s = 0;
    float v = 0;
    c.getHsvF(&h, &s, &v);
    // A grey has no hue of its own: the ring stays where it was.
    if (h >= 0)
        m_hue = h * 360;
    m_saturation = s;
    m_value = v;
    // Must come after m_rgb is set, which the search reads, and before changed, so that the shades
    // list is already right when listeners read it.
    followSwatch();
    Q_EMIT changed();
}

// The inner fmod may leave a negative rest, so a turn is added and taken off again: -10 becomes
// 350, and 370 becomes 10. The wheel's values are kept as passed rather than read back from the
// rounded RGB, so dragging down to black loses neither hue nor saturation.
void ColorPickerModel::setHsv(qreal hue, qreal saturation, qreal value) {
    m_hue = std::fmod(std::fmod(hue, 360) + 360, 360);
    m_saturation = std::clamp(saturation, 0.0, 1.0);
    m_value = std::clamp(value, 0.0, 1.0);
    m_rgb = QColor::fromHsvF(static_cast<float>(m_hue / 360), static_cast<float>(m_saturation),
                             static_cast<float>(m_value))
                .rgb() &
            kRgbMask;
    followSwatch();
    Q_EMIT changed();
}

void ColorPickerModel::followSwatch() {
    if (const int s = selectedSwatch(); s >= 0)
        m_shownSwatch = s;
}

// With 21 items, one row down from 3 gives 8, but from 18 it would give 23, so the cursor stays at
// 18. A step right from 4 runs on to 5, the start of the next row. An empty grid gives 0.
int ColorPickerModel::gridStep(int index, int count, int dx, int dy) {
    if (count <= 0)
        return 0;
    const int next = index + dx + dy * kPaletteColumns;
    if (next < 0 || next >= count)
        return std::clamp(index, 0, count - 1);
    return next;
}

void ColorPickerModel::chooseSwatch(int index) {
    const QList<ColorSwatch>& palette = colorPalette();
    if (index < 0 || index >= palette.size())
        return;
    // Set before setColor, so that selectedSwatch finds the chosen swatch first even if another
    // one holds the same colour.
    m_shownSwatch = index;
    setColor((quint32(m_alpha) << 24) | (palette.at(index).primary & kRgbMask));
    Q_EMIT picked();
}

void ColorPickerModel::chooseShade(int index) {
    const QList<ColorSwatch>& palette = colorPalette();
    if (m_shownSwatch < 0 || m_shownSwatch >= palette.size())
        return;
    const QList<ColorShade>& shades = palette.at(m_shownSwatch).shades;
    if (index < 0 || index >= shades.size())
        return;
    setColor((quint32(m_alpha) << 24) | (shades.at(index).argb & kRgbMask));
    Q_EMIT picked();
}

// The part has to be stored before dragWheel runs, since that acts on m_dragging. The press itself
// thus already picks a colour; outside both parts nothing changes.
bool ColorPickerModel::pressWheel(QPointF point) {
    m_dragging = ColorWheelGeometry::partAt(point);
    dragWheel(point);
    return m_dragging != ColorWheelGeometry::Part::None;
}

// Follows the part grabbed at the press, not the one under the point, so a drag may leave the ring
// or the square and still steer it.
void ColorPickerModel::dragWheel(QPointF point) {
    switch (m_dragging) {
    case ColorWheelGeometry::Part::Ring:
        setHsv(ColorWheelGeometry::hueAt(point), m_saturation, m_value);
        break;
    case ColorWheelGeometry::Part::Square: {
        const QPointF sv = ColorWheelGeometry::saturationValueAt(point);
        setHsv(m_hue, sv.x(), sv.y());
        break;
    }
    case ColorWheelGeometry::Part::None:
        return;
    }
    Q_EMIT picked();
}

void ColorPickerModel::releaseWheel() {
    m_dragging = ColorWheelGeometry::Part::None;
}

// setHsv wraps the sum: 350 plus 15 ends at 5.
void ColorPickerModel::nudgeHue(qreal degrees) {
    setHsv(m_hue + degrees, m_saturation, m_value);
    Q_EMIT picked();
}

void ColorPickerModel::nudgeSquare(qreal saturation, qreal value) {
    setHsv(m_hue, m_saturation + saturation, m_value + value);
    Q_EMIT picked();
}

void ColorPickerModel::showColor(quint32 argb) {
    // With no opacity on offer a difference in alpha alone counts as no change. Going on to
    // setColor would rederive the wheel's values, which for black would reset the saturation to 0.
    if (argb == currentColor() || (!m_showAlpha && (argb & kRgbMask) == m_rgb))
        return;
    setColor(argb);
}

void ColorPickerModel::setAlpha(qreal alpha) {
    if (!m_showAlpha)
        return;
    // Rounds before comparing, so a slider moving between 127.6 and 128.2 stays at 128 and reports
    // no further pick.
    const int a = std::clamp(static_cast<int>(std::lround(alpha)), 0, 255);
    if (a == m_alpha)
        return;
    m_alpha = a;
    Q_EMIT changed();
    Q_EMIT picked();
}

bool ColorPickerModel::applyCode(const QString& text) {
    const std::optional<quint32> argb = parseColorCode(text);
    if (!argb)
        return false;
    // Without the opacity the stored alpha becomes 255 too, so a hidden value from the code cannot
    // appear when showAlpha is turned on later.
    setColor(m_showAlpha ? *argb : (*argb | 0xFF000000u));
    Q_EMIT picked();
    return true;
}

void ColorPickerModel::copyCode() const {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(codeText());
}

bool ColorPickerModel::pasteCode() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && applyCode(clipboard->text());
}

} // namespace lw
