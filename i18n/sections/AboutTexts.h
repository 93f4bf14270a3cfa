// SPDX-License-Identifier: MIT
#pragma once

#include "i18n/sections/TranslationSection.h"

namespace lw {

// The about box.
class AboutTexts : public TranslationSection {
  public:
    using TranslationSection::TranslationSection;

    // The version is passed on as given, without localising its digits; where it stands is up to
    // each language's "{version}".
    [[nodiscard]] QString versionLabel(const QString& version) const {
        return format(QStringLiteral("aboutVersion"), {{QStringLiteral("version"), version}});
    }
};

} // namespace lw
