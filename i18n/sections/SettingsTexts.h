// SPDX-License-Identifier: MIT
#pragma once

#include "i18n/sections/TranslationSection.h"

#include <memory>

namespace lw {

// Headings of the groups of the settings list.
class SettingsGroupTexts : public TranslationSection {
  public:
    using TranslationSection::TranslationSection;

    // An account key, not a settings one: the heading is shared with whatever else reads
    // "accountSectionTitle".
    [[nodiscard]] QString account() const { return text(QStringLiteral("accountSectionTitle")); }
    // Reads a library key, so rewording "libraryPrompts" in the catalogue also changes this
    // settings heading.
    [[nodiscard]] QString prompts() const { return text(QStringLiteral("libraryPrompts")); }
    [[nodiscard]] QString backupRestore() const {
        return text(QStringLiteral("settingsSectionBackupRestore"));
    }
    [[nodiscard]] QString colorsUi() const { return text(QStringLiteral("settingsSectionColorsUi")); }
    [[nodiscard]] QString appearance() const { return text(QStringLiteral("settingsSectionAppearance")); }
    [[nodiscard]] QString hotkeys() const { return text(QStringLiteral("settingsSectionHotkeys")); }
    [[nodiscard]] QString application() const { return text(QStringLiteral("settingsSectionApplication")); }
};

// The two labels of the window-side setting.
class WindowSideTexts : public TranslationSection {
  public:
    using TranslationSection::TranslationSection;

    [[nodiscard]] QString left() const { return text(QStringLiteral("settingsPositionLeft")); }
    [[nodiscard]] QString right() const { return text(QStringLiteral("settingsPositionRight")); }
    // Maps the flag to its label: true gives right(), false gives left(). A caller holding the
    // setting as a bool needs no branch of its own.
    [[nodiscard]] QString label(bool onRight) const { return onRight ? right() : left(); }
};

// The language row while no language is chosen (the device language is followed).
class LanguageSettingTexts : public TranslationSection {
  public:
    using TranslationSection::TranslationSection;

    // Has its own key, apart from ThemeModeTexts::system(), so the two "system" labels can be
    // worded differently in a translation.
    [[nodiscard]] QString system() const { return text(QStringLiteral("settingsUiLanguageSystem")); }
};

// The accent colour row: no colour chosen, the default colour, any other colour.
class ThemeColorTexts : public TranslationSection {
  public:
    using TranslationSection::TranslationSection;

    // The class does not know the current colour; the caller decides which of the three labels
    // applies.
    [[nodiscard]] QString dynamic() const { return text(QStringLiteral("settingsAccentDynamic")); }
    [[nodiscard]] QString defaultColor() const { return text(QStringLiteral("settingsAccentDefault")); }
    [[nodiscard]] QString custom() const { return text(QStringLiteral("settingsAccentCustom")); }
};

// One label per theme mode.
class ThemeModeTexts : public TranslationSection {
  public:
    using TranslationSection::TranslationSection;

    // No mode is passed in: the caller maps its theme mode to one of these three accessors, so a
    // new mode needs a new accessor and a new key.
    [[nodiscard]] QString system() const { return text(QStringLiteral("settingsThemeSystem")); }
    [[nodiscard]] QString light() const { return text(QStringLiteral("settingsThemeLight")); }
    [[nodiscard]] QString dark() const { return text(QStringLiteral("settingsThemeDark")); }
};

// The settings list, its tiles and the language dialog's title.
class SettingsTexts : public TranslationSection {
  public:
    using TranslationSection::TranslationSection;
    // Destroys the sub-sections along with this object, so a reference obtained from group() or
    // the other section accessors must not be kept longer than the SettingsTexts itself.
    ~SettingsTexts() override;

    // Like the four accessors after it, this creates its section on the first call and returns the
    // same object from then on. The bodies are in SubSections.cpp and share one helper.
    [[nodiscard]] const SettingsGroupTexts& group() const;
    [[nodiscard]] const WindowSideTexts& windowSide() const;
    // Holds the value shown in the language row; the row's own label is language() below.
    [[nodiscard]] const LanguageSettingTexts& languageSetting() const;
    [[nodiscard]] const ThemeColorTexts& themeColor() const;
    [[nodiscard]] const ThemeModeTexts& themeMode() const;

    [[nodiscard]] QString title() const { return text(QStringLiteral("settingsTitle")); }
    // Label of the row only. The text for "no language chosen" comes from
    // languageSetting().system().
    [[nodiscard]] QString language() const { return text(QStringLiteral("settingsUiLanguage")); }
    [[nodiscard]] QString editTranslation() const { return text(QStringLiteral("settingsEditTranslation")); }
    [[nodiscard]] QString theme() const { return text(QStringLiteral("settingsTheme")); }
    [[nodiscard]] QString accentColor() const { return text(QStringLiteral("settingsAccentColor")); }
    // Not the same entry as themeColor().dynamic(): this one reads "settingsDynamicColor", that
    // one "settingsAccentDynamic", so a change of wording may need both.
    [[nodiscard]] QString dynamicColor() const { return text(QStringLiteral("settingsDynamicColor")); }
    // Label of the setting whose two values come from windowSide().
    [[nodiscard]] QString position() const { return text(QStringLiteral("settingsPosition")); }
    [[nodiscard]] QString animateSliding() const { return text(QStringLiteral("settingsAnimateSliding")); }
    [[nodiscard]] QString showAtScreenEdge() const {
        return text(QStringLiteral("settingsShowAtScreenEdge"));
    }
    [[nodiscard]] QString hideTopBar() const { return text(QStringLiteral("settingsHideTopBar")); }
    [[nodiscard]] QString hideBottomBar() const { return text(QStringLiteral("settingsHideBottomBar")); }
    [[nodiscard]] QString newItemsAtTop() const { return text(QStringLiteral("settingsNewItemsAtTop")); }
    [[nodiscard]] QString expandByDefault() const { return text(QStringLiteral("settingsExpandByDefault")); }
    [[nodiscard]] QString rememberInputs() const { return text(QStringLiteral("settingsRememberInputs")); }
    // Reads the same key as SampleLibraryTexts::pageTitle(), so the settings row and the page it
    // names carry the same words.
    [[nodiscard]] QString samplePrompts() const { return text(QStringLiteral("sampleLibraryTitle")); }
    [[nodiscard]] QString startAutomatically() const {
        return text(QStringLiteral("settingsStartAutomatically"));
    }
    [[nodiscard]] QString sendFeedback() const { return text(QStringLiteral("settingsSendFeedback")); }
    [[nodiscard]] QString homepage() const { return text(QStringLiteral("settingsHomepage")); }
    [[nodiscard]] QString about() const { return text(QStringLiteral("settingsAbout")); }
    [[nodiscard]] QString exportData() const { return text(QStringLiteral("settingsExportData")); }
    // Goes with exportData(), as importDataHint() goes with importData(). Title and hint are
    // separate keys, so each can be shown alone.
    [[nodiscard]] QString exportDataHint() const { return text(QStringLiteral("settingsExportDataHint")); }
    [[nodiscard]] QString importData() const { return text(QStringLiteral("settingsImportData")); }
    [[nodiscard]] QString importDataHint() const { return text(QStringLiteral("settingsImportDataHint")); }
    // The one accessor here that reads a tray key; renaming keys by the "settings" prefix would
    // miss it.
    [[nodiscard]] QString showApp() const { return text(QStringLiteral("trayShowApp")); }

  private:
    // The five slots start null and are filled by the const accessors, hence mutable. Each section
    // is owned here and holds only a pointer to the root, not to this object.
    mutable std::unique_ptr<SettingsGroupTexts> m_group;
    mutable std::unique_ptr<WindowSideTexts> m_windowSide;
    mutable std::unique_ptr<LanguageSettingTexts> m_languageSetting;
    mutable std::unique_ptr<ThemeColorTexts> m_themeColor;
    mutable std::unique_ptr<ThemeModeTexts> m_themeMode;
};

} // namespace lw
