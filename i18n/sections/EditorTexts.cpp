// SPDX-License-Identifier: MIT
#include "i18n/sections/EditorTexts.h"

namespace lw {

// The mutable pointer lets this const method build the section on the first call; later calls
// return the same object.
const TranslationSection& EditorTexts::fieldTypes() const {
    if (!m_fieldTypes) {
        m_fieldTypes = std::make_unique<TranslationSection>(root());
    }
    return *m_fieldTypes;
}

const TranslationSection& EditorTexts::fieldExamples() const {
    // A slot of its own, so reading the examples does not build the field types.
    if (!m_fieldExamples) {
        m_fieldExamples = std::make_unique<TranslationSection>(root());
    }
    return *m_fieldExamples;
}

} // namespace lw
