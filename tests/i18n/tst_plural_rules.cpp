// SPDX-License-Identifier: MIT
#include "i18n/Translations.h"
#include "i18n/plural/PluralRules.h"

#include <QTest>

#include <qcoro/qcorotask.h>

using namespace Qt::Literals::StringLiterals;
using lw::AppLocale;

namespace {

// The numbers every table below is read at; 1.5 only where a fraction can be asked.
const QList<double> kNumbers{0, 1, 2, 3, 5, 11, 21, 22, 101, 111, 1.5};
// Whole numbers in the same order as kNumbers, without the fraction. The expected lists in
// renderedTexts_data match these ten counts by position, so a count added or moved here means
// editing each of those lists.
const QList<qint64> kCounts{0, 1, 2, 3, 5, 11, 21, 22, 101, 111};

// Every form's text is its own name, so a result names the chosen form.
lw::PluralForms formsNamed(const QStringList& present) {
    lw::PluralForms forms;
    // A slot whose name is not in the list keeps its empty optional. That is how the fallback rows
    // express a message that lacks a form, as opposed to one whose form is an empty text.
    const auto set = [&present](std::optional<QString>& slot, const QString& name) {
        if (present.contains(name)) {
            slot = name;
        }
    };
    set(forms.zero, u"zero"_s);
    set(forms.one, u"one"_s);
    set(forms.two, u"two"_s);
    set(forms.few, u"few"_s);
    set(forms.many, u"many"_s);
    set(forms.other, u"other"_s);
    return forms;
}

// Splits at every single space, so a doubled space would add an empty entry and shift the later
// words away from their numbers.
QStringList words(const char* spaced) {
    return QString::fromLatin1(spaced).split(u' ');
}

} // namespace

// Tests plural selection at three levels: the category a language gives a number, the form a
// resolver picks from a hand-built PluralForms, and the finished text from the shipped
// translations. The category and resolver tests need no translations loaded. The text tests set a
// locale on their own TranslationSettings, wait for it, and only then read the current
// translations.
class TestPluralRules : public QObject {
    Q_OBJECT

  private slots:
    // The CLDR cardinal category of each number of kNumbers, for the language of each of
    // the 22 locales (both Chinese locales ask for "zh").
    void categories_data() {
        QTest::addColumn<AppLocale>("locale");
        QTest::addColumn<QStringList>("expected");
        //                   0     1    2    3    5    11   21   22   101  111  1.5
        const char* oneOnly = "other one other other other other other other other other other";
        // The integer part decides here: 0, 1 and 1.5 have integer part 0 or 1 and give "one",
        // while 2 already gives "other".
        const char* iOneOrZero = "one one other other other other other other other other one";
        const char* always = "other other other other other other other other other other other";
        // The last digits decide: 21 and 101 end in 1 and go back to "one", and 22 is "few" like
        // 2. 11 and 111 are exceptions that stay "many", and the fraction 1.5 is "other".
        const char* eastSlavic = "many one few few many many one few one many other";
        // Each string holds eleven words, one per entry of kNumbers. Some neighbours differ in
        // ways that are easy to miss: Polish keeps "one" for 1 itself, so 21 and 101 are "many",
        // unlike Russian. Arabic looks at the last two digits, so 111 is "many" like 11, but 101
        // is "other". Romanian returns to "few" at 101 and 111 after "other" at 21 and 22.
        const QHash<AppLocale, const char*> table{
            {AppLocale::en, oneOnly},
            {AppLocale::ar, "zero one two few few many many many other many other"},
            {AppLocale::cs, "other one few few other other other other other other many"},
            {AppLocale::de, oneOnly},
            {AppLocale::el, oneOnly},
            {AppLocale::es, oneOnly},
            {AppLocale::fi, oneOnly},
            {AppLocale::fr, iOneOrZero},
            {AppLocale::id, always},
            {AppLocale::it, oneOnly},
            {AppLocale::ja, always},
            {AppLocale::ko, always},
            {AppLocale::nl, oneOnly},
            {AppLocale::pl, "many one few few many many many few many many other"},
            {AppLocale::pt, iOneOrZero},
            {AppLocale::ro, "few one few few few few other other few few few"},
            {AppLocale::ru, eastSlavic},
            {AppLocale::sv, oneOnly},
            {AppLocale::tr, oneOnly},
            {AppLocale::uk, eastSlavic},
            {AppLocale::zhHans, always},
            {AppLocale::zhHant, always},
        };
        // A locale added without a row, or a key entered twice, makes the sizes differ and stops
        // here. Otherwise the lookup below would return a null pointer for the locale that has no
        // entry.
        QCOMPARE(table.size(), lw::appLocaleCount);
        for (AppLocale locale : lw::allAppLocales()) {
            QTest::newRow(qPrintable(lw::appLocaleTag(locale))) << locale << words(table.value(locale));
        }
    }
    void categories() {
        QFETCH(AppLocale, locale);
        QFETCH(QStringList, expected);
        QStringList actual;
        // Results are collected in the order of kNumbers and compared as one list, so a mismatch
        // is reported by its index, which points at the number concerned.
        for (double number : kNumbers) {
            actual.append(lw::pluralCategoryName(lw::pluralCategory(lw::languageCode(locale), number)));
        }
        QCOMPARE(actual, expected);
    }

    // What the shipped messages read at each count of kCounts in the languages with the
    // richest grammar.
    void renderedTexts_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("expected");
        // The texts for 1 and 2 carry no digits, because the noun form alone states the number.
        // 101 takes a different noun form from 11 and 111, matching the categories "other" and
        // "many".
        QTest::newRow("ar prompts") << u"ar"_s << u"commonPromptCount"_s
                                    << QStringList{u"0 موجّهات"_s, u"موجّه واحد"_s, u"موجّهان"_s,
                                                   u"3 موجّهات"_s, u"5 موجّهات"_s,  u"11 موجّهًا"_s,
                                                   u"21 موجّهًا"_s, u"22 موجّهًا"_s,  u"101 موجّه"_s,
                                                   u"111 موجّهًا"_s};
        QTest::newRow("ar days left")
            << u"ar"_s << u"trashDaysLeft"_s
            << QStringList{u"لم يتبقَّ أي يوم"_s, u"يوم واحد متبقٍ"_s,  u"يومان متبقيان"_s,  u"3 أيام متبقية"_s,
                           u"5 أيام متبقية"_s,  u"11 يومًا متبقيًا"_s, u"21 يومًا متبقيًا"_s, u"22 يومًا متبقيًا"_s,
                           u"101 يوم متبقٍ"_s,   u"111 يومًا متبقيًا"_s};
        QTest::newRow("pl prompts") << u"pl"_s << u"commonPromptCount"_s
                                    << QStringList{u"0 promptów"_s,  u"1 prompt"_s,   u"2 prompty"_s,
                                                   u"3 prompty"_s,   u"5 promptów"_s, u"11 promptów"_s,
                                                   u"21 promptów"_s, u"22 prompty"_s, u"101 promptów"_s,
                                                   u"111 promptów"_s};
        // The verb changes along with the noun: "Został" for 1, "Zostały" for 2, 3 and 22,
        // "Zostało" for the rest. Each form therefore has to be a whole sentence rather than a
        // noun placed into a shared one.
        QTest::newRow("pl days left")
            << u"pl"_s << u"trashDaysLeft"_s
            << QStringList{u"Zostało 0 dni"_s,  u"Został 1 dzień"_s, u"Zostały 2 dni"_s,
                           u"Zostały 3 dni"_s,  u"Zostało 5 dni"_s,  u"Zostało 11 dni"_s,
                           u"Zostało 21 dni"_s, u"Zostały 22 dni"_s, u"Zostało 101 dni"_s,
                           u"Zostało 111 dni"_s};
        // The word "de" stands between number and noun at 21 and 22 but disappears again at 101
        // and 111, whose last two digits are 1 and 11.
        QTest::newRow("ro prompts") << u"ro"_s << u"commonPromptCount"_s
                                    << QStringList{u"0 prompturi"_s,     u"1 prompt"_s,
                                                   u"2 prompturi"_s,     u"3 prompturi"_s,
                                                   u"5 prompturi"_s,     u"11 prompturi"_s,
                                                   u"21 de prompturi"_s, u"22 de prompturi"_s,
                                                   u"101 prompturi"_s,   u"111 prompturi"_s};
        QTest::newRow("ro characters")
            << u"ro"_s << u"libraryCharacterCount"_s
            << QStringList{u"0 caractere"_s,   u"1 caracter"_s,   u"2 caractere"_s,     u"3 caractere"_s,
                           u"5 caractere"_s,   u"11 caractere"_s, u"21 de caractere"_s, u"22 de caractere"_s,
                           u"101 caractere"_s, u"111 caractere"_s};
        // 21 and 101 take the same singular noun as 1, whereas the Polish rows use the genitive
        // plural there.
        QTest::newRow("ru prompts") << u"ru"_s << u"commonPromptCount"_s
                                    << QStringList{u"0 промптов"_s,  u"1 промпт"_s,   u"2 промпта"_s,
                                                   u"3 промпта"_s,   u"5 промптов"_s, u"11 промптов"_s,
                                                   u"21 промпт"_s,   u"22 промпта"_s, u"101 промпт"_s,
                                                   u"111 промптов"_s};
        QTest::newRow("ru characters")
            << u"ru"_s << u"libraryCharacterCount"_s
            << QStringList{u"0 символов"_s, u"1 символ"_s,    u"2 символа"_s, u"3 символа"_s,
                           u"5 символов"_s, u"11 символов"_s, u"21 символ"_s, u"22 символа"_s,
                           u"101 символ"_s, u"111 символов"_s};
        QTest::newRow("uk prompts") << u"uk"_s << u"commonPromptCount"_s
                                    << QStringList{u"0 промптів"_s,  u"1 промпт"_s,   u"2 промпти"_s,
                                                   u"3 промпти"_s,   u"5 промптів"_s, u"11 промптів"_s,
                                                   u"21 промпт"_s,   u"22 промпти"_s, u"101 промпт"_s,
                                                   u"111 промптів"_s};
        QTest::newRow("uk items") << u"uk"_s << u"trashItemCount"_s
                                  << QStringList{u"0 елементів"_s,  u"1 елемент"_s,   u"2 елементи"_s,
                                                 u"3 елементи"_s,   u"5 елементів"_s, u"11 елементів"_s,
                                                 u"21 елемент"_s,   u"22 елементи"_s, u"101 елемент"_s,
                                                 u"111 елементів"_s};
    }
    void renderedTexts() {
        QFETCH(QString, tag);
        QFETCH(QString, key);
        QFETCH(QStringList, expected);
        lw::TranslationSettings translations;
        // Setting the locale is a coroutine. Waiting for it to finish keeps the next line from
        // picking up the translations that were current before the change.
        QCoro::waitFor(translations.setLocaleFromTag(tag));
        const auto root = translations.currentTranslations();
        // Confirms that the requested locale is really active, so that a wrong language shows up
        // as a tag mismatch and not as ten puzzling text differences.
        QCOMPARE(lw::appLocaleTag(root->locale()), tag);
        QStringList actual;
        for (qint64 count : kCounts) {
            actual.append(root->plural(key, count));
        }
        QCOMPARE(actual, expected);
    }

    // A message's zero wording names "none" in every language, so it is shown for 0 even
    // where CLDR files 0 under another category; it is never shown for other counts.
    void zeroWordingIsForZeroAlone_data() {
        QTest::addColumn<AppLocale>("locale");
        QTest::addColumn<QString>("none");
        QTest::addColumn<QString>("five");
        // In English 0 and 5 are both "other", so the category alone could not tell these two
        // texts apart. In Polish they share "many" in the same way.
        QTest::newRow("en") << AppLocale::en << u"Delete \"Work\"?"_s
                            << u"Delete \"Work\" and 5 prompts inside?"_s;
        QTest::newRow("ja") << AppLocale::ja << u"「Work」を削除しますか？"_s
                            << u"「Work」と中の5件のプロンプトを削除しますか？"_s;
        QTest::newRow("pl") << AppLocale::pl << u"Usunąć „Work”?"_s
                            << u"Usunąć „Work” i 5 promptów w środku?"_s;
        QTest::newRow("ar") << AppLocale::ar << u"حذف «Work»؟"_s << u"حذف «Work» و5 موجّهات بداخله؟"_s;
    }
    void zeroWordingIsForZeroAlone() {
        QFETCH(AppLocale, locale);
        QFETCH(QString, none);
        QFETCH(QString, five);
        lw::TranslationSettings translations;
        QCoro::waitFor(translations.setAppLocale(locale));
        const auto root = translations.currentTranslations();
        // Only the name is passed. The 5 in the expected text has to come from the count argument
        // of plural itself.
        const lw::MessageArguments name{{u"name"_s, u"Work"_s}};
        QCOMPARE(root->plural(u"libraryDeleteCategoryConfirm"_s, 0, name), none);
        QCOMPARE(root->plural(u"libraryDeleteCategoryConfirm"_s, 5, name), five);
    }

    // A form the rule asks for but the message lacks reads `other`; without `other` the
    // digits are shown.
    void missingFormsFallBack_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("expected");
        // Russian files 5 under "many", which is not present here, so "other" is read. The next
        // row adds "many" and the same count picks it.
        QTest::newRow("ru many without many") << u"ru"_s << qint64(5) << words("one few other") << u"other"_s;
        QTest::newRow("ru many with many")
            << u"ru"_s << qint64(5) << words("one few many other") << u"many"_s;
        QTest::newRow("ar few without few") << u"ar"_s << qint64(3) << words("one other") << u"other"_s;
        QTest::newRow("ar two") << u"ar"_s << qint64(2) << words("zero one two few many other") << u"two"_s;
        // French counts 0 as "one", and that form is used as long as no zero form exists. The next
        // row adds one, and it wins over the category.
        QTest::newRow("fr 0 is one") << u"fr"_s << qint64(0) << words("one other") << u"one"_s;
        QTest::newRow("fr 0 prefers zero") << u"fr"_s << qint64(0) << words("zero one other") << u"zero"_s;
        QTest::newRow("pl 0 without zero")
            << u"pl"_s << qint64(0) << words("one few many other") << u"many"_s;
        // Having a "one" form is not enough: Japanese puts 1 under "other", so the singular text
        // is never reached.
        QTest::newRow("ja never one") << u"ja"_s << qint64(1) << words("one other") << u"other"_s;
        // A million is "many" in Polish, and both that form and "other" are missing. The existing
        // "one" is not borrowed; the count appears as plain digits without grouping.
        QTest::newRow("no other: digits") << u"pl"_s << qint64(1000000) << words("one") << u"1000000"_s;
        // A language code without a rule of its own reads "other" even for 1, so it does not
        // follow the English singular.
        QTest::newRow("unknown language") << u"xx"_s << qint64(1) << words("one other") << u"other"_s;
    }
    void missingFormsFallBack() {
        QFETCH(QString, language);
        QFETCH(qint64, count);
        QFETCH(QStringList, present);
        QFETCH(QString, expected);
        // The resolver is looked up by language code and then called with the count and the forms,
        // so these rows depend on no loaded message.
        QCOMPARE(lw::pluralResolverFor(language)(count, formsNamed(present)), expected);
    }

    // All six forms are present, so a rule that looked at "two", "few" or "many" would return one
    // of those names for 2, 3 or 11.
    void zeroOneOtherIgnoresDualAndPaucal() {
        const lw::PluralForms forms = formsNamed(words("zero one two few many other"));
        QCOMPARE(lw::zeroOneOtherRule(0, forms), u"zero"_s);
        QCOMPARE(lw::zeroOneOtherRule(1, forms), u"one"_s);
        for (qint64 count : {2, 3, 10, 11, 99, 100}) {
            QCOMPARE(lw::zeroOneOtherRule(count, forms), u"other"_s);
        }
        // Without "other" this rule also ends in the digits: 5 gives "5", not the "one" text that
        // is available.
        QCOMPARE(lw::zeroOneOtherRule(5, formsNamed({u"one"_s})), u"5"_s);
    }
};

QTEST_GUILESS_MAIN(TestPluralRules)
#include "tst_plural_rules.moc"
