// SPDX-License-Identifier: MIT
#include "templates/TemplateField.h"

namespace lw {

// Builds the option lookup on the first call and returns the same table from then on, so the
// options must be complete before that call.
const QHash<QString, int>& TemplateField::optionIndex() const {
    if (!m_optionIndex)
        m_optionIndex = buildOptionIndex(options);
    return *m_optionIndex;
}

QHash<QString, int> TemplateField::buildOptionIndex(const QStringList& options) {
    QHash<QString, int> index;
    index.reserve(options.size());
    for (int i = 0; i < options.size(); ++i)
        index.insert(options[i], i);
    return index;
}

} // namespace lw
