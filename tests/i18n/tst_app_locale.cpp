// SPDX-License-Identifier: MIT
#include "i18n/locale/AppLocale.h"
#include "i18n/locale/DeviceLocale.h"

#include <QHash>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using lw::AppLocale;

// Pins down how language names turn into one of the application's 22 locales. Stored tags go
// through parseAppLocaleTag, which wants the language and region in their usual letter case; names
// from the environment go through DeviceLocale, which tidies them first. In both tables a name
// that fits no locale ends in English. Each method ending in _data fills a table, and its partner
// runs once per row; declaring the metatype lets AppLocale be a column. The tests share no state,
// so their order does not matter.
Q_DECLARE_METATYPE(lw::AppLocale)

class TestAppLocale : public QObject {
    Q_OBJECT

  private slots:
    void tagsRoundTrip() {
        // A new locale needs this number raised, and the one in platformLocales as well.
        QCOMPARE(lw::allAppLocales().size(), std::size_t(22));
        QCOMPARE(lw::appLocaleTag(AppLocale::zhHans), u"zh-Hans"_s);
        QCOMPARE(lw::appLocaleName(AppLocale::zhHant), u"AppLocale.zhHant"_s);
        // A tag the parser does not know comes back as en, so a locale other than English whose
        // tag was not recognised would fail here.
        for (AppLocale locale : lw::allAppLocales()) {
            QCOMPARE(lw::parseAppLocaleTag(lw::appLocaleTag(locale)), locale);
        }
    }

    void storedTag_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<AppLocale>("expected");
        QTest::newRow("de exact") << u"de"_s << AppLocale::de;
        // No locale carries the region AT, so the language alone decides.
        QTest::newRow("de-AT one locale of the language") << u"de-AT"_s << AppLocale::de;
        QTest::newRow("pt-BR") << u"pt-BR"_s << AppLocale::pt;
        QTest::newRow("es-419 numeric region") << u"es-419"_s << AppLocale::es;
        QTest::newRow("en-US") << u"en-US"_s << AppLocale::en;
        QTest::newRow("zh-Hant") << u"zh-Hant"_s << AppLocale::zhHant;
        QTest::newRow("zh_Hant underscore") << u"zh_Hant"_s << AppLocale::zhHant;
        QTest::newRow("zh-Hans") << u"zh-Hans"_s << AppLocale::zhHans;
        // Chinese without script or region means Simplified.
        QTest::newRow("bare zh") << u"zh"_s << AppLocale::zhHans;
        // Traditional Chinese regions and the Hant script give zhHant (the script wins).
        QTest::newRow("zh-TW") << u"zh-TW"_s << AppLocale::zhHant;
        QTest::newRow("zh-HK") << u"zh-HK"_s << AppLocale::zhHant;
        QTest::newRow("zh-Hant-TW") << u"zh-Hant-TW"_s << AppLocale::zhHant;
        QTest::newRow("zh-Hans-CN") << u"zh-Hans-CN"_s << AppLocale::zhHans;
        QTest::newRow("zh-CN") << u"zh-CN"_s << AppLocale::zhHans;
        QTest::newRow("zh-SG other region") << u"zh-SG"_s << AppLocale::zhHans;
        // By its region alone zh-TW gives zhHant, as above; the written script overrides that.
        QTest::newRow("zh-Hans-TW script beats region") << u"zh-Hans-TW"_s << AppLocale::zhHans;
        QTest::newRow("zh-hant lower-case script") << u"zh-hant"_s << AppLocale::zhHant;
        // The language is compared whole: "fil" must not be taken for "fi", which is a supported
        // locale.
        QTest::newRow("fil unsupported") << u"fil"_s << AppLocale::en;
        QTest::newRow("sr-Latn unsupported") << u"sr-Latn"_s << AppLocale::en;
        QTest::newRow("xx-YY unsupported") << u"xx-YY"_s << AppLocale::en;
        // A region in lower case spoils the whole tag: the result is en, not de. The script in the
        // row for zh-hant is treated more leniently.
        QTest::newRow("de_at lower-case region") << u"de_at"_s << AppLocale::en;
        QTest::newRow("EN upper-case language") << u"EN"_s << AppLocale::en;
        QTest::newRow("English word") << u"English"_s << AppLocale::en;
        QTest::newRow("empty") << QString() << AppLocale::en;
        QTest::newRow("path") << u"../x"_s << AppLocale::en;
        // What follows the language must be well formed too; a stray character is not cut off to
        // leave de.
        QTest::newRow("trailing slash") << u"de/"_s << AppLocale::en;
    }
    void storedTag() {
        QFETCH(QString, tag);
        QFETCH(AppLocale, expected);
        QCOMPARE(lw::parseAppLocaleTag(tag), expected);
    }

    void environment_data() {
        QTest::addColumn<QString>("lcAll");
        QTest::addColumn<QString>("lcMessages");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("language");
        QTest::addColumn<AppLocale>("expected");
        // The four strings stand in the order of the columns: LC_ALL, LC_MESSAGES, LANG, LANGUAGE.
        // An empty one stands for a variable that is not set.
        QTest::newRow("zh_TW.UTF-8") << QString() << QString() << u"zh_TW.UTF-8"_s << QString()
                                     << AppLocale::zhHant;
        QTest::newRow("zh_CN.UTF-8") << QString() << QString() << u"zh_CN.UTF-8"_s << QString()
                                     << AppLocale::zhHans;
        QTest::newRow("zh_HK.Big5") << QString() << QString() << u"zh_HK.Big5"_s << QString()
                                    << AppLocale::zhHant;
        QTest::newRow("C") << QString() << QString() << u"C"_s << QString() << AppLocale::en;
        // LC_ALL outranks LANG, and with the C locale the LANGUAGE list does not count, so neither
        // de nor fr is chosen.
        QTest::newRow("C.UTF-8 ignores LANGUAGE")
            << u"C.UTF-8"_s << QString() << u"de_DE"_s << u"fr"_s << AppLocale::en;
        QTest::newRow("POSIX") << u"POSIX"_s << QString() << QString() << QString() << AppLocale::en;
        // The encoding after the dot and the modifier after the @ play no part in the choice.
        QTest::newRow("de_DE.UTF-8@euro")
            << QString() << QString() << u"de_DE.UTF-8@euro"_s << QString() << AppLocale::de;
        // The old code "in" stands for Indonesian, now "id"; the next row does the same for "mo",
        // now "ro".
        QTest::newRow("in_ID old code") << QString() << QString() << u"in_ID"_s << QString() << AppLocale::id;
        QTest::newRow("mo_MD old code") << QString() << QString() << u"mo_MD"_s << QString() << AppLocale::ro;
        // Also an old code, for Hebrew, which is not among the supported locales.
        QTest::newRow("iw_IL unsupported")
            << QString() << QString() << u"iw_IL.UTF-8"_s << QString() << AppLocale::en;
        QTest::newRow("nothing set") << QString() << QString() << QString() << QString() << AppLocale::en;
        QTest::newRow("LC_ALL beats LANG")
            << u"fr_FR.UTF-8"_s << QString() << u"de_DE.UTF-8"_s << QString() << AppLocale::fr;
        QTest::newRow("LC_MESSAGES beats LANG")
            << QString() << u"sv_SE.UTF-8"_s << u"de_DE.UTF-8"_s << QString() << AppLocale::sv;
        // LANGUAGE outranks LANG here, and its entries are tried from the left.
        QTest::newRow("LANGUAGE list first entry")
            << QString() << QString() << u"en_US.UTF-8"_s << u"pt_BR:en"_s << AppLocale::pt;
        QTest::newRow("LANGUAGE skips empty entry")
            << QString() << QString() << u"en_US.UTF-8"_s << u":ja"_s << AppLocale::ja;
        QTest::newRow("sr@latin modifier")
            << QString() << QString() << u"sr_RS@latin"_s << QString() << AppLocale::en;
    }
    void environment() {
        QFETCH(QString, lcAll);
        QFETCH(QString, lcMessages);
        QFETCH(QString, lang);
        QFETCH(QString, language);
        QFETCH(AppLocale, expected);
        const QHash<QByteArray, QString> env{
            {"LC_ALL", lcAll}, {"LC_MESSAGES", lcMessages}, {"LANG", lang}, {"LANGUAGE", language}};
        // The lookup is passed in as a function, so the test reads its own table and neither
        // depends on nor changes the real environment. A name not in the table gives an empty
        // string.
        const auto device =
            lw::DeviceLocale::fromEnvironment([&env](const char* name) { return env.value(name); });
        QCOMPARE(device.resolve(), expected);
    }

    void deviceNameCanonicalised() {
        const auto device = lw::DeviceLocale::fromName(u"de_DD.ISO-8859-1"_s);
        QCOMPARE(device.language, u"de"_s);
        // The outdated region DD is replaced by DE, and the encoding is dropped.
        QCOMPARE(device.region, std::optional<QString>(u"DE"_s));
        // Letter case is put right here: "hant" becomes "Hant" and "tw" becomes "TW".
        const auto hant = lw::DeviceLocale::fromName(u"zh-hant-tw"_s);
        QCOMPARE(hant.script, std::optional<QString>(u"Hant"_s));
        QCOMPARE(hant.region, std::optional<QString>(u"TW"_s));
        // "und" is the standard tag for an undetermined language, so no language is kept.
        QVERIFY(lw::DeviceLocale::fromName(u"und"_s).language.isEmpty());
    }

    void writingDirection() {
        QVERIFY(!lw::isLeftToRightLanguage(u"ar"));
        // Hebrew is not a locale of the application: the function judges any language code, not
        // just the supported ones.
        QVERIFY(!lw::isLeftToRightLanguage(u"he"));
        QVERIFY(lw::isLeftToRightLanguage(u"en"));
        int rightToLeft = 0;
        for (AppLocale locale : lw::allAppLocales()) {
            rightToLeft += lw::isLeftToRightLanguage(lw::languageCode(locale)) ? 0 : 1;
        }
        // Of all the supported locales Arabic alone runs right to left. Adding another such
        // language means raising this number.
        QCOMPARE(rightToLeft, 1);
    }

    void platformLocales() {
        const auto locales = lw::supportedPlatformLocales();
        QCOMPARE(locales.size(), 22);
        QCOMPARE(locales.first().language(), QLocale::English);
        // Both Chinese locales share one language, so only the script tells them apart.
        QCOMPARE(locales.last().script(), QLocale::TraditionalHanScript);
        QCOMPARE(lw::toPlatformLocale(AppLocale::zhHans).script(), QLocale::SimplifiedHanScript);
    }
};

QTEST_GUILESS_MAIN(TestAppLocale)
#include "tst_app_locale.moc"
