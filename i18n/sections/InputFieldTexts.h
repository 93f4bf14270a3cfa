// SPDX-License-Identifier: MIT
#pragma once

#include "i18n/sections/TranslationSection.h"

namespace lw {

// Template input controls and prompt cards.
class InputFieldTexts : public TranslationSection {
  public:
    using TranslationSection::TranslationSection;

    [[nodiscard]] QString optionalLabel(const QString& label) const {
        return format(QStringLiteral("editorOptionalLabel"), {{QStringLiteral("label"), label}});
    }
    // `count` is the prompt length in UTF-16 code units.
    [[nodiscard]] QString characterCount(qint64 count) const {
        return plural(QStringLiteral("libraryCharacterCount"), count);
    }
    [[nodiscard]] QString moreCount(qint64 count) const {
        return plural(QStringLiteral("commonMoreCount"), count);
    }
};

} // namespace lw
