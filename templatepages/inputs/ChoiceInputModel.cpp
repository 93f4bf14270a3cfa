// SPDX-License-Identifier: MIT
#include "templatepages/inputs/ChoiceInputModel.h"

#include <QHashFunctions>

namespace lw {

// Holds the chosen option and keeps it in step with the field's raw text. start() settles the text
// on a listed option and writes it back without a report; chooseOption() and cycleChoice() store a
// user's change through the same setValue() and setFieldText() steps, then report it. The widths
// are measured from the options and the hint, so a new choice does not resize the control.
ChoiceInputModel::ChoiceInputModel(QObject* parent) : FieldInputModel(parent) {}

QString ChoiceInputModel::resolveControlChoice(const QString& raw) const {
    if (!field() || field()->options.isEmpty())
        return {};
    return field()->optionIndex().contains(raw) ? raw : field()->options.first();
}

bool ChoiceInputModel::canPrevious() const {
    const QStringList opts = options();
    return opts.size() >= 2 && m_value != opts.first();
}

bool ChoiceInputModel::canNext() const {
    const QStringList opts = options();
    return opts.size() >= 2 && m_value != opts.last();
}

void ChoiceInputModel::setValue(const QString& value) {
    if (m_value == value)
        return;
    m_value = value;
    Q_EMIT valueChanged();
}

void ChoiceInputModel::start() {
    setValue(resolveControlChoice(text()));
    setFieldText(m_value);
}

void ChoiceInputModel::chooseOption(const QString& option) {
    if (!field() || preview())
        return;
    const TemplateFieldType type = field()->type;
    // A drop-down skips both the focus request and the repeat test, so picking the current option
    // again still reaches report().
    if (type != TemplateFieldType::Dropdown) {
        Q_EMIT focusRequested(true);
        if (option == m_value)
            return;
    }
    setValue(option);
    setFieldText(option);
    report();
}

void ChoiceInputModel::cycleChoice(int delta) {
    if (!field() || preview())
        return;
    Q_EMIT focusRequested(true);
    const QStringList& opts = field()->options;
    if (opts.isEmpty())
        return;
    const qsizetype n = opts.size();
    const qsizetype i = field()->optionIndex().value(m_value, 0);
    // In C++ % keeps the sign, hence the added n: with three options, index 0 and delta -1, -1 % 3
    // is -1 and (-1 + 3) % 3 gives 2, the last option.
    const QString next = opts.at(((i + delta) % n + n) % n);
    if (next == m_value)
        return;
    setValue(next);
    setFieldText(next);
    report();
}

qreal ChoiceInputModel::widestOptionWidth() const {
    const size_t key = qHashMulti(0, options(), font().toString());
    // The font is in the key because the same options measure differently in another font; the
    // initial -1 forces the first measurement.
    if (m_widest < 0 || key != m_widestKey) {
        m_widest = 0;
        for (const QString& option : options()) {
            if (!option.isEmpty())
                m_widest = std::max(m_widest, measure(option));
        }
        m_widestKey = key;
    }
    return m_widest;
}

size_t ChoiceInputModel::inlineWidthKey() const {
    // The width follows the options and the hint, not the chosen value.
    return qHashMulti(0, options(), hint());
}

qreal ChoiceInputModel::computeInlineWidth() const {
    if (!field())
        return 0;
    if (field()->type == TemplateFieldType::Cycler) {
        const qreal w = std::max(widestOptionWidth(), hint().isEmpty() ? 0.0 : measure(hint()));
        return clampInlineWidth(w + 88, 28 + 88, windowWidth());
    }
    // The drop-down; select chips and radio tiles size themselves.
    return clampInlineWidth(widestOptionWidth() + 56, 84, windowWidth());
}

} // namespace lw
