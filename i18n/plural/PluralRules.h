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

// Picks the wording for a count. Never fails: a missing form falls back along the
// rule's chain, and a missing `other` gives the count's decimal digits.
using PluralResolver = std::function<QString(qint64 count, const PluralForms& forms)>;

// 0 -> zero, 1 -> one, everything else -> other (each falling back to other).
// two, few and many are never chosen.
[[nodiscard]] QString zeroOneOtherRule(qint64 count, const PluralForms& forms);

// The built-in rules for whole numbers of cs, de, en, es, fr, it, ja, pl, ru, sv and uk.
// They follow the CLDR cardinal rules except that a message's zero form is preferred
// for 0 wherever it exists; none for any other language.
[[nodiscard]] std::optional<PluralResolver> defaultPluralRule(const QString& languageCode);

// The built-in rule, else zeroOneOtherRule after printing a warning to standard output
// (once per call, so once per plural message built).
[[nodiscard]] PluralResolver pluralResolverFor(const QString& languageCode);

} // namespace lw
