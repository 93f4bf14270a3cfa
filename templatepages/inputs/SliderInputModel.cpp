// SPDX-License-Identifier: MIT
#include "templatepages/inputs/SliderInputModel.h"

#include "templates/NumberValues.h"
#include "templates/TemplateText.h"

#include <QHashFunctions>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace lw {

// Keeps a number on the slider's grid and its printed form in the field's text. The bounds and
// step come from the field with fallbacks, and snapSliderValue() applies them to every value
// stored. start() settles the first value silently, while move() follows the user and reports.
SliderInputModel::SliderInputModel(QObject* parent) : FieldInputModel(parent) {}

double SliderInputModel::sliderMin() const {
    return field() && field()->min ? *field()->min : 0;
}

double SliderInputModel::sliderMax() const {
    const double lo = sliderMin();
    const double hi = field() && field()->max ? *field()->max : lo + 100;
    // The range stays above zero even when the maximum is not above the minimum, which the
    // division and clamping below rely on.
    return hi > lo ? hi : lo + 1;
}

double SliderInputModel::sliderStep() const {
    const double s = field() && field()->step && *field()->step > 0 ? *field()->step : 1;
    // A step wider than the range shrinks to it: 0 to 5 with step 10 uses 5.
    return std::min(s, sliderMax() - sliderMin());
}

std::optional<int> SliderInputModel::divisions() const {
    // 0 to 10 in steps of 3 gives 3.33, so 3 divisions. Beyond 1000 there are none and stepSize()
    // returns 0.
    const double n = std::round((sliderMax() - sliderMin()) / sliderStep());
    if (n >= 1 && n <= 1000)
        return static_cast<int>(n);
    return std::nullopt;
}

double SliderInputModel::stepSize() const {
    return divisions() ? sliderStep() : 0;
}

double SliderInputModel::snapSliderValue(double x) const {
    const double lo = sliderMin();
    const double hi = sliderMax();
    const double step = sliderStep();
    // The grid is counted from the minimum, not from zero. The second clamp matters when the range
    // is no multiple of the step: on 0 to 10 with step 4, 10 rounds to 3 steps, or 12, and is
    // brought back to 10.
    x = std::clamp(x, lo, hi);
    // std::round rounds halves away from zero.
    x = std::clamp(lo + std::round((x - lo) / step) * step, lo, hi);
    return field() ? NumberValues::roundToDecimals(field()->precision, field()->step, x) : x;
}

double SliderInputModel::initialSliderValue() const {
    // The current text wins, then the default, then the minimum.
    if (const std::optional<double> v = TemplateText::parseDecimal(TemplateText::trimmedView(text())))
        return snapSliderValue(*v);
    if (field()) {
        if (const std::optional<double> v =
                TemplateText::parseDecimal(TemplateText::trimmedView(field()->defaultValue)))
            return snapSliderValue(*v);
    }
    return sliderMin();
}

void SliderInputModel::setSliderValue(bool reportIt, double x) {
    // Needs a field; both callers check for one first.
    const QString t = NumberValues::printNumber(field()->precision, field()->step, x);
    setFieldText(t);
    if (reportIt)
        reportText(t);
}

void SliderInputModel::start() {
    if (!field())
        return;
    m_value = initialSliderValue();
    Q_EMIT valueChanged();
    setSliderValue(false, m_value);
}

void SliderInputModel::move(double x) {
    if (!field() || preview())
        return;
    Q_EMIT focusRequested(true);
    m_value = snapSliderValue(x);
    Q_EMIT valueChanged();
    setSliderValue(true, m_value);
}

QString SliderInputModel::sliderWidthSample() const {
    if (!field())
        return u"8"_s;
    const TemplateField& f = *field();
    // Both ends are measured as they would be printed. A range of -5 to 100 with one decimal gives
    // the sample -888.8.
    const QString a = NumberValues::printNumber(f.precision, f.step, snapSliderValue(sliderMin()));
    const QString b = NumberValues::printNumber(f.precision, f.step, snapSliderValue(sliderMax()));
    QString sample = a.startsWith(u'-') || b.startsWith(u'-') ? u"-"_s : QString();
    sample += QString(std::max(NumberValues::integerDigits(a), NumberValues::integerDigits(b)), u'8');
    const int decimals = NumberValues::numberDecimals(f.precision, f.step).value_or(0);
    if (decimals > 0)
        sample += u'.' + QString(decimals, u'8');
    return sample;
}

qreal SliderInputModel::sliderLabelWidth() const {
    return std::ceil(measure(sliderWidthSample()));
}

size_t SliderInputModel::inlineWidthKey() const {
    // The text is left out of the key, so dragging does not measure again.
    return qHashMulti(0, sliderMin(), sliderMax(), sliderStep(),
                      field() ? field()->precision.value_or(-1) : -1);
}

qreal SliderInputModel::computeInlineWidth() const {
    // 176 px of slider and the value box of the label width plus 24.
    return std::min<qreal>(200 + sliderLabelWidth(), std::max<qreal>(windowWidth(), 0));
}

} // namespace lw
