// SPDX-License-Identifier: MIT
// The shell's app-wide facts and actions: the first-run flag, the language picker of the
// welcome page, the version, the about page's links and icon.
#include "app/core/ProcessFlags.h"
#include "app/preferences/InitPreferences.h"
#include "app/preferences/PersistenceService.h"
#include "app/preferences/SettingsEffects.h"
#include "app/preferences/SettingsNotifier.h"
#include "app/qml/AppShellHost.h"
#include "controls/ShellBackend.h"
#include "controls/ToastController.h"
#include "i18n/locale/TranslationSettings.h"
#include "tests/app/FakeLanguageControl.h"
#include "tests/support/AwaitTask.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <stdexcept>

using namespace lw;
using namespace Qt::Literals::StringLiterals;
using lw::test::awaitTask;

namespace {

// Switches the language as the real effects do and can fail like a broken file.
class LanguageEffects final : public SettingsEffects {
  public:
    explicit LanguageEffects(TranslationSettings& translations) : m_translations(translations) {}
    bool fail = false;

    QCoro::Task<void> switchLanguage(std::optional<AppLocale> locale) override {
        if (fail)
            throw std::runtime_error("language file unreadable");
        if (locale)
            co_await m_translations.setAppLocale(*locale);
        else
            co_await m_translations.useDeviceLocale();
    }

  private:
    TranslationSettings& m_translations;
};

DeviceLocale frenchDevice() {
    return DeviceLocale::fromName(u"fr_FR.UTF-8");
}

} // namespace

Q_DECLARE_METATYPE(std::optional<lw::AppLocale>)

class TestShellBackend : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    test::FakeLanguageControl m_language;
    std::unique_ptr<TranslationSettings> m_translations;
    std::unique_ptr<PersistenceService> m_persistence;
    std::unique_ptr<LanguageEffects> m_effects;
    std::unique_ptr<SettingsNotifier> m_settings;
    std::unique_ptr<ToastController> m_toasts;
    std::unique_ptr<AppShellHost> m_host;
    std::unique_ptr<ShellBackend> m_shell;

  private slots:
    void init() {
        QDir(m_dir.path()).removeRecursively();
        m_translations = std::make_unique<TranslationSettings>(nullptr, frenchDevice);
        m_persistence = awaitTask(initPreferences(
            m_language, {m_dir.filePath(QStringLiteral("p.json")), m_dir.filePath(QStringLiteral("id"))}));
        m_effects = std::make_unique<LanguageEffects>(*m_translations);
        m_settings = std::make_unique<SettingsNotifier>(*m_persistence, *m_effects);
        m_toasts = std::make_unique<ToastController>(true);
        m_host = std::make_unique<AppShellHost>(m_settings.get(), nullptr);
        m_shell = std::make_unique<ShellBackend>(*m_translations, m_host.get(), m_toasts.get());
    }

    void cleanup() {
        m_shell.reset();
        m_host.reset();
        m_toasts.reset();
        m_settings.reset();
        m_effects.reset();
        m_persistence.reset();
        m_translations.reset();
    }

    // The welcome page's completion lowers the start-up flag once; later calls do not
    // signal again, so the first-run flow cannot restart.
    void finishingLowersTheFirstRunFlag() {
        processFlags().isFirstRun = true;
        QVERIFY(m_shell->firstRun());
        QSignalSpy changed(m_shell.get(), &ShellBackend::firstRunChanged);
        m_shell->finishFirstRun();
        QVERIFY(!m_shell->firstRun());
        QVERIFY(!processFlags().isFirstRun);
        m_shell->finishFirstRun();
        QCOMPARE(changed.count(), 1);
    }

    // A progress message moves its bar on in place (the same toast, its time started
    // again); another message replaces it and has no bar.
    void progressToastMovesOnInPlace() {
        m_toasts->showProgress(u"Importing…"_s, 0.2);
        const int serial = m_toasts->serial();
        QVERIFY(m_toasts->visible());
        QCOMPARE(m_toasts->progress(), 0.2);
        m_toasts->showProgress(u"Importing…"_s, 0.6);
        QCOMPARE(m_toasts->serial(), serial);
        QCOMPARE(m_toasts->progress(), 0.6);
        QVERIFY(m_toasts->remainingMs() > ToastController::kInfoMs - 1000);
        m_toasts->showProgress(u"Importing…"_s, 7);
        QCOMPARE(m_toasts->progress(), 1.0);
        m_toasts->show(u"Imported 1 prompt and 1 category"_s);
        QVERIFY(m_toasts->serial() > serial);
        QCOMPARE(m_toasts->progress(), -1.0);
        // A bar after a plain message is a new toast.
        m_toasts->showProgress(u"Importing…"_s, 0);
        QCOMPARE(m_toasts->serial(), serial + 2);
        QCOMPARE(m_toasts->progress(), 0.0);
    }

    // The picker: choosing the device's own language follows the device and removes the
    // stored "locale"; any other choice stores it.
    void welcomeLanguageChoice_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<std::optional<AppLocale>>("stored");
        QTest::addColumn<QString>("selectedTag");
        QTest::addColumn<bool>("followsDevice");
        QTest::newRow("another language is stored")
            << QStringLiteral("de") << std::optional(AppLocale::de) << QStringLiteral("de") << false;
        QTest::newRow("a script variant is stored")
            << QStringLiteral("zh-Hant") << std::optional(AppLocale::zhHant) << QStringLiteral("zh-Hant")
            << false;
        QTest::newRow("the device's language follows the device")
            << QStringLiteral("fr") << std::optional<AppLocale>() << QString() << true;
    }
    void welcomeLanguageChoice() {
        QFETCH(QString, chosen);
        QFETCH(std::optional<AppLocale>, stored);
        QFETCH(QString, selectedTag);
        QFETCH(bool, followsDevice);
        // Start from a stored language, so that the device choice has one to remove.
        awaitTask(m_settings->changeLocaleSetting(AppLocale::ja));
        QSignalSpy selected(m_shell.get(), &ShellBackend::selectedLocaleTagChanged);
        m_shell->changeWelcomeLanguage(chosen);
        QTRY_COMPARE(m_translations->currentAppLocaleTag(), chosen);
        QTRY_VERIFY(selected.count() >= 1);
        QCOMPARE(m_persistence->readLocale(), stored);
        QCOMPARE(m_shell->selectedLocaleTag(), selectedTag);
        QCOMPARE(m_translations->followDeviceLocale(), followsDevice);
        QVERIFY(!m_toasts->visible());
    }

    // A failed change leaves the stored language and tells the user.
    void failedLanguageChangeShowsAnErrorToast() {
        m_effects->fail = true;
        m_shell->changeWelcomeLanguage(QStringLiteral("de"));
        QTRY_VERIFY(m_toasts->visible());
        QVERIFY(m_toasts->error());
        QVERIFY2(m_toasts->message().contains(QStringLiteral("language file unreadable")),
                 qPrintable(m_toasts->message()));
        QCOMPARE(m_persistence->readLocale(), std::optional<AppLocale>());
        QCOMPARE(m_shell->selectedLocaleTag(), QString());
    }

    // The picker's 22 entries, in the locale order, by tag.
    void pickerEntriesInLocaleOrder() {
        const QStringList expected{"en", "ar", "cs", "de", "el",      "es",     "fi", "fr",
                                   "id", "it", "ja", "ko", "nl",      "pl",     "pt", "ro",
                                   "ru", "sv", "tr", "uk", "zh-Hans", "zh-Hant"};
        QCOMPARE(m_shell->localeTags(), expected);
    }

    // Entries show their tag until that language's texts are loaded, then its own name.
    void entryNamesAppearOnceLoaded() {
        QCOMPARE(m_shell->ownLanguageName(QStringLiteral("zh-Hans")), QStringLiteral("zh-Hans"));
        QCOMPARE(m_shell->ownLanguageName(QStringLiteral("de")), QStringLiteral("de"));
        QCOMPARE(m_shell->ownLanguageName(QStringLiteral("en")), QStringLiteral("English"));
        m_shell->loadAllLanguageNames();
        QTRY_VERIFY(m_translations->isLoaded(AppLocale::zhHant));
        QCOMPARE(m_shell->ownLanguageName(QStringLiteral("de")), QStringLiteral("Deutsch"));
        for (const QString& tag : m_shell->localeTags())
            QVERIFY2(m_shell->ownLanguageName(tag) != tag, qPrintable(tag));
    }

    void localeBadge_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("badge");
        const QList<QPair<const char*, const char*>> rows{
            {"en", "EN"}, {"ar", "ع"},  {"cs", "Č"},       {"de", "DE"},     {"el", "ΕΛ"}, {"es", "ES"},
            {"fi", "FI"}, {"fr", "FR"}, {"id", "ID"},      {"it", "IT"},     {"ja", "日"}, {"ko", "한"},
            {"nl", "NL"}, {"pl", "Ł"},  {"pt", "PT"},      {"ro", "Ă"},      {"ru", "РУ"}, {"sv", "Å"},
            {"tr", "İ"},  {"uk", "УК"}, {"zh-Hans", "简"}, {"zh-Hant", "繁"}};
        for (const auto& [tag, badge] : rows)
            QTest::newRow(tag) << QString::fromUtf8(tag) << QString::fromUtf8(badge);
        QTest::newRow("unknown tag") << QStringLiteral("xx") << QString();
        QTest::newRow("language without its script") << QStringLiteral("zh") << QString();
        QTest::newRow("upper-case tag") << QStringLiteral("EN") << QString();
    }
    void localeBadge() {
        QFETCH(QString, tag);
        QFETCH(QString, badge);
        QCOMPARE(ShellBackend::localeBadge(tag), badge);
    }

    // x = ratio × 256: up to 256 the small icon, above 512 the large one, else 512. The
    // chosen file must be in the resources.
    void appIcon_data() {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("size");
        QTest::newRow("ratio 1") << 1.0 << 256;
        QTest::newRow("ratio 0.75") << 0.75 << 256;
        QTest::newRow("ratio 1.25") << 1.25 << 512;
        QTest::newRow("ratio 2 is not above 512") << 2.0 << 512;
        QTest::newRow("ratio 2.01") << 2.01 << 1024;
        QTest::newRow("ratio 3") << 3.0 << 1024;
    }
    void appIcon() {
        QFETCH(double, ratio);
        QFETCH(int, size);
        const QString source = ShellBackend::appIconSource(ratio);
        QVERIFY2(source.endsWith(QStringLiteral("/app_icon-%1.png").arg(size)), qPrintable(source));
        QVERIFY2(QFile::exists(source.mid(3)), qPrintable(source)); // "qrc:/…" → ":/…"
    }

    // The rights line carries the device clock's year, not the build's.
    void rightsLineUsesTheClockYear() {
        m_shell->setClock([] { return QDate(2031, 6, 1); });
        QVERIFY2(m_shell->rightsLine().startsWith(QStringLiteral("© 2031 ")),
                 qPrintable(m_shell->rightsLine()));
        QVERIFY(m_shell->rightsLine().size() > 7);
    }

    // The about page's links are three distinct web pages; the shell opens them through
    // the external opener (tst_desktopintegration follows one to the browser).
    void linksAreWebPages() {
        const QStringList links{m_shell->publisherUrl(), m_shell->termsUrl(), m_shell->privacyUrl()};
        for (const QString& link : links)
            QVERIFY2(QUrl(link).isValid() && QUrl(link).scheme() == QLatin1String("https"), qPrintable(link));
        QCOMPARE(QSet<QString>(links.begin(), links.end()).size(), 3);
        QVERIFY(!m_shell->publisherLabel().startsWith(QStringLiteral("https://")));
        QVERIFY(m_shell->publisherUrl().endsWith(m_shell->publisherLabel()));
    }
};

QTEST_GUILESS_MAIN(TestShellBackend)
#include "tst_shellbackend.moc"
