// SPDX-License-Identifier: MIT
#include "i18n/Translations.h"
#include "i18n/locale/TranslationFileExport.h"

#include "engine/log/Logger.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace Qt::Literals::StringLiterals;
using lw::AppLocale;

namespace {

// Serves the shipped files, except where a test replaces a locale's bytes; records reads.
class RecordingSource final : public lw::TranslationSource {
  public:
    // The read is recorded before the source of the bytes is chosen, so replaced files count in
    // `reads` just as shipped ones do.
    std::optional<QByteArray> read(AppLocale locale, QString* error) const override {
        reads.append(locale);
        if (const auto it = replaced.constFind(locale); it != replaced.constEnd()) {
            return *it;
        }
        return shipped.read(locale, error);
    }

    // Bytes must be put in before the locale is first loaded, because a loaded locale is not read
    // again. English is already read when init() builds the settings, so a replacement for it
    // would come too late there.
    QHash<AppLocale, QByteArray> replaced;
    // Mutable because read() is const in the interface. Reads stay in order with duplicates kept,
    // so a second load of a locale would show.
    mutable QList<AppLocale> reads;

  private:
    lw::ResourceTranslationSource shipped;
};

// A source without a file for any locale, which reports no error text either. exportFailures uses
// it for the case where there is nothing to export.
class Unreadable final : public lw::TranslationSource {
  public:
    std::optional<QByteArray> read(AppLocale, QString*) const override { return std::nullopt; }
};

lw::DeviceLocale device(const QString& name) {
    return lw::DeviceLocale::fromName(name);
}

// Blocks until the task is done while an event loop keeps running, so asynchronous loads can
// finish. Taking the task by value keeps it alive for the whole wait, also when the caller passes
// a temporary.
void await(QCoro::Task<> task) {
    QCoro::waitFor(task);
}

} // namespace

// Runs each case against settings of its own, built on a recording source, a device locale the
// test can change, and a log sink that collects the records. Cases change the source or the device
// first, then await a switch, and then look at the texts, the reads and the log.
class TestTranslationSettings : public QObject {
    Q_OBJECT

  private:
    // Shared with the settings, so a test can still replace bytes and count reads after they were
    // built.
    std::shared_ptr<RecordingSource> m_source;
    // Read through the callback given in init(), so a test may change it after the settings exist,
    // as followsTheDevice does.
    lw::DeviceLocale m_device;
    std::unique_ptr<lw::TranslationSettings> m_settings;
    QList<lw::LogRecord> m_log;

    lw::TranslationSettings& settings() { return *m_settings; }

  private slots:
    // Qt Test calls this before each test function and again before each data row. Reads and log
    // therefore start over for every row, which the exact counts below rely on.
    void init() {
        m_source = std::make_shared<RecordingSource>();
        m_device = device(u"en_US.UTF-8"_s);
        m_settings = std::make_unique<lw::TranslationSettings>(m_source, [this] { return m_device; });
        m_log.clear();
        // The sink is set after the settings are built, so `m_log` holds only what the test itself
        // causes.
        lw::LogRoot::setSink([this](const lw::LogRecord& record) { m_log.append(record); });
    }
    void cleanup() {
        // The sink is global and its lambda holds `this`, so it has to go before the next test or
        // the end of this object. Removed first, it also records nothing while the settings are
        // torn down.
        lw::LogRoot::setSink(nullptr);
        m_settings.reset();
    }

    // Building the settings reads the English file and nothing else, and does not turn to the
    // device's locale until asked.
    void startsWithEnglishOnly() {
        QCOMPARE(m_source->reads, QList<AppLocale>{AppLocale::en});
        QCOMPARE(settings().currentAppLocale(), AppLocale::en);
        QVERIFY(settings().isLeftToRightLocale());
        QVERIFY(!settings().followDeviceLocale());
        QCOMPARE(settings().currentTranslations()->text(u"commonCancel"_s), u"Cancel"_s);
        // A language has no display name before its load has run. After a load it has one, even if
        // the file was unusable (see corruptFileFallsBackToEnglish).
        QCOMPARE(settings().languageDisplayName(AppLocale::de), QString());
    }

    void followsTheDevice() {
        m_device = device(u"de_DE.UTF-8"_s);
        QSignalSpy changed(&settings(), &lw::TranslationSettings::localeChanged);
        await(settings().useDeviceLocale());
        QCOMPARE(settings().currentAppLocale(), AppLocale::de);
        QVERIFY(settings().followDeviceLocale());
        // One signal for the whole switch: setting the locale and receiving its texts are not
        // announced separately.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(settings().currentTranslations()->text(u"commonCancel"_s), u"Abbrechen"_s);

        // The list passed in decides here, not the device callback: `m_device` still says German,
        // yet the result is French.
        await(settings().onDeviceLocalesChanged({u"fr-FR"_s}));
        QCOMPARE(settings().currentAppLocale(), AppLocale::fr);
        // An empty list gives English instead of keeping French or asking the callback, and
        // following stays on for the next change.
        await(settings().onDeviceLocalesChanged({}));
        QCOMPARE(settings().currentAppLocale(), AppLocale::en);
        QVERIFY(settings().followDeviceLocale());
    }

    void storedTagStopsFollowing() {
        // Following is turned on first, so that the check below shows the stored tag turning it
        // off and not just the initial state.
        await(settings().useDeviceLocale());
        await(settings().setLocaleFromTag(u"zh-Hant"_s));
        QCOMPARE(settings().currentAppLocale(), AppLocale::zhHant);
        QVERIFY(!settings().followDeviceLocale());
        // While a tag is set by hand, a change of the device's locales has no effect.
        await(settings().onDeviceLocalesChanged({u"de-DE"_s}));
        QCOMPARE(settings().currentAppLocale(), AppLocale::zhHant);
        QCOMPARE(settings().currentAppLocaleTag(), u"zh-Hant"_s);
    }

    void taiwanDeviceGetsTraditionalChinese() {
        m_device = device(u"zh_TW.UTF-8"_s);
        // The device name carries only the region TW and no script, so the Traditional script has
        // to be derived from the region.
        QCOMPARE(settings().findDeviceLocale(), AppLocale::zhHant);
    }

    // A stored preference never becomes part of a path: anything unusable is English and
    // nothing beyond the English file is read.
    void hostileStoredLocale_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("parent path") << u"../x"_s;
        // A near miss is not repaired to plain German: the whole tag counts as unusable.
        QTest::newRow("lower-case region") << u"de_at"_s;
        QTest::newRow("absolute path") << u"/etc/passwd"_s;
        QTest::newRow("resource path") << u":/assets/i18n/de"_s;
        // The literal keeps its full length of four characters, the NUL included. Code that
        // stopped at the NUL would see "de" and load German.
        QTest::newRow("nul") << u"de\0x"_s;
    }
    void hostileStoredLocale() {
        QFETCH(QString, stored);
        await(settings().setLocaleFromTag(stored));
        QCOMPARE(settings().currentAppLocale(), AppLocale::en);
        // The single read is the one from init(), so falling back does not read the English file
        // again either.
        QCOMPARE(m_source->reads, QList<AppLocale>{AppLocale::en});
    }

    void corruptFileFallsBackToEnglish_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("truncated") << QByteArray("{\"commonCancel\": \"Abbre");
        // The length is given because the data begins with a NUL and would otherwise count as
        // empty. Three bytes, a space, seven letters and the closing NUL make 12.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe garbage", 12);
        // From this row on the bytes are valid JSON with the wrong shape, so parsing without an
        // error is not enough to accept a file.
        QTest::newRow("array") << QByteArray("[\"commonCancel\"]");
        QTest::newRow("number value") << QByteArray("{\"commonCancel\": 5}");
        QTest::newRow("plural without other") << QByteArray("{\"trashDaysLeft\": {\"one\": \"x\"}}");
        // One unknown form name spoils the file even though the required "other" form is there.
        QTest::newRow("unknown plural form")
            << QByteArray("{\"trashDaysLeft\": {\"other\": \"x\", \"lots\": \"y\"}}");
    }
    void corruptFileFallsBackToEnglish() {
        QFETCH(QByteArray, bytes);
        // Has to come before the switch, which is what reads the file.
        m_source->replaced.insert(AppLocale::de, bytes);
        await(settings().setAppLocale(AppLocale::de));
        // The chosen locale stays German; only the texts fall back. The user's choice is not lost
        // because a file is unusable.
        QCOMPARE(settings().currentAppLocale(), AppLocale::de);
        const auto root = settings().currentTranslations();
        QCOMPARE(root->text(u"commonCancel"_s), u"Cancel"_s);
        QCOMPARE(root->plural(u"trashDaysLeft"_s, 2), u"2 days left"_s);
        // The picker still names the language in its own words.
        QCOMPARE(settings().languageDisplayName(AppLocale::de), u"Deutsch"_s);
        // One record for the failed load, none for the keys that are then read in English.
        QCOMPARE(m_log.size(), 1);
        QCOMPARE(m_log.first().level, lw::LogLevel::Warning);
        QCOMPARE(m_log.first().loggerName, u"TranslationSettings"_s);
        QVERIFY(m_log.first().message.contains(u"de"_s));
        QVERIFY(m_log.first().error.has_value());
    }

    // A typo in a key shows the key instead of a blank text, and the log names it once.
    void unknownKeyShowsTheKeyAndWarnsOnce() {
        const auto root = settings().currentTranslations();
        QCOMPARE(root->text(u"commonCancle"_s), u"commonCancle"_s);
        QCOMPARE(root->text(u"commonCancle"_s), u"commonCancle"_s);
        // The section reports to the same place as its root: a key already named through the root
        // is not logged again.
        QCOMPARE(root->settings().text(u"commonCancle"_s), u"commonCancle"_s);
        QCOMPARE(root->plural(u"trashDaysLefft"_s, 2), u"trashDaysLefft"_s);
        QCOMPARE(root->format(u"librarySearchInn"_s, {{u"category"_s, u"Work"_s}}), u"librarySearchInn"_s);
        // Five lookups with three different keys give three records. text(), plural() and format()
        // share the rule, and the records stand in the order of first use.
        QCOMPARE(m_log.size(), 3);
        const QStringList keys{u"commonCancle"_s, u"trashDaysLefft"_s, u"librarySearchInn"_s};
        for (qsizetype i = 0; i < keys.size(); ++i) {
            QCOMPARE(m_log[i].level, lw::LogLevel::Warning);
            QCOMPARE(m_log[i].loggerName, u"TranslationSettings"_s);
            QVERIFY2(m_log[i].message.endsWith(keys[i]), qPrintable(m_log[i].message));
        }
    }

    // A key the locale's file lacks reads as English, without a warning.
    void keyMissingInTheLocaleReadsEnglish() {
        // A valid file with a single key: unlike an unusable file it is kept, and the gaps are
        // filled key by key.
        m_source->replaced.insert(AppLocale::de, QByteArray(R"({"commonNext": "Weiter"})"));
        await(settings().setAppLocale(AppLocale::de));
        const auto root = settings().currentTranslations();
        QCOMPARE(root->text(u"commonNext"_s), u"Weiter"_s);
        QCOMPARE(root->text(u"commonCancel"_s), u"Cancel"_s);
        QCOMPARE(root->plural(u"trashDaysLeft"_s, 2), u"2 days left"_s);
        QVERIFY(m_log.isEmpty());
    }

    void eachLocaleLoadsOnce() {
        await(settings().loadAllTranslations());
        // One read for each of the 22 interface languages, with the English one from init()
        // included. Adding a language changes this number.
        QCOMPARE(m_source->reads.size(), 22);
        await(settings().loadAllTranslations());
        await(settings().setAppLocale(AppLocale::ja));
        QCOMPARE(m_source->reads.size(), 22);
        // Display names are not always in the language itself: Indonesian is listed by its English
        // name, Czech by its own.
        QCOMPARE(settings().languageDisplayName(AppLocale::id), u"Indonesian"_s);
        QCOMPARE(settings().languageDisplayName(AppLocale::cs), u"Čeština"_s);
    }

    // A second request while a load is under way returns at once without waiting.
    void concurrentLoadDoesNotWait() {
        // The task is kept and not awaited yet, so the checks below see the state in the middle of
        // the load.
        auto first = settings().loadLocaleTexts(AppLocale::ko);
        QVERIFY(settings().isLoading(AppLocale::ko));
        auto second = settings().setAppLocale(AppLocale::ko);
        // The setting changes at once, while the texts stay English until the file is in. Code
        // that needs both to agree has to await the task.
        QCOMPARE(settings().currentAppLocale(), AppLocale::ko);
        QCOMPARE(settings().currentTranslations()->locale(), AppLocale::en);
        QCoro::waitFor(first);
        QCoro::waitFor(second);
        QCOMPARE(settings().currentTranslations()->locale(), AppLocale::ko);
        // Both requests were served by one read.
        QCOMPARE(m_source->reads.count(AppLocale::ko), 1);
    }

    // Roots loaded the ordinary way carry no rule of their own: their messages use the
    // language's CLDR rule, Arabic's dual and paucal forms included.
    void loadedRootsUseTheLanguagesRule() {
        await(settings().setLocaleFromTag(u"ar"_s));
        const auto arabic = settings().currentTranslations();
        QVERIFY(!arabic->meta().cardinalResolver.has_value());
        // The dual form says "two" by itself, so no digit appears. For prompts, 3 falls in the
        // rule's range 3 to 10 and 11 in the range 11 to 99, which gives two different noun forms.
        QCOMPARE(arabic->plural(u"trashDaysLeft"_s, 2), u"يومان متبقيان"_s);
        QCOMPARE(arabic->plural(u"commonPromptCount"_s, 3), u"3 موجّهات"_s);
        QCOMPARE(arabic->plural(u"commonPromptCount"_s, 11), u"11 موجّهًا"_s);
    }

    // An installed resolver replaces the language's rule for that locale alone; the
    // replaced root starts with fresh sections.
    void installedResolverReplacesTheRule() {
        await(settings().setLocaleFromTag(u"ar"_s));
        const auto before = settings().translationsOf(AppLocale::ar);
        // Comparing addresses means something only while the old root lives; the address of a
        // freed one could be used again. `before` therefore stays in scope.
        const auto* toastBefore = &before->toast();
        await(settings().installPluralResolvers(AppLocale::ar, lw::zeroOneOtherRule));
        const auto after = settings().translationsOf(AppLocale::ar);
        QVERIFY(after->meta().cardinalResolver.has_value());
        QVERIFY(&after->toast() != toastBefore);
        // With the language's own rule, 3 gives the form seen in loadedRootsUseTheLanguagesRule.
        // The different noun here shows that the installed rule is the one asked.
        QCOMPARE(after->plural(u"commonPromptCount"_s, 3), u"3 موجّه"_s);
        QVERIFY(!settings().translationsOf(AppLocale::en)->meta().cardinalResolver.has_value());
    }

    // Addresses are compared because the accessors hand out references: repeated calls must return
    // the same object, also for sections looked up by id and for nested ones.
    void sectionsAreCreatedOnce() {
        const auto root = settings().currentTranslations();
        QCOMPARE(&root->toast(), &root->toast());
        const auto& library = root->sampleLibrary();
        QCOMPARE(&library.category(u"writing"_s), &library.category(u"writing"_s));
        QCOMPARE(&library.category(u"writing"_s).sample(u"quick_proofread"_s),
                 &library.category(u"writing"_s).sample(u"quick_proofread"_s));
        QCOMPARE(&root->editor().fieldTypes(), &root->editor().fieldTypes());
        // A section refers back to the very root it came from, not to a copy.
        QCOMPARE(&root->toast().root(), root.get());
    }

    void englishMessages() {
        const auto root = settings().currentTranslations();
        QCOMPARE(root->trash().daysLeft(0), u"0 days left"_s);
        QCOMPARE(root->trash().daysLeft(1), u"1 day left"_s);
        QCOMPARE(root->trash().daysLeft(30), u"30 days left"_s);
        QCOMPARE(root->confirm().itemCount(0), u"0 items"_s);
        // Labels pick the form by the count but do not contain the number.
        QCOMPARE(root->sampleLibrary().promptsLabel(0), u"prompts"_s);
        QCOMPARE(root->sampleLibrary().categoriesLabel(1), u"category"_s);
        QCOMPARE(root->inputField().moreCount(5), u"+5 more"_s);
        QCOMPARE(root->toast().movedToTrashCount(3), u"(3) Moved to Trash"_s);
        // A message chooses its form by one count, so each counted phrase is built first and then
        // inserted: "1 prompt" and "2 categories" take their forms independently.
        const auto& toast = root->toast();
        QCOMPARE(toast.importedCounts(toast.promptCount(1), toast.categoryCount(2)),
                 u"Imported 1 prompt and 2 categories"_s);
        // With a count of 0 the part about the contents is dropped, instead of saying "0 prompts
        // inside".
        QCOMPARE(root->confirm().deleteCategoryQuestion(u"Work"_s, 0), u"Delete \"Work\"?"_s);
        QCOMPARE(root->confirm().deleteCategoryQuestion(u"Work"_s, 1),
                 u"Delete \"Work\" and 1 prompt inside?"_s);
        QCOMPARE(root->confirm().signOutAccount(u"@email"_s), u"Account: @email"_s);
        // The line break and the asterisks belong to the returned text.
        QCOMPARE(root->home().noMatchesInCategory(u"Work"_s),
                 u"No matching items in \"Work\"\n(**search all prompts**)"_s);
        // The id and the shown name differ, so a name must not be derived from an id.
        QCOMPARE(root->sampleLibrary().category(u"image_gen"_s).name(), u"Images"_s);
        QCOMPARE(root->sampleLibrary().category(u"writing"_s).sample(u"quick_proofread"_s).title(),
                 u"Quick Proofread"_s);
        QCOMPARE(root->common().next(), u"Next"_s);
        // A category named like a placeholder is shown as written.
        QCOMPARE(root->confirm().deleteCategoryQuestion(u"{count}"_s, 2),
                 u"Delete \"{count}\" and 2 prompts inside?"_s);
    }

    // Texts the locales quote, read through the locale's own root and rule.
    void localeExamples_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("key");
        // A count of -1 marks a key with plain text; 0 and above ask for the plural form.
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tr cancel") << u"tr"_s << u"commonCancel"_s << qint64(-1) << u"İptal"_s;
        QTest::newRow("tr ok") << u"tr"_s << u"commonOk"_s << qint64(-1) << u"Tamam"_s;
        QTest::newRow("ja cancel") << u"ja"_s << u"commonCancel"_s << qint64(-1) << u"キャンセル"_s;
        QTest::newRow("ja ok") << u"ja"_s << u"commonOk"_s << qint64(-1) << u"OK"_s;
        QTest::newRow("fi add") << u"fi"_s << u"commonAdd"_s << qint64(-1) << u"Lisää"_s;
        QTest::newRow("fi more") << u"fi"_s << u"commonMore"_s << qint64(-1) << u"Lisää"_s;
        // The two Russian rows differ in gender, masculine for the language and feminine for the
        // theme. The keys must stay separate even where another language uses one word for both.
        QTest::newRow("ru language system")
            << u"ru"_s << u"settingsUiLanguageSystem"_s << qint64(-1) << u"Системный"_s;
        QTest::newRow("ru theme system")
            << u"ru"_s << u"settingsThemeSystem"_s << qint64(-1) << u"Системная"_s;
        QTest::newRow("cs sign-in title")
            << u"cs"_s << u"accountSignInTitle"_s << qint64(-1) << u"Přihlášení"_s;
        QTest::newRow("de date type")
            << u"de"_s << u"editorFieldTypeDate"_s << qint64(-1) << u"Datum (Date)"_s;
        QTest::newRow("ko not selected in English")
            << u"ko"_s << u"editorNotSelected"_s << qint64(-1) << u"Not selected"_s;
        QTest::newRow("ar 0 days") << u"ar"_s << u"trashDaysLeft"_s << qint64(0) << u"لم يتبقَّ أي يوم"_s;
        QTest::newRow("ar 2 days") << u"ar"_s << u"trashDaysLeft"_s << qint64(2) << u"يومان متبقيان"_s;
        QTest::newRow("ar 2 prompts") << u"ar"_s << u"commonPromptCount"_s << qint64(2) << u"موجّهان"_s;
        // 1234 leaves 34 when divided by 100, which lies in 11 to 99 and takes the same form as
        // 11. Digits stay ASCII and ungrouped.
        QTest::newRow("ar 1234 ascii")
            << u"ar"_s << u"commonPromptCount"_s << qint64(1234) << u"1234 موجّهًا"_s;
        QTest::newRow("ar noun 0") << u"ar"_s << u"samplePromptNoun"_s << qint64(0) << u"موجّهات"_s;
        // French uses the singular for 0, where English uses the plural.
        QTest::newRow("fr 0 prompt") << u"fr"_s << u"commonPromptCount"_s << qint64(0) << u"0 prompt"_s;
        QTest::newRow("fr 0 day") << u"fr"_s << u"trashDaysLeft"_s << qint64(0) << u"0 jour restant"_s;
        // CLDR gives French a category of its own for whole millions, so this row reaches a form
        // that small counts do not.
        QTest::newRow("fr million") << u"fr"_s << u"commonPromptCount"_s << qint64(1000000)
                                    << u"1000000 prompts"_s;
        QTest::newRow("pl 0 days") << u"pl"_s << u"trashDaysLeft"_s << qint64(0) << u"Zostało 0 dni"_s;
        // Polish 22 ends in 2 and is not in 12 to 14, so it takes the form for few. 21 takes the
        // form for many, since only 1 itself is singular.
        QTest::newRow("pl 22 days") << u"pl"_s << u"trashDaysLeft"_s << qint64(22) << u"Zostały 22 dni"_s;
        QTest::newRow("pl 21 days") << u"pl"_s << u"trashDaysLeft"_s << qint64(21) << u"Zostało 21 dni"_s;
        QTest::newRow("ru 0 characters")
            << u"ru"_s << u"libraryCharacterCount"_s << qint64(0) << u"0 символов"_s;
        QTest::newRow("ru 5 characters")
            << u"ru"_s << u"libraryCharacterCount"_s << qint64(5) << u"5 символов"_s;
        // Russian goes by the last digits: 21 ends in 1 but not in 11 and is singular, unlike in
        // Polish. 22 takes the form for few, 0 and 5 the one for many.
        QTest::newRow("ru 21 characters")
            << u"ru"_s << u"libraryCharacterCount"_s << qint64(21) << u"21 символ"_s;
        QTest::newRow("ru 22 characters")
            << u"ru"_s << u"libraryCharacterCount"_s << qint64(22) << u"22 символа"_s;
        QTest::newRow("uk 0 prompts") << u"uk"_s << u"commonPromptCount"_s << qint64(0) << u"0 промптів"_s;
        QTest::newRow("uk 5 prompts") << u"uk"_s << u"commonPromptCount"_s << qint64(5) << u"5 промптів"_s;
        // Czech uses its form for few from 2 to 4 only, so 5 is the first count past it.
        QTest::newRow("cs 5 prompts") << u"cs"_s << u"commonPromptCount"_s << qint64(5) << u"5 promptů"_s;
        QTest::newRow("ro 2 prompts") << u"ro"_s << u"commonPromptCount"_s << qint64(2) << u"2 prompturi"_s;
        QTest::newRow("zh-Hans days") << u"zh-Hans"_s << u"trashDaysLeft"_s << qint64(3) << u"还剩 3 天"_s;
        QTest::newRow("de million") << u"de"_s << u"commonPromptCount"_s << qint64(1000000)
                                    << u"1000000 Prompts"_s;
    }
    void localeExamples() {
        QFETCH(QString, tag);
        QFETCH(QString, key);
        QFETCH(qint64, count);
        QFETCH(QString, expected);
        await(settings().setLocaleFromTag(tag));
        const auto root = settings().currentTranslations();
        // Without this check a root still in English could pass the Korean row, whose expected
        // text is English.
        QCOMPARE(root->locale(), lw::parseAppLocaleTag(tag));
        QCOMPARE(count < 0 ? root->text(key) : root->plural(key, count), expected);
    }

    void localeMessages() {
        await(settings().setAppLocale(AppLocale::de));
        auto root = settings().currentTranslations();
        // This section belongs to the German root. After `root` is assigned again below, sections
        // have to be fetched from the new root.
        const auto& toast = root->toast();
        QCOMPARE(toast.importedCounts(toast.promptCount(1), toast.categoryCount(2)),
                 u"1 Prompt und 2 Kategorien importiert"_s);
        QCOMPARE(root->error().unableToOpen(u"ChatGPT"_s), u"ChatGPT konnte nicht geöffnet werden"_s);

        await(settings().setAppLocale(AppLocale::ja));
        root = settings().currentTranslations();
        // An empty category is named alone, in ja as everywhere.
        QCOMPARE(root->confirm().deleteCategoryQuestion(u"Work"_s, 0), u"「Work」を削除しますか？"_s);
        // The locale decides where the count stands: Japanese puts it in front, in full-width
        // brackets with a counter word.
        QCOMPARE(root->toast().deletedPermanentlyCount(12), u"（12件）完全に削除しました"_s);

        await(settings().setAppLocale(AppLocale::ar));
        QVERIFY(!settings().isLeftToRightLocale());
    }

    void exportCopiesTheShippedFile() {
        QTemporaryDir dir;
        const QString target = dir.filePath(u"LanternWise (zh-Hant).json"_s);
        QVERIFY(lw::TranslationFileExport::exportTo(*m_source, AppLocale::zhHant, target));
        QFile exported(target);
        QVERIFY(exported.open(QIODevice::ReadOnly));
        // The resource is opened directly and not through the source, so the comparison is with
        // the shipped bytes themselves.
        QFile shipped(u":/assets/i18n/zh-Hant.json"_s);
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QCOMPARE(exported.readAll(), shipped.readAll());

        // The system setting exports English, replacing an existing file as a whole.
        QVERIFY(lw::TranslationFileExport::exportTo(*m_source, std::nullopt, target));
        // The handle has been read to its end and may still belong to the file that was replaced.
        // Opening the path again reads what stands there now.
        exported.close();
        QVERIFY(exported.open(QIODevice::ReadOnly));
        QFile english(u":/assets/i18n/en.json"_s);
        QVERIFY(english.open(QIODevice::ReadOnly));
        QCOMPARE(exported.readAll(), english.readAll());
    }

    // Two outcomes to keep apart: a target that cannot be written throws, while a source without
    // bytes returns false.
    void exportFailures() {
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(lw::TranslationExportError,
                                 lw::TranslationFileExport::exportTo(*m_source, AppLocale::de,
                                                                     dir.filePath(u"missing/dir/x.json"_s)));
        const QString target = dir.filePath(u"x.json"_s);
        QVERIFY(!lw::TranslationFileExport::exportTo(Unreadable{}, AppLocale::de, target));
        // When there is nothing to export, no empty file is left at the target.
        QVERIFY(!QFile::exists(target));
    }

    void exportFileName_data() {
        QTest::addColumn<std::optional<AppLocale>>("setting");
        QTest::addColumn<QString>("expected");
        QTest::newRow("de") << std::optional<AppLocale>(AppLocale::de) << u"LanternWise (de).json"_s;
        QTest::newRow("zh-Hant") << std::optional<AppLocale>(AppLocale::zhHant)
                                 << u"LanternWise (zh-Hant).json"_s;
        // An empty setting means the system's language; its name says "en" to match the English
        // contents that exportTo writes for it.
        QTest::newRow("system") << std::optional<AppLocale>() << u"LanternWise (en).json"_s;
    }
    void exportFileName() {
        QFETCH(std::optional<AppLocale>, setting);
        QFETCH(QString, expected);
        QCOMPARE(lw::TranslationFileExport::suggestedFileName(settings().currentTranslations()->appName(),
                                                              setting),
                 expected);
    }
};

// Only a core application is created: the waits need its event loop, but no display is needed.
QTEST_GUILESS_MAIN(TestTranslationSettings)
#include "tst_translation_settings.moc"
