// SPDX-License-Identifier: MIT
#include "i18n/sections/SampleTexts.h"

#include "i18n/sections/SampleCatalogueKeys.h"

namespace lw {

// Both keys are built once here, so title() and prompt() are plain lookups and the category need
// not be stored.
SampleTexts::SampleTexts(const AppTranslations& root, const QString& category, const QString& sample)
    : TranslationSection(root), m_titleKey(sampleTitleKey(category, sample)),
      m_promptKey(samplePromptKey(category, sample)) {}

} // namespace lw
