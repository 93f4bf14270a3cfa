// SPDX-License-Identifier: MIT
#pragma once

#include "i18n/sections/TranslationSection.h"

namespace lw {

// One sample of the curated library: its title and its prompt template.
class SampleTexts : public TranslationSection {
  public:
    SampleTexts(const AppTranslations& root, const QString& category, const QString& sample);

    [[nodiscard]] QString title() const { return text(m_titleKey); }
    [[nodiscard]] QString prompt() const { return text(m_promptKey); }

  private:
    QString m_titleKey;
    QString m_promptKey;
};

} // namespace lw
