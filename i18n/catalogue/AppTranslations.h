// SPDX-License-Identifier: MIT
#pragma once

#include "i18n/catalogue/TranslationCatalog.h"
#include "i18n/catalogue/TranslationMeta.h"
#include "i18n/plural/MessageFormat.h"

#include <QString>

#include <memory>

namespace lw {

class AboutTexts;
class AccountTexts;
class AiServiceTexts;
class CommonTexts;
class ConfirmTexts;
class EditorTexts;
class ErrorTexts;
class HomeTexts;
class InputFieldTexts;
class SampleLibraryTexts;
class SettingsTexts;
class ToastTexts;
class TranslationSection;
class TrashTexts;
class WelcomeTexts;

// All texts of one locale. A key reads, in turn, the overrides, the locale's own texts
// and the English texts; a key that none of them holds reads as the key itself, with a
// warning the first time. Sections are
// created on their first read and kept for the root's life. Immutable once built;
// used on the UI thread only.
class AppTranslations {
  public:
    AppTranslations(AppLocale locale, std::shared_ptr<const TranslationCatalog> texts,
                    std::shared_ptr<const TranslationCatalog> english,
                    std::optional<PluralResolver> cardinalResolver = std::nullopt,
                    TranslationOverrides overrides = {});
    ~AppTranslations();
    AppTranslations(const AppTranslations&) = delete;
    AppTranslations& operator=(const AppTranslations&) = delete;

    [[nodiscard]] const TranslationMeta& meta() const { return m_meta; }
    [[nodiscard]] AppLocale locale() const { return m_meta.locale; }
    [[nodiscard]] const AppTranslations& root() const { return *this; }
    [[nodiscard]] const TranslationCatalog& ownTexts() const { return *m_texts; }

    // A plain text; for a plural key its `other` form.
    [[nodiscard]] QString text(const QString& key) const;
    // A text with its "{name}" arguments filled in, in one pass.
    [[nodiscard]] QString format(const QString& key, const MessageArguments& arguments) const;
    // A plural message: every supplied form is filled in (with "count" as ASCII digits
    // besides `arguments`), then the root's rule picks one.
    [[nodiscard]] QString plural(const QString& key, qint64 count,
                                 const MessageArguments& arguments = {}) const;
    // The rule in force: the root's own, else the built-in rule of its language.
    [[nodiscard]] PluralResolver pluralResolver() const;

    [[nodiscard]] QString ownLanguageName() const;
    [[nodiscard]] QString appName() const;

    [[nodiscard]] const SettingsTexts& settings() const;
    [[nodiscard]] const AccountTexts& account() const;
    [[nodiscard]] const SampleLibraryTexts& sampleLibrary() const;
    [[nodiscard]] const WelcomeTexts& welcome() const;
    [[nodiscard]] const EditorTexts& editor() const;
    [[nodiscard]] const ToastTexts& toast() const;
    [[nodiscard]] const ConfirmTexts& confirm() const;
    [[nodiscard]] const InputFieldTexts& inputField() const;
    [[nodiscard]] const TrashTexts& trash() const;
    [[nodiscard]] const CommonTexts& common() const;
    [[nodiscard]] const ErrorTexts& error() const;
    [[nodiscard]] const TranslationSection& promptList() const;
    [[nodiscard]] const HomeTexts& home() const;
    [[nodiscard]] const TranslationSection& categoryList() const;
    [[nodiscard]] const AboutTexts& about() const;
    [[nodiscard]] const TranslationSection& categoryDialog() const;
    [[nodiscard]] const TranslationSection& signIn() const;
    [[nodiscard]] const AiServiceTexts& aiService() const;
    [[nodiscard]] const TranslationSection& colorPicker() const;
    [[nodiscard]] const TranslationSection& themeColorDialog() const;
    [[nodiscard]] const TranslationSection& hotkey() const;
    [[nodiscard]] const TranslationSection& tray() const;
    [[nodiscard]] const TranslationSection& languageDialog() const;
    [[nodiscard]] const TranslationSection& deleteData() const;

  private:
    [[nodiscard]] const TranslationNode* node(const QString& key) const;

    struct Sections;

    TranslationMeta m_meta;
    std::shared_ptr<const TranslationCatalog> m_texts;
    std::shared_ptr<const TranslationCatalog> m_english;
    std::unique_ptr<Sections> m_sections;
};

} // namespace lw
