// SPDX-License-Identifier: MIT
#pragma once

#include "i18n/sections/TranslationSection.h"

namespace lw {

// The trash view.
class TrashTexts : public TranslationSection {
  public:
    using TranslationSection::TranslationSection;

    [[nodiscard]] QString daysLeft(qint64 count) const {
        return plural(QStringLiteral("trashDaysLeft"), count);
    }
};

} // namespace lw
