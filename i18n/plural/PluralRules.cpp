// SPDX-License-Identifier: MIT
#include "i18n/plural/PluralRules.h"

#include <QHash>
#include <QMutex>

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

using SharedRules = std::shared_ptr<const icu::PluralRules>;

// ICU's rules of a language, read once per language for the life of the process;
// null when ICU cannot build them.
SharedRules rulesOf(const QString& languageCode) {
    // The mutex guards the cache and stays locked while ICU builds the rules, so two threads
    // asking for the same language cannot both build them.
    static QMutex mutex;
    static QHash<QString, SharedRules> cache;
    const QMutexLocker lock(&mutex);
    // A stored null counts as found: a language for which ICU failed once is not tried again.
    if (const auto found = cache.constFind(languageCode); found != cache.constEnd()) {
        return *found;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(languageCode.toLatin1().constData());
    SharedRules rules(icu::PluralRules::forLocale(locale, UPLURAL_TYPE_CARDINAL, status));
    // Whatever pointer came back with a failed status is dropped, so callers need to test only for
    // null.
    if (U_FAILURE(status)) {
        rules.reset();
    }
    cache.insert(languageCode, rules);
    return rules;
}

PluralCategory categoryNamed(const icu::UnicodeString& keyword) {
    static const std::pair<const char16_t*, PluralCategory> names[] = {
        {u"zero", PluralCategory::zero}, {u"one", PluralCategory::one},   {u"two", PluralCategory::two},
        {u"few", PluralCategory::few},   {u"many", PluralCategory::many},
    };
    // "other" is not in the table: that keyword, like an unknown one, leaves the loop without a
    // match and gives `other`.
    for (const auto& [name, category] : names) {
        if (keyword == icu::UnicodeString(name)) {
            return category;
        }
    }
    return PluralCategory::other;
}

PluralCategory select(const icu::PluralRules& rules, double number) {
    return categoryNamed(rules.select(number));
}

// The reference points into `forms`, so it must not be used after the forms are gone.
const std::optional<QString>& formOf(const PluralForms& forms, PluralCategory category) {
    switch (category) {
    case PluralCategory::zero:
        return forms.zero;
    case PluralCategory::one:
        return forms.one;
    case PluralCategory::two:
        return forms.two;
    case PluralCategory::few:
        return forms.few;
    case PluralCategory::many:
        return forms.many;
    case PluralCategory::other:
        break;
    }
    return forms.other;
}

// The category's form, else other, else the digits.
QString pick(qint64 count, PluralCategory category, const PluralForms& forms) {
    // The test asks whether the form is set, not whether it has text, so an empty wording is
    // returned as it is. With only `one` and `other` set, `few` for 3 gives the `other` text; with
    // no form set the result is "3".
    if (const auto& form = formOf(forms, category)) {
        return *form;
    }
    return forms.other ? *forms.other : QString::number(count);
}

} // namespace

QString pluralCategoryName(PluralCategory category) {
    switch (category) {
    case PluralCategory::zero:
        return u"zero"_s;
    case PluralCategory::one:
        return u"one"_s;
    case PluralCategory::two:
        return u"two"_s;
    case PluralCategory::few:
        return u"few"_s;
    case PluralCategory::many:
        return u"many"_s;
    case PluralCategory::other:
        break;
    }
    return u"other"_s;
}

PluralCategory pluralCategory(const QString& languageCode, double number) {
    const SharedRules rules = rulesOf(languageCode);
    // Here 0 gets whatever category the language's rules name; the special case for a zero wording
    // belongs to cldrPluralRule() alone.
    return rules ? select(*rules, number) : PluralCategory::other;
}

PluralResolver cldrPluralRule(const QString& languageCode) {
    // The rules are looked up once and captured, so calling the resolver neither locks the mutex
    // nor searches the cache. The shared pointer keeps them alive as long as the resolver exists.
    return [rules = rulesOf(languageCode)](qint64 count, const PluralForms& forms) {
        // This must come before the rules are asked: English, for example, puts 0 in `other`, so a
        // zero wording would never be chosen. Without such a wording, 0 goes through the rules
        // like any other count.
        if (count == 0 && forms.zero) {
            return *forms.zero;
        }
        const PluralCategory category = rules ? select(*rules, double(count)) : PluralCategory::other;
        return pick(count, category, forms);
    };
}

QString zeroOneOtherRule(qint64 count, const PluralForms& forms) {
    // Only exactly 0 and 1 are singled out; a negative count such as -1 takes `other`.
    const PluralCategory category = count == 0   ? PluralCategory::zero
                                    : count == 1 ? PluralCategory::one
                                                 : PluralCategory::other;
    return pick(count, category, forms);
}

PluralResolver pluralResolverFor(const QString& languageCode) {
    // This lookup fills the cache, so the one inside cldrPluralRule() finds the rules without
    // asking ICU again.
    if (rulesOf(languageCode)) {
        return cldrPluralRule(languageCode);
    }
    // A developer message on the console, deliberately not in the application log.
    const QString warning = u"Resolver for <lang = "_s + languageCode +
                            u"> not specified! ICU has no plural rules for this language (is its data "
                            u"installed?). A fallback is used now.\n"_s;
    std::fputs(warning.toUtf8().constData(), stdout);
    // Flushed at once so that the message appears even when standard output is buffered, as it is
    // when sent to a file.
    std::fflush(stdout);
    return PluralResolver(zeroOneOtherRule);
}

} // namespace lw
