// SPDX-License-Identifier: MIT
#include "i18n/plural/PluralRules.h"

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// a ?? b ?? ... ?? other, and the digits when even other is missing.
QString pick(qint64 count, std::initializer_list<const std::optional<QString>*> chain,
             const PluralForms& forms) {
    for (const auto* form : chain) {
        if (form->has_value()) {
            return **form;
        }
    }
    return forms.other ? *forms.other : QString::number(count);
}

bool inRange(qint64 value, qint64 low, qint64 high) {
    return value >= low && value <= high;
}

QString germanicRule(qint64 n, const PluralForms& f) {
    if (n == 0) {
        return pick(n, {&f.zero}, f);
    }
    if (n == 1) {
        return pick(n, {&f.one}, f);
    }
    return pick(n, {}, f);
}

QString japaneseRule(qint64 n, const PluralForms& f) {
    return pick(n, {}, f);
}

QString frenchRule(qint64 n, const PluralForms& f) {
    if (n == 0) {
        return pick(n, {&f.zero, &f.one}, f);
    }
    if (n == 1) {
        return pick(n, {&f.one}, f);
    }
    if (n % 1000000 == 0) {
        return pick(n, {&f.many}, f);
    }
    return pick(n, {}, f);
}

QString czechRule(qint64 n, const PluralForms& f) {
    if (n == 0) {
        return pick(n, {&f.zero}, f);
    }
    if (n == 1) {
        return pick(n, {&f.one}, f);
    }
    if (inRange(n, 2, 4)) {
        return pick(n, {&f.few}, f);
    }
    return pick(n, {}, f);
}

QString polishRule(qint64 n, const PluralForms& f) {
    if (n == 0) {
        return pick(n, {&f.zero}, f);
    }
    if (n == 1) {
        return pick(n, {&f.one}, f);
    }
    if (inRange(n % 10, 2, 4) && !inRange(n % 100, 12, 14)) {
        return pick(n, {&f.few}, f);
    }
    return pick(n, {&f.many}, f);
}

QString eastSlavicRule(qint64 n, const PluralForms& f) {
    if (n == 0) {
        return pick(n, {&f.zero}, f);
    }
    const qint64 mod10 = n % 10;
    const qint64 mod100 = n % 100;
    if (mod10 == 1 && mod100 != 11) {
        return pick(n, {&f.one}, f);
    }
    if (inRange(mod10, 2, 4) && !inRange(mod100, 12, 14)) {
        return pick(n, {&f.few}, f);
    }
    if (mod10 == 0 || inRange(mod10, 5, 9) || inRange(mod100, 11, 14)) {
        return pick(n, {&f.many}, f);
    }
    return pick(n, {}, f);
}

} // namespace

QString zeroOneOtherRule(qint64 count, const PluralForms& forms) {
    if (count == 0) {
        return pick(count, {&forms.zero}, forms);
    }
    if (count == 1) {
        return pick(count, {&forms.one}, forms);
    }
    return pick(count, {}, forms);
}

std::optional<PluralResolver> defaultPluralRule(const QString& languageCode) {
    if (languageCode == u"de"_s || languageCode == u"en"_s || languageCode == u"es"_s ||
        languageCode == u"it"_s || languageCode == u"sv"_s) {
        return PluralResolver(germanicRule);
    }
    if (languageCode == u"ja"_s) {
        return PluralResolver(japaneseRule);
    }
    if (languageCode == u"fr"_s) {
        return PluralResolver(frenchRule);
    }
    if (languageCode == u"cs"_s) {
        return PluralResolver(czechRule);
    }
    if (languageCode == u"pl"_s) {
        return PluralResolver(polishRule);
    }
    if (languageCode == u"ru"_s || languageCode == u"uk"_s) {
        return PluralResolver(eastSlavicRule);
    }
    return std::nullopt;
}

PluralResolver pluralResolverFor(const QString& languageCode) {
    if (auto rule = defaultPluralRule(languageCode)) {
        return *rule;
    }
    // A developer message on the console, deliberately not in the application log.
    const QString warning = u"Resolver for <lang = "_s + languageCode +
                            u"> not specified! Please register a plural rule for this language with "
                            u"TranslationSettings::installPluralResolvers. A fallback is used now.\n"_s;
    std::fputs(warning.toUtf8().constData(), stdout);
    std::fflush(stdout);
    return PluralResolver(zeroOneOtherRule);
}

} // namespace lw
