// SPDX-License-Identifier: MIT
#pragma once

#include "i18n/catalogue/TranslationCatalog.h"
#include "i18n/locale/AppLocale.h"

#include <QStringList>

namespace lw::test {

// Checks one locale's language file against the English one and returns one line per
// problem: keys English does not have, a text where English has plural forms or the
// other way round, placeholders that differ from English, plural objects without the
// forms the locale's messages supply, sample prompts that do not read into the same
// fields as the English prompt, and a text of its own for a key every locale leaves in
// English.
[[nodiscard]] QStringList validateCatalogue(AppLocale locale, const TranslationCatalog& texts,
                                            const TranslationCatalog& english);

// True for the keys no locale translates: they read the English text everywhere.
[[nodiscard]] bool keepsEnglishText(const QString& key);

// One line per English key that a complete locale's file lacks (the keys that keep
// their English text excepted), so that nothing in that locale falls back to English.
[[nodiscard]] QStringList missingKeys(AppLocale locale, const TranslationCatalog& texts,
                                      const TranslationCatalog& english);

// The plural forms a locale's message supplies, by key.
[[nodiscard]] QStringList requiredPluralForms(AppLocale locale, const QString& key);

// What the template parser reads from a prompt, with options counted rather than
// named, so that a translated prompt compares equal to the English one.
[[nodiscard]] QStringList fieldSignature(const QString& prompt);

} // namespace lw::test
