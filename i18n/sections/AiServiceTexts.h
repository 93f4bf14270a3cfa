// SPDX-License-Identifier: MIT
#pragma once

#include "i18n/sections/TranslationSection.h"

namespace lw {

// The AI service chooser.
class AiServiceTexts : public TranslationSection {
  public:
    using TranslationSection::TranslationSection;

    [[nodiscard]] QString openAppOrWebsite(const QString& service) const {
        return format(QStringLiteral("sendOpenAppOrWebsite"), {{QStringLiteral("service"), service}});
    }
};

} // namespace lw
