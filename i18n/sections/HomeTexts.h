// SPDX-License-Identifier: MIT
#pragma once

#include "i18n/sections/TranslationSection.h"

namespace lw {

// The main page; the two category texts name the category chosen in the filter.
class HomeTexts : public TranslationSection {
  public:
    using TranslationSection::TranslationSection;

    [[nodiscard]] QString searchInCategory(const QString& category) const {
        return format(QStringLiteral("librarySearchIn"), {{QStringLiteral("category"), category}});
    }
    [[nodiscard]] QString noMatchesInCategory(const QString& category) const {
        return format(QStringLiteral("libraryNoMatchingItemsIn"), {{QStringLiteral("category"), category}});
    }
};

} // namespace lw
