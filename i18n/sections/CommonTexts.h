// SPDX-License-Identifier: MIT
#pragma once

#include "i18n/sections/TranslationSection.h"

namespace lw {

// Action words shared by many pages.
class CommonTexts : public TranslationSection {
  public:
    using TranslationSection::TranslationSection;

    // WelcomeTexts::next() reads the same "welcomeNext" key, so a change to that catalogue entry
    // shows in both places.
    [[nodiscard]] QString next() const { return text(QStringLiteral("welcomeNext")); }
    [[nodiscard]] QString cancel() const { return text(QStringLiteral("commonCancel")); }
    [[nodiscard]] QString ok() const { return text(QStringLiteral("commonOk")); }
    [[nodiscard]] QString discard() const { return text(QStringLiteral("commonDiscard")); }
    // `import` is a contextual word in C++20, not a reserved one, so it can name a method.
    [[nodiscard]] QString import() const { return text(QStringLiteral("commonImport")); }
};

} // namespace lw
