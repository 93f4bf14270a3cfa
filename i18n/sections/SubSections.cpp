// SPDX-License-Identifier: MIT
#include "i18n/sections/AccountTexts.h"
#include "i18n/sections/SettingsTexts.h"
#include "i18n/sections/WelcomeTexts.h"

namespace lw {

namespace {

// A sub-section is made on its first read and kept by its parent.
template <typename Section>
const Section& subSection(std::unique_ptr<Section>& slot, const TranslationSection& parent) {
    // The slot is the parent's own mutable member, passed by reference, so filling it here is what
    // makes the next call skip the construction.
    if (!slot)
        slot = std::make_unique<Section>(parent.root());
    // The reference points to an object the parent owns and is valid only while the parent lives.
    return *slot;
}

} // namespace

// Defaulted here, where the included headers show the sub-section types in full, as unique_ptr
// needs them when it deletes.
SettingsTexts::~SettingsTexts() = default;
// The section type is deduced from the member, so each accessor only names its slot. A new
// sub-section needs a constructor that takes just the root.
const SettingsGroupTexts& SettingsTexts::group() const {
    return subSection(m_group, *this);
}
const WindowSideTexts& SettingsTexts::windowSide() const {
    return subSection(m_windowSide, *this);
}
const LanguageSettingTexts& SettingsTexts::languageSetting() const {
    return subSection(m_languageSetting, *this);
}
const ThemeColorTexts& SettingsTexts::themeColor() const {
    return subSection(m_themeColor, *this);
}
const ThemeModeTexts& SettingsTexts::themeMode() const {
    return subSection(m_themeMode, *this);
}

AccountTexts::~AccountTexts() = default;
// Follows the same lazy path as the settings sections.
const SyncStatusTexts& AccountTexts::syncStatus() const {
    return subSection(m_syncStatus, *this);
}

// The three slides are built together, when WelcomeTexts::slides() is first called. Only keys are
// fixed here; the texts are looked up on each read.
WelcomeSlidesTexts::WelcomeSlidesTexts(const AppTranslations& root)
    : TranslationSection(root),
      m_first(root, QStringLiteral("welcomeHeadline"), QStringLiteral("welcomeSubtitle")),
      m_second(root, QStringLiteral("welcomeLibraryTitle"), QStringLiteral("welcomeLibraryBody")),
      m_third(root, QStringLiteral("welcomeTemplatesTitle"), QStringLiteral("welcomeTemplatesBody")) {}

WelcomeTexts::~WelcomeTexts() = default;
// Builds all three slides on the first call and keeps them for later ones.
const WelcomeSlidesTexts& WelcomeTexts::slides() const {
    return subSection(m_slides, *this);
}

} // namespace lw
