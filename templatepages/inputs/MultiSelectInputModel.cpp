// SPDX-License-Identifier: MIT
#include "templatepages/inputs/MultiSelectInputModel.h"

#include "templates/ChoiceValues.h"

#include <QSet>

namespace lw {

// Keeps a multi-select field's chosen options and its raw text in step. start() parses the text
// into m_selected and writes it back joined without a report; a tap rebuilds the selection, writes
// it and reports.
MultiSelectInputModel::MultiSelectInputModel(QObject* parent) : FieldInputModel(parent) {}

void MultiSelectInputModel::setSelected(QStringList selected) {
    if (m_selected == selected)
        return;
    m_selected = std::move(selected);
    Q_EMIT selectedChanged();
}

void MultiSelectInputModel::writeSelection() {
    setFieldText(m_selected.join(ChoiceValues::unitSeparator));
}

void MultiSelectInputModel::start() {
    if (!field())
        return;
    const TemplateField& f = *field();
    setSelected(ChoiceValues::selectedOptions(text(), f.options, &f.optionIndex(), f.separator));
    writeSelection();
}

void MultiSelectInputModel::toggleOption(const QString& option) {
    toggleMultiOption(option, !isSelected(option));
}

void MultiSelectInputModel::toggleMultiOption(const QString& option, bool select) {
    if (!field() || preview())
        return;
    Q_EMIT focusRequested(true);
    QSet<QString> chosen(m_selected.cbegin(), m_selected.cend());
    if (select)
        chosen.insert(option);
    else
        chosen.remove(option);
    QStringList next;
    // Walking the field's options restores their order and drops anything not among them: with
    // options A, B, C and B selected, tapping A gives A, B.
    for (const QString& o : field()->options) {
        if (chosen.contains(o))
            next.append(o);
    }
    setSelected(std::move(next));
    writeSelection();
    report();
}

} // namespace lw
