// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <optional>
#include <span>

namespace lw {

// The 22 user-interface locales. The declaration order is the order in which every
// list of locales is walked: matching, loading all languages, the language picker.
enum class AppLocale {
    en,
    ar,
    cs,
    de,
    el,
    es,
    fi,
    fr,
    id,
    it,
    ja,
    ko,
    nl,
    pl,
    pt,
    ro,
    ru,
    sv,
    tr,
    uk,
    zhHans,
    zhHant,
};

inline constexpr int appLocaleCount = 22;

// All values in declaration order.
[[nodiscard]] std::span<const AppLocale> allAppLocales();

[[nodiscard]] QString languageCode(AppLocale locale);
// "Hans" or "Hant" for the two Chinese locales, none for every other value.
[[nodiscard]] std::optional<QString> scriptCode(AppLocale locale);

// Language code, then script code when present, joined by "-": en, de, zh-Hans.
// This is the stored preference value and the stem of the shipped language file.
[[nodiscard]] QString appLocaleTag(AppLocale locale);

// "AppLocale." followed by the value name ("AppLocale.zhHant").
[[nodiscard]] QString appLocaleName(AppLocale locale);

// The language's name in that language, as the locale's own texts name it.
[[nodiscard]] QString builtInLanguageName(AppLocale locale);

// Parses a stored tag. Never fails: anything that is not a tag, or names no supported
// language, gives en. Nothing here ever becomes part of a file path.
[[nodiscard]] AppLocale parseAppLocaleTag(QStringView tag);

// Best of the 22 locales for a language, an optional script and an optional region.
// Traditional Chinese is recognised by the Hant script or by a Taiwan or Hong Kong
// region; every other Chinese request gives zhHans.
[[nodiscard]] AppLocale resolveAppLocale(const QString& language, const std::optional<QString>& script,
                                         const std::optional<QString>& region);

// The toolkit's locale for a value: its language and script, no region.
[[nodiscard]] QLocale toPlatformLocale(AppLocale locale);
[[nodiscard]] QList<QLocale> supportedPlatformLocales();

// False for languages written right to left ("ar", "fa", "he", "ur").
[[nodiscard]] bool isLeftToRightLanguage(QStringView language);

} // namespace lw
