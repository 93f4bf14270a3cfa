// SPDX-License-Identifier: MIT
#pragma once

#include "i18n/sections/TranslationSection.h"

#include <memory>

namespace lw {

// The prompt editor; the field type names and the example labels are sub-sections.
class EditorTexts : public TranslationSection {
  public:
    using TranslationSection::TranslationSection;

    [[nodiscard]] QString insert() const { return text(QStringLiteral("editorInsert")); }
    [[nodiscard]] QString inputControls() const { return text(QStringLiteral("editorInputControls")); }
    [[nodiscard]] QString exampleOption1() const { return text(QStringLiteral("editorExampleOption1")); }
    [[nodiscard]] QString exampleOption2() const { return text(QStringLiteral("editorExampleOption2")); }

    // Both sub-sections are plain TranslationSection objects without named accessors, so a caller
    // passes the key itself to text(). The references stay valid as long as this EditorTexts
    // lives.
    [[nodiscard]] const TranslationSection& fieldTypes() const;
    [[nodiscard]] const TranslationSection& fieldExamples() const;

  private:
    // Null until the first read, and mutable so that the const accessor can fill it.
    mutable std::unique_ptr<TranslationSection> m_fieldTypes;
    mutable std::unique_ptr<TranslationSection> m_fieldExamples;
};

} // namespace lw
