// SPDX-License-Identifier: MIT
#include "i18n/locale/DeviceLocale.h"

#include <QHash>

#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Works out which supported locale the user's environment asks for. fromEnvironment() chooses one
// locale name from the variables, fromName() cuts it into language, script and region and replaces
// outdated codes through the two tables, and resolve() hands the parts to resolveAppLocale().
// Unusable input is no error: it becomes an empty language, which resolve() turns into English.
bool isAsciiLetters(QStringView text) {
    for (QChar c : text) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) {
            return false;
        }
    }
    return !text.isEmpty();
}

bool isAsciiDigits(QStringView text) {
    for (QChar c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    // Empty text runs through the loop without a mismatch, so it is refused here.
    return !text.isEmpty();
}

// Cuts off codeset and modifier first, so "C.UTF-8" counts as the C locale and LANGUAGE stays out
// of play.
bool isCLocale(const QString& name) {
    const QString base = name.section(u'.', 0, 0).section(u'@', 0, 0);
    return base == u"C"_s || base == u"POSIX"_s;
}

} // namespace

QString preferredLanguageSubtag(const QString& language) {
    // Deprecated language subtags and their preferred values. Only in -> id and
    // mo -> ro can lead to a supported locale; the rest keep unusual devices from
    // matching by accident.
    static const QHash<QString, QString> table{
        {u"in"_s, u"id"_s},   {u"iw"_s, u"he"_s},   {u"ji"_s, u"yi"_s},   {u"jw"_s, u"jv"_s},
        {u"mo"_s, u"ro"_s},   {u"aam"_s, u"aas"_s}, {u"adp"_s, u"dz"_s},  {u"aue"_s, u"ktz"_s},
        {u"ayx"_s, u"nun"_s}, {u"bgm"_s, u"bcg"_s}, {u"bjd"_s, u"drl"_s}, {u"ccq"_s, u"rki"_s},
        {u"cjr"_s, u"mom"_s}, {u"cka"_s, u"cmr"_s}, {u"cmk"_s, u"xch"_s}, {u"coy"_s, u"pij"_s},
        {u"cqu"_s, u"quh"_s}, {u"drh"_s, u"khk"_s}, {u"drw"_s, u"prs"_s}, {u"gav"_s, u"dev"_s},
        {u"gfx"_s, u"vaj"_s}, {u"ggn"_s, u"gvr"_s}, {u"gti"_s, u"nyc"_s}, {u"guv"_s, u"duz"_s},
        {u"hrr"_s, u"jal"_s}, {u"ibi"_s, u"opa"_s}, {u"ilw"_s, u"gal"_s}, {u"jeg"_s, u"oyb"_s},
        {u"kgc"_s, u"tdf"_s}, {u"kgh"_s, u"kml"_s}, {u"koj"_s, u"kwv"_s}, {u"krm"_s, u"bmf"_s},
        {u"ktr"_s, u"dtp"_s}, {u"kvs"_s, u"gdj"_s}, {u"kwq"_s, u"yam"_s}, {u"kxe"_s, u"tvd"_s},
        {u"kzj"_s, u"dtp"_s}, {u"kzt"_s, u"dtp"_s}, {u"lii"_s, u"raq"_s}, {u"lmm"_s, u"rmx"_s},
        {u"meg"_s, u"cir"_s}, {u"mst"_s, u"mry"_s}, {u"mwj"_s, u"vaj"_s}, {u"myt"_s, u"mry"_s},
        {u"nad"_s, u"xny"_s}, {u"ncp"_s, u"kdz"_s}, {u"nnx"_s, u"ngv"_s}, {u"nts"_s, u"pij"_s},
        {u"oun"_s, u"vaj"_s}, {u"pcr"_s, u"adx"_s}, {u"pmc"_s, u"huw"_s}, {u"pmu"_s, u"phr"_s},
        {u"ppa"_s, u"bfy"_s}, {u"ppr"_s, u"lcq"_s}, {u"pry"_s, u"prt"_s}, {u"puz"_s, u"pub"_s},
        {u"sca"_s, u"hle"_s}, {u"skk"_s, u"oyb"_s}, {u"tdu"_s, u"dtp"_s}, {u"thc"_s, u"tpo"_s},
        {u"thx"_s, u"oyb"_s}, {u"tie"_s, u"ras"_s}, {u"tkk"_s, u"twm"_s}, {u"tlw"_s, u"weo"_s},
        {u"tmp"_s, u"tyj"_s}, {u"tne"_s, u"kak"_s}, {u"tnf"_s, u"prs"_s}, {u"tsf"_s, u"taj"_s},
        {u"uok"_s, u"ema"_s}, {u"xba"_s, u"cax"_s}, {u"xia"_s, u"acn"_s}, {u"xkh"_s, u"waw"_s},
        {u"xsj"_s, u"suj"_s}, {u"ybd"_s, u"rki"_s}, {u"yma"_s, u"lrr"_s}, {u"ymt"_s, u"mtm"_s},
        {u"yos"_s, u"zom"_s}, {u"yuu"_s, u"yug"_s},
    };
    // A code missing from the table comes back unchanged. Keys are lower case, so the caller has
    // to lower the language first.
    return table.value(language, language);
}

QString preferredRegionSubtag(const QString& region) {
    static const QHash<QString, QString> table{
        {u"BU"_s, u"MM"_s}, {u"DD"_s, u"DE"_s}, {u"FX"_s, u"FR"_s},
        {u"TP"_s, u"TL"_s}, {u"YD"_s, u"YE"_s}, {u"ZR"_s, u"CD"_s},
    };
    // Keys are upper case here: "DD" gives "DE", while "dd" would pass through unchanged.
    return table.value(region, region);
}

DeviceLocale DeviceLocale::fromName(QStringView name) {
    // "ll_RR.codeset@modifier": the codeset and the modifier say nothing about the language.
    QStringView base = name;
    if (const auto at = base.indexOf(u'@'); at >= 0) {
        base = base.left(at);
    }
    if (const auto dot = base.indexOf(u'.'); dot >= 0) {
        base = base.left(dot);
    }
    if (base.isEmpty() || base == u"C" || base == u"POSIX") {
        return {};
    }

    // Splitting at both separators gives "zh_Hant_TW" and "zh-Hant-TW" the same three parts. The
    // parts are views into `name`, not copies.
    QList<QStringView> subtags;
    for (QStringView part : base.split(u'_')) {
        for (QStringView piece : part.split(u'-')) {
            subtags.append(piece);
        }
    }

    const QString language = subtags.value(0).toString().toLower();
    // "und" has a valid length and valid letters, so it has to be excluded by name.
    if (!isAsciiLetters(language) || language.size() < 2 || language.size() > 3 || language == u"und"_s) {
        return {};
    }

    DeviceLocale result;
    result.language = preferredLanguageSubtag(language);
    // The fields already filled decide what may follow: a script only before a region, and each at
    // most once. "zh-Hant-TW" sets Hant, then TW; in "zh-TW-Hant" the last part ends the loop and
    // only the region is kept.
    for (qsizetype i = 1; i < subtags.size(); ++i) {
        const QStringView subtag = subtags.at(i);
        if (!result.script && !result.region && subtag.size() == 4 && isAsciiLetters(subtag)) {
            // Script subtags are title case by convention: "hant" -> "Hant".
            result.script = subtag.left(1).toString().toUpper() + subtag.mid(1).toString().toLower();
        } else if (!result.region && ((subtag.size() == 2 && isAsciiLetters(subtag)) ||
                                      (subtag.size() == 3 && isAsciiDigits(subtag)))) {
            result.region = preferredRegionSubtag(subtag.toString().toUpper());
        } else {
            break; // variants and extensions play no part in the match
        }
    }
    return result;
}

DeviceLocale DeviceLocale::fromEnvironment(const EnvironmentLookup& lookup) {
    QString messages;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        messages = lookup(variable);
        // A variable that is set but empty counts as unset, so the next one is tried.
        if (!messages.isEmpty()) {
            break;
        }
    }
    // Both cases resolve to en: fromName() gives und for an empty name and for the C locale.
    if (messages.isEmpty() || isCLocale(messages)) {
        return fromName(messages);
    }
    // LANGUAGE is a colon-separated priority list; gettext honours it unless the
    // locale is C.
    const QString languageList = lookup("LANGUAGE");
    for (const QString& entry : languageList.split(u':', Qt::SkipEmptyParts)) {
        const DeviceLocale candidate = fromName(entry);
        // Unreadable entries are skipped, but support is not checked: "sw:de" yields sw, which
        // resolves to en.
        if (!candidate.language.isEmpty()) {
            return candidate;
        }
    }
    // Reached when LANGUAGE is unset, empty or without a readable entry.
    return fromName(messages);
}

DeviceLocale DeviceLocale::fromEnvironment() {
    // getenv() gives null for an unset variable; fromLocal8Bit() turns that into a null string,
    // which the search above treats as empty.
    return fromEnvironment([](const char* name) { return QString::fromLocal8Bit(std::getenv(name)); });
}

AppLocale DeviceLocale::resolve() const {
    if (language.isEmpty()) {
        return AppLocale::en;
    }
    return resolveAppLocale(language, script, region);
}

} // namespace lw
