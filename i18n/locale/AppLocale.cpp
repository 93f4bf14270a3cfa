// SPDX-License-Identifier: MIT
#include "i18n/locale/AppLocale.h"

#include <QRegularExpression>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Describes the supported locales in one constant table and matches language requests against it.
// A stored tag goes through parseAppLocaleTag(), which splits it and hands the parts to
// resolveAppLocale(); that tries an exact match, then narrows by language, script and region. The
// code, name and platform lookups read the table through info(), which uses the enum's value as
// the row index, so the rows must stand in the enum's declaration order.
struct LocaleInfo {
    AppLocale value;
    const char* name;
    const char* language;
    const char* script; // nullptr: none
    const char* ownName;
    QLocale::Language platformLanguage;
    QLocale::Script platformScript;
};

// clang-format off
constexpr std::array<LocaleInfo, appLocaleCount> kLocales{{
    {AppLocale::en, "en", "en", nullptr, "English", QLocale::English, QLocale::AnyScript},
    {AppLocale::ar, "ar", "ar", nullptr, "العربية", QLocale::Arabic, QLocale::AnyScript},
    {AppLocale::cs, "cs", "cs", nullptr, "Čeština", QLocale::Czech, QLocale::AnyScript},
    {AppLocale::de, "de", "de", nullptr, "Deutsch", QLocale::German, QLocale::AnyScript},
    {AppLocale::el, "el", "el", nullptr, "Ελληνικά", QLocale::Greek, QLocale::AnyScript},
    {AppLocale::es, "es", "es", nullptr, "Español", QLocale::Spanish, QLocale::AnyScript},
    {AppLocale::fi, "fi", "fi", nullptr, "Suomi", QLocale::Finnish, QLocale::AnyScript},
    {AppLocale::fr, "fr", "fr", nullptr, "Français", QLocale::French, QLocale::AnyScript},
    {AppLocale::id, "id", "id", nullptr, "Indonesian", QLocale::Indonesian, QLocale::AnyScript},
    {AppLocale::it, "it", "it", nullptr, "Italiano", QLocale::Italian, QLocale::AnyScript},
    {AppLocale::ja, "ja", "ja", nullptr, "日本語", QLocale::Japanese, QLocale::AnyScript},
    {AppLocale::ko, "ko", "ko", nullptr, "한국어", QLocale::Korean, QLocale::AnyScript},
    {AppLocale::nl, "nl", "nl", nullptr, "Nederlands", QLocale::Dutch, QLocale::AnyScript},
    {AppLocale::pl, "pl", "pl", nullptr, "Polski", QLocale::Polish, QLocale::AnyScript},
    {AppLocale::pt, "pt", "pt", nullptr, "Português", QLocale::Portuguese, QLocale::AnyScript},
    {AppLocale::ro, "ro", "ro", nullptr, "Română", QLocale::Romanian, QLocale::AnyScript},
    {AppLocale::ru, "ru", "ru", nullptr, "Русский", QLocale::Russian, QLocale::AnyScript},
    {AppLocale::sv, "sv", "sv", nullptr, "Svenska", QLocale::Swedish, QLocale::AnyScript},
    {AppLocale::tr, "tr", "tr", nullptr, "Türkçe", QLocale::Turkish, QLocale::AnyScript},
    {AppLocale::uk, "uk", "uk", nullptr, "Українська", QLocale::Ukrainian, QLocale::AnyScript},
    {AppLocale::zhHans, "zhHans", "zh", "Hans", "简体中文", QLocale::Chinese, QLocale::SimplifiedHanScript},
    {AppLocale::zhHant, "zhHant", "zh", "Hant", "繁體中文", QLocale::Chinese, QLocale::TraditionalHanScript},
}};
// clang-format on

constexpr std::array<AppLocale, appLocaleCount> kValues = [] {
    // Taken from the table at compile time, so the walking order is the order of its rows.
    std::array<AppLocale, appLocaleCount> values{};
    for (std::size_t i = 0; i < kLocales.size(); ++i) {
        values[i] = kLocales[i].value;
    }
    return values;
}();

const LocaleInfo& info(AppLocale locale) {
    // The locale must be a declared enumerator: 0 for en up to 21 for zhHant.
    return kLocales[static_cast<std::size_t>(locale)];
}

bool isTraditionalChineseRegion(const QString& region) {
    // The comparison is exact, so the region must arrive in upper case; the tag pattern admits no
    // lower case and DeviceLocale::fromName() raises it.
    return region == u"TW"_s || region == u"HK"_s;
}

} // namespace

std::span<const AppLocale> allAppLocales() {
    return kValues;
}

QString languageCode(AppLocale locale) {
    return QString::fromLatin1(info(locale).language);
}

std::optional<QString> scriptCode(AppLocale locale) {
    const char* script = info(locale).script;
    if (script == nullptr) {
        return std::nullopt;
    }
    return QString::fromLatin1(script);
}

QString appLocaleTag(AppLocale locale) {
    const auto script = scriptCode(locale);
    return script ? languageCode(locale) + u'-' + *script : languageCode(locale);
}

QString appLocaleName(AppLocale locale) {
    return u"AppLocale."_s + QString::fromLatin1(info(locale).name);
}

QString builtInLanguageName(AppLocale locale) {
    return QString::fromUtf8(info(locale).ownName);
}

AppLocale parseAppLocaleTag(QStringView tag) {
    // Parts may be joined by "-" or "_", but case matters for language and region: "zh_TW"
    // matches, while "DE" does not and gives en.
    static const QRegularExpression pattern(
        u"^([a-z]{2,3})(?:[_-]([A-Za-z]{4}))?(?:[_-]([A-Z]{2}|[0-9]{3}))?$"_s);
    const auto match = pattern.match(tag);
    if (!match.hasMatch()) {
        return AppLocale::en;
    }
    const auto optionalGroup = [&match](int group) -> std::optional<QString> {
        // A group that took no part must become none, not an empty string: the exact match
        // compares it with scriptCode(), which is none for "de".
        if (match.capturedLength(group) == 0) {
            return std::nullopt;
        }
        return match.captured(group);
    };
    return resolveAppLocale(match.captured(1), optionalGroup(2), optionalGroup(3));
}

// Works from the narrowest match to the widest. "de" with region AT skips the exact pass, finds
// one row and returns de; "zh" with TW finds two rows and the region picks zhHant; "sw" finds no
// row and gives en.
AppLocale resolveAppLocale(const QString& language, const std::optional<QString>& script,
                           const std::optional<QString>& region) {
    // No supported locale carries a region, so a request with one never matches exactly.
    if (!region) {
        for (AppLocale locale : kValues) {
            // "zh" without a script equals neither Chinese row, so it falls through to the rules
            // below.
            if (languageCode(locale) == language && scriptCode(locale) == script) {
                return locale;
            }
        }
    }

    QList<AppLocale> sameLanguage;
    for (AppLocale locale : kValues) {
        if (languageCode(locale) == language) {
            sameLanguage.append(locale);
        }
    }
    if (sameLanguage.isEmpty()) {
        return AppLocale::en;
    }
    // A single candidate wins whatever script or region was asked for.
    if (sameLanguage.size() == 1) {
        return sameLanguage.first();
    }

    // Only Chinese has two locales. The script decides when it is given (in either
    // case: script subtags are case-insensitive); without one, Taiwan and Hong Kong
    // write Traditional characters and everything else Simplified.
    if (script) {
        if (script->compare(u"Hant"_s, Qt::CaseInsensitive) == 0) {
            return AppLocale::zhHant;
        }
        if (script->compare(u"Hans"_s, Qt::CaseInsensitive) == 0) {
            return AppLocale::zhHans;
        }
    }
    // A script other than Hant and Hans also gets here and is then decided by the region alone.
    if (region && isTraditionalChineseRegion(*region)) {
        return AppLocale::zhHant;
    }
    // This relies on Chinese being the only language with several rows; a second such language
    // would end here too and read as Chinese.
    return AppLocale::zhHans;
}

QLocale toPlatformLocale(AppLocale locale) {
    const LocaleInfo& entry = info(locale);
    // The Chinese rows must name their script, since the language alone would give both the same
    // platform locale.
    return QLocale(entry.platformLanguage, entry.platformScript, QLocale::AnyTerritory);
}

QList<QLocale> supportedPlatformLocales() {
    QList<QLocale> locales;
    locales.reserve(appLocaleCount);
    for (AppLocale locale : kValues) {
        locales.append(toPlatformLocale(locale));
    }
    return locales;
}

// Expects a bare lower-case code: "ar" is recognised, but a full tag such as "ar-EG" would count
// as left to right.
bool isLeftToRightLanguage(QStringView language) {
    return language != u"ar" && language != u"fa" && language != u"he" && language != u"ur";
}

} // namespace lw
