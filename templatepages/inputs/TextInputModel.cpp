// SPDX-License-Identifier: MIT
#include "templatepages/inputs/TextInputModel.h"

#include "i18n/Translations.h"
#include "templates/NumberValues.h"
#include "templates/TemplateText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHashFunctions>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Keeps the raw text of a text, number or stepper field consistent with what its control shows.
// Everything branches on the mode derived from the current field. In the numeric modes the text is
// read, clamped and printed when the field starts or updates, while typed text is stored as it is
// until it is submitted. User actions store the new text first, then report it and refresh the
// has-text flag. The width functions at the end size the control from the same printed numbers.
QString textUiText(const QString& key) {
    return TranslationSettings::instance().currentTranslations()->text(key);
}

// Counts the characters after the first dot: "1.25" gives 4 - 1 - 1 = 2, and text without a dot
// gives 0.
qsizetype fractionPart(const QString& t) {
    const qsizetype dot = t.indexOf(u'.');
    return dot < 0 ? 0 : t.size() - dot - 1;
}

} // namespace

TextInputModel::TextInputModel(QObject* parent) : FieldInputModel(parent) {
    // The read-only state is computed from the preview flag and the field's type, so a change of
    // either has to be passed on as its own signal for bindings to follow.
    connect(this, &FieldInputModel::previewChanged, this, &TextInputModel::readOnlyChanged);
    connect(this, &FieldInputModel::fieldChanged, this, &TextInputModel::readOnlyChanged);
}

TextInputModel::Mode TextInputModel::modeValue() const {
    if (!field())
        return Mode::Text;
    switch (field()->type) {
    case TemplateFieldType::Number:
        return Mode::Number;
    case TemplateFieldType::Stepper:
        return Mode::Stepper;
    default:
        return field()->block ? Mode::TextArea : Mode::Text;
    }
}

QString TextInputModel::mode() const {
    switch (modeValue()) {
    case Mode::TextArea:
        return u"textArea"_s;
    case Mode::Number:
        return u"number"_s;
    case Mode::Stepper:
        return u"stepper"_s;
    case Mode::Text:
        break;
    }
    return u"text"_s;
}

bool TextInputModel::isNumeric() const {
    const Mode m = modeValue();
    return m == Mode::Number || m == Mode::Stepper;
}

// A stepper's text can't be typed into; its value changes through step(), which therefore tests
// preview() directly instead of this method.
bool TextInputModel::readOnly() const {
    return preview() || modeValue() == Mode::Stepper;
}

int TextInputModel::minLines() const {
    const std::optional<int> n = field() ? field()->minLines : std::nullopt;
    // A missing count or one below 1 falls back to 3.
    return n && *n >= 1 ? *n : 3;
}

int TextInputModel::maxLines() const {
    const std::optional<int> n = field() ? field()->maxLines : std::nullopt;
    // The maximum is raised to the minimum when the two conflict: with minLines 30 and no
    // maxLines, the result is max(25, 30) = 30.
    return std::max(n && *n >= 1 ? *n : 25, minLines());
}

// An empty result means that there is no usable number; callers test for that to move on to their
// next fallback.
QString TextInputModel::printNumberInput(const QString& text) const {
    if (!field())
        return {};
    const TemplateField& f = *field();
    return NumberValues::formatNumberValue(text.trimmed(), f.min, f.max, f.step, f.precision);
}

QString TextInputModel::effectiveNumberText() const {
    if (QString t = printNumberInput(text()); !t.isEmpty())
        return t;
    if (!field())
        return u"0"_s;
    const TemplateField& f = *field();
    if (QString t = printNumberInput(f.defaultValue); !t.isEmpty())
        return t;
    if (f.min) {
        // The minimum is turned into plain text first because printNumberInput takes text; the
        // field's own precision and step are applied there.
        if (QString t = printNumberInput(NumberValues::printNumber(std::nullopt, std::nullopt, *f.min));
            !t.isEmpty())
            return t;
    }
    return u"0"_s;
}

double TextInputModel::effectiveNumber() const {
    return TemplateText::parseDecimal(TemplateText::trimmedView(effectiveNumberText())).value_or(0);
}

bool TextInputModel::canDecrease() const {
    // Compares the effective number rather than the raw text, so an empty box showing its default
    // is judged by that default. Without a field or a minimum there is no lower limit.
    return !(field() && field()->min && effectiveNumber() <= *field()->min);
}

bool TextInputModel::canIncrease() const {
    return !(field() && field()->max && effectiveNumber() >= *field()->max);
}

QString TextInputModel::decreaseTip() const {
    return textUiText(canDecrease() ? u"inputDecrease"_s : u"inputMinimumReached"_s);
}

QString TextInputModel::increaseTip() const {
    return textUiText(canIncrease() ? u"inputIncrease"_s : u"inputMaximumReached"_s);
}

QString TextInputModel::stepperWidthSample() const {
    if (!field())
        return u"0"_s;
    const TemplateField& f = *field();
    QStringList texts;
    const auto add = [&texts](const QString& t) {
        if (!t.isEmpty())
            texts.append(t);
    };
    add(effectiveNumberText());
    add(printNumberInput(f.defaultValue));
    if (f.min)
        add(NumberValues::printNumber(f.precision, f.step, *f.min));
    if (f.max)
        add(NumberValues::printNumber(f.precision, f.step, *f.max));
    if (texts.isEmpty())
        texts.append(u"0"_s);
    qsizetype digits = 1;
    qsizetype decimals = NumberValues::numberDecimals(f.precision, f.step).value_or(0);
    // Without a minimum the value may go below zero, so room for the sign is kept even if no
    // collected text has one.
    bool negative = !f.min || *f.min < 0;
    for (const QString& t : std::as_const(texts)) {
        digits = std::max(digits, NumberValues::integerDigits(t));
        decimals = std::max(decimals, fractionPart(t));
        negative = negative || t.startsWith(u'-');
    }
    QString sample = negative ? u"-"_s : QString();
    sample += QString(digits, u'8');
    if (decimals > 0)
        sample += u'.' + QString(decimals, u'8');
    return sample;
}

QString TextInputModel::filterEdit(const QString& text) const {
    if (modeValue() != Mode::Number)
        return text;
    // Each part of the pattern is optional, so that unfinished input such as "", "-" or "1."
    // passes while the user is still typing. Bounds are not checked here, since "1" may be on its
    // way to "15".
    static const QRegularExpression unsignedNumber(u"^[0-9]*\\.?[0-9]*$"_s);
    static const QRegularExpression signedNumber(u"^-?[0-9]*\\.?[0-9]*$"_s);
    const bool noSign = field() && field()->min && *field()->min >= 0;
    // Text that doesn't match comes back as an empty string, not as the previous text.
    return (noSign ? unsignedNumber : signedNumber).match(text).hasMatch() ? text : QString();
}

void TextInputModel::setHasText(bool hasText) {
    if (m_hasText == hasText)
        return;
    m_hasText = hasText;
    Q_EMIT hasTextChanged();
}

void TextInputModel::start() {
    setHasText(!text().isEmpty());
    // Settling the number on start is not reported, as it is not an edit by the user.
    normalizeNumberInput(false);
}

void TextInputModel::update() {
    normalizeNumberInput(false);
}

void TextInputModel::normalizeNumberInput(bool reportIt) {
    if (!isNumeric())
        return;
    const QString t = effectiveNumberText();
    setFieldText(t);
    setHasText(!t.isEmpty());
    if (reportIt)
        reportText(text());
}

void TextInputModel::edit(const QString& newText) {
    if (readOnly())
        return;
    setFieldText(newText);
    report();
    setHasText(!text().isEmpty());
}

void TextInputModel::submit() {
    if (modeValue() != Mode::Number)
        return;
    normalizeNumberInput(true);
    normalizeNumberInput(true);
}

void TextInputModel::step(bool up) {
    if (!isNumeric() || !field() || preview())
        return;
    Q_EMIT focusRequested(true);
    const TemplateField& f = *field();
    // A missing, zero or negative step counts as 1, so the buttons move the value in the direction
    // they show.
    const double s = f.step && *f.step > 0 ? *f.step : 1;
    double v = effectiveNumber() + (up ? s : -s);
    // Overshoot lands on the bound: at 9 with step 3 and maximum 10, stepping up gives 12, which
    // becomes 10.
    if (f.min && v < *f.min)
        v = *f.min;
    if (f.max && v > *f.max)
        v = *f.max;
    setFieldText(NumberValues::printNumber(f.precision, f.step, v));
    report();
    setHasText(!text().isEmpty());
}

void TextInputModel::paste() {
    if (isNumeric() || readOnly())
        return;
    QString clip = QGuiApplication::clipboard()->text();
    if (clip.isEmpty()) {
        Q_EMIT errorMessage(textUiText(u"commonNothingToPaste"_s));
        return;
    }
    // Outside a text area the line feeds are dropped without a space in their place: "a", a line
    // feed and "b" become "ab".
    if (modeValue() != Mode::TextArea)
        clip.remove(u'\n');
    setFieldText(clip);
    report();
    setHasText(!text().isEmpty());
    Q_EMIT focusRequested(true);
}

void TextInputModel::clear() {
    if (readOnly() || !field() || !field()->controller)
        return;
    field()->controller->setValue(QString(), -1, -1);
    report();
    setHasText(false);
    Q_EMIT focusRequested(false);
}

size_t TextInputModel::inlineWidthKey() const {
    if (!field())
        return 0;
    const TemplateField& f = *field();
    // Covers the texts and number settings that the measured samples are built from. Missing
    // bounds and steps enter as NaN and a missing precision as -1, which keeps "no minimum" apart
    // from a minimum of 0.
    return qHashMulti(0, text(), hint(), static_cast<int>(f.type), f.min.value_or(qQNaN()),
                      f.max.value_or(qQNaN()), f.step.value_or(qQNaN()), f.precision.value_or(-1),
                      f.defaultValue);
}

qreal TextInputModel::computeInlineWidth() const {
    const bool numeric = isNumeric();
    const qreal g = measure(text().isEmpty() ? hint() : text());
    const qreal l = measure(modeValue() == Mode::Stepper ? stepperWidthSample() : hint());
    // Besides the text: its buttons (two for a number, one otherwise), the box's paddings
    // (8 and 4) and room for the caret, so that a value of the widest sample is never cut.
    const qreal e = (numeric ? 2 : 1) * kButtonSize + kTextPadding;
    // The hint, or the stepper's sample, sets the floor for the width of the current text, so a
    // short value doesn't shrink the control below it.
    const qreal lower = clampInlineWidth(l + e, 28 + e, windowWidth());
    return clampInlineWidth(g + e, lower, windowWidth());
}

} // namespace lw
