// SPDX-License-Identifier: MIT
#pragma once

#include "i18n/catalogue/TranslationCatalog.h"
#include "i18n/locale/AppLocale.h"

#include <QStringList>

namespace lw::test {

// Checks one locale's language file against the English one and returns one line per
// problem: keys English does not have, a text where English has plural forms or the
// other way round, placeholders that differ from English, plural objects without the
// forms the locale's messages supply, and sample prompts that do not read into the
// same fields as the English prompt.
[[nodiscard]] QStringList validateCatalogue(AppLocale locale, const TranslationCatalog& texts,
                                            const TranslationCatalog& english);

// The plural forms a locale's message supplies, by key.
[[nodiscard]] QStringList requiredPluralForms(AppLocale locale, const QString& key);

// What the template parser reads from a prompt, with options counted rather than
// named, so that a translated prompt compares equal to the English one.
[[nodiscard]] QStringList fieldSignature(const QString& prompt);

} // namespace lw::test
