// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace lw {

// The wordings a plural message supplies for one count, each already filled in.
struct PluralForms {
    std::optional<QString> zero;
    std::optional<QString> one;
    std::optional<QString> two;
    std::optional<QString> few;
    std::optional<QString> many;
    std::optional<QString> other;
};

// The six cardinal plural categories of the Unicode CLDR.
enum class PluralCategory { zero, one, two, few, many, other };

// "zero", "one", "two", "few", "many" or "other".
[[nodiscard]] QString pluralCategoryName(PluralCategory category);

// The CLDR cardinal category of `number` in the language, as ICU's rules for it say.
// Fractions count their visible decimals, so 1.5 is not 1. A language ICU has no
// rules for answers `other`, as CLDR's root rules do.
[[nodiscard]] PluralCategory pluralCategory(const QString& languageCode, double number);

// Picks the wording for a count. Never fails: a missing form falls back to `other`,
// and a missing `other` gives the count's decimal digits.
using PluralResolver = std::function<QString(qint64 count, const PluralForms& forms)>;

// The language's CLDR rule. A zero wording, where a message has one, is the message's
// own text for exactly 0 ("Delete "Work"?" rather than "… and 0 prompts inside?"), in
// every language; any other chosen form that the message lacks falls back to `other`.
[[nodiscard]] PluralResolver cldrPluralRule(const QString& languageCode);

// 0 -> zero, 1 -> one, everything else -> other (each falling back to other).
// two, few and many are never chosen. The last resort when ICU gives no rules.
[[nodiscard]] QString zeroOneOtherRule(qint64 count, const PluralForms& forms);

// The language's CLDR rule; when ICU cannot supply rules at all (its data is missing),
// zeroOneOtherRule after printing a warning to standard output (once per call, so
// once per plural message built).
[[nodiscard]] PluralResolver pluralResolverFor(const QString& languageCode);

} // namespace lw
