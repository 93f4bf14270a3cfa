// SPDX-License-Identifier: MIT
#pragma once

#include "i18n/sections/TranslationSection.h"

#include <memory>

namespace lw {

// Title and body of one welcome slide.
class WelcomeSlideTexts : public TranslationSection {
  public:
    // Takes the keys by value and moves them into place, so temporaries are not copied. It stores
    // keys, not texts.
    WelcomeSlideTexts(const AppTranslations& root, QString titleKey, QString bodyKey)
        : TranslationSection(root), m_titleKey(std::move(titleKey)), m_bodyKey(std::move(bodyKey)) {}

    // Looked up on each call, so the slide holds no text that could go stale.
    [[nodiscard]] QString title() const { return text(m_titleKey); }
    [[nodiscard]] QString body() const { return text(m_bodyKey); }

  private:
    QString m_titleKey;
    QString m_bodyKey;
};

// The three slides of the welcome page.
class WelcomeSlidesTexts : public TranslationSection {
  public:
    // Takes only the root, as the helper that creates sub-sections requires; the slide keys are
    // set in its definition.
    explicit WelcomeSlidesTexts(const AppTranslations& root);

    // Refers to a member held by value, so it is valid as long as this object is.
    [[nodiscard]] const WelcomeSlideTexts& first() const { return m_first; }
    [[nodiscard]] const WelcomeSlideTexts& second() const { return m_second; }
    [[nodiscard]] const WelcomeSlideTexts& third() const { return m_third; }

  private:
    // Sections cannot be copied, so the slides are constructed in place by the constructor's
    // initialiser list.
    WelcomeSlideTexts m_first;
    WelcomeSlideTexts m_second;
    WelcomeSlideTexts m_third;
};

// The first-run welcome page.
class WelcomeTexts : public TranslationSection {
  public:
    using TranslationSection::TranslationSection;
    ~WelcomeTexts() override;

    // Created on the first call and then reused.
    [[nodiscard]] const WelcomeSlidesTexts& slides() const;

    // Shares its key with CommonTexts::next().
    [[nodiscard]] QString next() const { return text(QStringLiteral("welcomeNext")); }
    [[nodiscard]] QString getStarted() const { return text(QStringLiteral("welcomeGetStarted")); }

  private:
    // Null until slides() is first called.
    mutable std::unique_ptr<WelcomeSlidesTexts> m_slides;
};

} // namespace lw
