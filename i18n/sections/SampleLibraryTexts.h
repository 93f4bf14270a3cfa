// SPDX-License-Identifier: MIT
#pragma once

#include "i18n/sections/SampleCategoryTexts.h"
#include "i18n/sections/TranslationSection.h"

#include <QHash>

#include <memory>

namespace lw {

// The sample library page and the curated sample tree.
class SampleLibraryTexts : public TranslationSection {
  public:
    using TranslationSection::TranslationSection;

    [[nodiscard]] QString pageTitle() const { return text(QStringLiteral("sampleLibraryTitle")); }
    [[nodiscard]] QString intro() const { return text(QStringLiteral("sampleLibraryIntro")); }
    [[nodiscard]] QString overwriteTitle() const {
        return text(QStringLiteral("sampleLibraryOverwriteTitle"));
    }
    [[nodiscard]] QString overwriteMessage() const {
        return text(QStringLiteral("sampleLibraryOverwriteHint"));
    }
    // The nouns shown beside the figures, without the number.
    [[nodiscard]] QString categoriesLabel(qint64 count) const {
        return plural(QStringLiteral("sampleCategoryNoun"), count);
    }
    [[nodiscard]] QString promptsLabel(qint64 count) const {
        return plural(QStringLiteral("samplePromptNoun"), count);
    }

    // The category of that catalogue key ("writing"); the same object on every read.
    [[nodiscard]] const SampleCategoryTexts& category(const QString& categoryKey) const;

  private:
    mutable QHash<QString, std::shared_ptr<SampleCategoryTexts>> m_categories;
};

} // namespace lw
