// SPDX-License-Identifier: MIT
#pragma once

#include "app/preferences/LanguageControl.h"

namespace lw {

class TranslationSettings;

// The preference start-up's language steps, carried out by the translations.
class TranslationLanguageControl final : public LanguageControl {
  public:
    explicit TranslationLanguageControl(TranslationSettings& translations) : m_translations(translations) {}

    QCoro::Task<void> setLocaleFromTag(QString tag) override;
    QCoro::Task<void> useDeviceLocale() override;
    [[nodiscard]] bool isLeftToRightLocale() const override;

  private:
    TranslationSettings& m_translations;
};

} // namespace lw
