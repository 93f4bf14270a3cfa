// SPDX-License-Identifier: MIT
#include "CatalogueValidator.h"

#include "i18n/catalogue/TranslationCatalog.h"
#include "i18n/catalogue/TranslationSource.h"
#include "i18n/sections/SampleCatalogueKeys.h"

#include "templates/TemplateParser.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using lw::AppLocale;

// Tests the shipped language files, and also the validator that judges them. initTestCase loads
// the English catalogue once, and the tests use it as their reference. Shipped files come from the
// application's resources, faulty ones from the fixture folder. Each shipped file goes through
// validateCatalogue for what it contains and, if listed as complete, through missingKeys for what
// it lacks; the English samples are also held to fixed counts. Declaring the metatype lets
// AppLocale be a column in the test tables.
Q_DECLARE_METATYPE(lw::AppLocale)

namespace {

lw::TranslationCatalog shipped(AppLocale locale) {
    QString error;
    const auto bytes = lw::ResourceTranslationSource().read(locale, &error);
    // qFatal ends the whole program: without the file no later result would mean anything.
    if (!bytes) {
        qFatal("%s", qPrintable(error));
    }
    return lw::TranslationCatalog::parse(*bytes, &error);
}

lw::TranslationCatalog fixture(const QString& name) {
    // LW_I18N_TEST_DATA has to be a string literal, since it is joined to the slash at compile
    // time.
    QFile file(QStringLiteral(LW_I18N_TEST_DATA "/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("missing fixture %s", qPrintable(name));
    }
    QString error;
    auto catalog = lw::TranslationCatalog::parse(file.readAll(), &error);
    // An empty catalogue must stop the run: the validator finds no problem in it, so a row that
    // expects none would pass without having tested anything.
    if (catalog.isEmpty()) {
        qFatal("unreadable fixture %s: %s", qPrintable(name), qPrintable(error));
    }
    return catalog;
}

// The locales whose language files carry every text: for these a key missing from the
// file fails, since it would show in English. One line per locale, in declaration order;
// add a locale here once its file is complete.
const QList<AppLocale>& completeLocales() {
    // A locale left out of this list is still checked by shippedFileIsValid, but that looks only
    // at the keys its file has, so gaps would go unnoticed.
    static const QList<AppLocale> locales = {
        AppLocale::en, AppLocale::ar, AppLocale::cs,     AppLocale::de,     AppLocale::el, AppLocale::es,
        AppLocale::fi, AppLocale::fr, AppLocale::id,     AppLocale::it,     AppLocale::ja, AppLocale::ko,
        AppLocale::nl, AppLocale::pl, AppLocale::pt,     AppLocale::ro,     AppLocale::ru, AppLocale::sv,
        AppLocale::tr, AppLocale::uk, AppLocale::zhHans, AppLocale::zhHant,
    };
    return locales;
}

} // namespace

class TestCatalogue : public QObject {
    Q_OBJECT

  private:
    lw::TranslationCatalog m_english;

  private slots:
    // Qt Test calls a slot of this name once, before the first test.
    void initTestCase() { m_english = shipped(AppLocale::en); }

    void shippedFileIsValid_data() {
        QTest::addColumn<AppLocale>("locale");
        for (AppLocale locale : lw::allAppLocales()) {
            QTest::newRow(qPrintable(lw::appLocaleTag(locale))) << locale;
        }
    }
    void shippedFileIsValid() {
        QFETCH(AppLocale, locale);
        const lw::TranslationCatalog texts = shipped(locale);
        // Has to come before the validator, which walks the keys of the file and so reports
        // nothing for an empty one.
        QVERIFY(!texts.isEmpty());
        const QStringList problems = lw::test::validateCatalogue(locale, texts, m_english);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        // The file's own name for its language must equal the one built into the program.
        QCOMPARE(std::get<QString>(*texts.find(u"ownLanguageName"_s)), lw::builtInLanguageName(locale));
        // The application's name is the same in every language.
        QCOMPARE(std::get<QString>(*texts.find(u"appName"_s)), u"LanternWise"_s);
    }

    void completeFileHasEveryKey_data() {
        QTest::addColumn<AppLocale>("locale");
        for (AppLocale locale : completeLocales()) {
            QTest::newRow(qPrintable(lw::appLocaleTag(locale))) << locale;
        }
    }
    void completeFileHasEveryKey() {
        QFETCH(AppLocale, locale);
        const QStringList missing = lw::test::missingKeys(locale, shipped(locale), m_english);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
    }

    // Every English plural message supplies exactly one and other (plus the zero of the
    // single-category confirmation).
    void englishPluralForms() {
        int plural = 0;
        for (const QString& key : m_english.keys()) {
            if (std::holds_alternative<lw::PluralForms>(*m_english.find(key))) {
                ++plural;
            }
        }
        // A fixed number, so that a plural message turned into plain text by mistake is noticed.
        // It changes when English gains or loses a plural message.
        QCOMPARE(plural, 10);
        // Compared with itself, English cannot differ in keys, kinds, placeholders or fields, so
        // what this really tests is its set of plural forms.
        QVERIFY(lw::test::validateCatalogue(AppLocale::en, m_english, m_english).isEmpty());
    }

    // The sample library: 12 categories of 6 samples, 295 fields with the fixed mix of types.
    void englishSampleLibrary() {
        QHash<QString, int> types;
        int fields = 0;
        int trailing = 0;
        int block = 0;
        int optional = 0;
        for (const lw::SampleCategoryKeys& category : lw::sampleCatalogueKeys()) {
            // Reading the text through find also requires that the category's name is in the
            // catalogue and is plain text.
            QVERIFY(!std::get<QString>(*m_english.find(lw::sampleCategoryNameKey(category.key))).isEmpty());
            QCOMPARE(category.samples.size(), 6);
            for (const QString& sample : category.samples) {
                QVERIFY(m_english.contains(lw::sampleTitleKey(category.key, sample)));
                const QString prompt =
                    std::get<QString>(*m_english.find(lw::samplePromptKey(category.key, sample)));
                const auto parsed =
                    lw::TemplateParser::templateFields(lw::TemplateParser::parseTemplate(prompt));
                // A sample without fields would only lower the totals below; this names the sample
                // at fault.
                QVERIFY2(!parsed.isEmpty(), qPrintable(sample));
                for (const auto& field : parsed) {
                    ++fields;
                    ++types[lw::printedName(field->type)];
                    // The written marks, not the derived layout flags.
                    const QString marks = field->token.mid(1).section(QRegularExpression(u"[^*>? ]"_s), 0, 0);
                    // Each mark counts once per field, however often it is written, and a field
                    // with several marks adds to several totals.
                    trailing += marks.contains(u'>') ? 1 : 0;
                    block += marks.contains(u'*') ? 1 : 0;
                    optional += marks.contains(u'?') ? 1 : 0;
                }
            }
        }
        // The type counts below add up to this same number: 88 + 61 + 54 + 19 + 14 + 14 + 14 + 13
        // + 9 + 5 + 4 = 295. A field of any other type would upset the sum, so change the numbers
        // together.
        QCOMPARE(fields, 295);
        QCOMPARE(trailing, 137);
        QCOMPARE(block, 24);
        QCOMPARE(optional, 14);
        const auto count = [&types](lw::TemplateFieldType type) {
            // A type that does not occur gives 0 and is not added to the table.
            return types.value(lw::printedName(type));
        };
        QCOMPARE(count(lw::TemplateFieldType::Text), 85 + 3); // 3 of them written as textarea
        QCOMPARE(count(lw::TemplateFieldType::Dropdown), 61);
        QCOMPARE(count(lw::TemplateFieldType::Cycler), 54);
        QCOMPARE(count(lw::TemplateFieldType::Checkbox), 19);
        QCOMPARE(count(lw::TemplateFieldType::Radio), 14);
        QCOMPARE(count(lw::TemplateFieldType::Multiselect), 14);
        QCOMPARE(count(lw::TemplateFieldType::Switchbox), 14);
        QCOMPARE(count(lw::TemplateFieldType::Stepper), 13);
        QCOMPARE(count(lw::TemplateFieldType::Select), 9);
        QCOMPARE(count(lw::TemplateFieldType::Toggle), 5);
        QCOMPARE(count(lw::TemplateFieldType::Slider), 4);
    }

    // The validator itself: each fixture is a small language file with one fault.
    void validatorFindsFaults_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<AppLocale>("locale");
        // Holds a part of the expected message; an empty one means the file must pass.
        QTest::addColumn<QString>("problem");
        QTest::newRow("unknown key") << u"unknown_key.json"_s << AppLocale::de
                                     << u"unknown key commonCancl"_s;
        QTest::newRow("placeholder renamed") << u"wrong_placeholder.json"_s << AppLocale::tr
                                             << u"sendUnableToOpen has placeholders {servise}"_s;
        // The fixture has what would do for English, but Polish also needs few and many.
        QTest::newRow("plural forms missing")
            << u"missing_forms.json"_s << AppLocale::pl
            << u"trashDaysLeft has the forms one,other, needs one,few,many,other"_s;
        QTest::newRow("text given as plural")
            << u"wrong_kind.json"_s << AppLocale::fr << u"commonCancel is not of the English kind"_s;
        // The options themselves are translated, so a lost one shows only in the count within the
        // field's signature.
        QTest::newRow("option lost") << u"lost_option.json"_s << AppLocale::de
                                     << u"sampleWritingToneAdjustmentPrompt field 1"_s;
        // The one allowed difference is the ru level default; anywhere else it is a fault.
        QTest::newRow("level default elsewhere") << u"learning_path_level_default.json"_s << AppLocale::uk
                                                 << u"sampleLearningLearningPathPrompt field 3"_s;
        // The same file as in the row above: only the locale decides whether the other default is
        // a fault.
        QTest::newRow("ru level default")
            << u"learning_path_level_default.json"_s << AppLocale::ru << QString();
        // Apostrophes inside words, also in parentheses, keep options and defaults.
        QTest::newRow("uk apostrophes") << u"apostrophes_in_options.json"_s << AppLocale::uk << QString();
        QTest::newRow("kept English key translated") << u"not_selected_translated.json"_s << AppLocale::de
                                                     << u"editorNotSelected keeps the English text"_s;
    }
    void validatorFindsFaults() {
        QFETCH(QString, file);
        QFETCH(AppLocale, locale);
        QFETCH(QString, problem);
        const QStringList problems = lw::test::validateCatalogue(locale, fixture(file), m_english);
        if (problem.isEmpty()) {
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
            // Needed because the list is empty here, and the checks below read its first entry.
            return;
        }
        // Exactly one, so a fault must not set off further messages. It also stands before
        // first(), which needs an entry: a failed QCOMPARE leaves the method.
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.first().contains(problem), qPrintable(problems.first()));
    }

    // Completeness: the English texts less one key miss exactly that key; the key that
    // stays English may be absent.
    void completenessFindsMissingKey_data() {
        QTest::addColumn<QString>("dropped");
        QTest::addColumn<QStringList>("missing");
        QTest::newRow("interface text")
            << u"commonCancel"_s << QStringList{u"fr: missing key commonCancel"_s};
        QTest::newRow("sample prompt") << u"sampleWritingToneAdjustmentPrompt"_s
                                       << QStringList{u"fr: missing key sampleWritingToneAdjustmentPrompt"_s};
        QTest::newRow("plural message")
            << u"trashDaysLeft"_s << QStringList{u"fr: missing key trashDaysLeft"_s};
        // This key is skipped by missingKeys, so dropping it leaves nothing to report.
        QTest::newRow("kept English") << u"editorNotSelected"_s << QStringList{};
    }
    void completenessFindsMissingKey() {
        QFETCH(QString, dropped);
        QFETCH(QStringList, missing);
        // Guards against a misspelt name in the table: nothing would then be dropped, and a row
        // that expects an empty list would pass regardless.
        QVERIFY(m_english.contains(dropped));
        lw::TranslationCatalog texts;
        for (const QString& key : m_english.keys()) {
            if (key != dropped) {
                texts.insert(key, *m_english.find(key));
            }
        }
        // The texts are English; French serves only as the tag in the messages. The lists are
        // compared whole, so a further key reported by mistake fails as well.
        QCOMPARE(lw::test::missingKeys(AppLocale::fr, texts, m_english), missing);
    }
};

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
