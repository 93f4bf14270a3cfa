// SPDX-License-Identifier: MIT
#include "i18n/Translations.h"
#include "i18n/locale/ToolkitTranslations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace Qt::Literals::StringLiterals;
using lw::AppLocale;

namespace {

QString cancelButton() {
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}
QString lookIn() {
    return QCoreApplication::translate("QFileDialog", "Look in:");
}

} // namespace

// Qt's catalogues from Qt's own folder (the qt6-translations-l10n package).
class TestToolkitTranslations : public QObject {
    Q_OBJECT

  private slots:
    // Which of Qt's catalogues each interface language gets; none for English and for the
    // languages Qt has not been translated into.
    void catalogueOfEachLocale_data() {
        QTest::addColumn<AppLocale>("locale");
        QTest::addColumn<QString>("file");
        const QHash<AppLocale, QString> files{
            {AppLocale::en, u""_s},
            {AppLocale::ar, u"qt_ar.qm"_s},
            {AppLocale::cs, u"qt_cs.qm"_s},
            {AppLocale::de, u"qt_de.qm"_s},
            {AppLocale::el, u""_s},
            {AppLocale::es, u"qt_es.qm"_s},
            {AppLocale::fi, u"qt_fi.qm"_s},
            {AppLocale::fr, u"qt_fr.qm"_s},
            {AppLocale::id, u""_s},
            {AppLocale::it, u"qt_it.qm"_s},
            {AppLocale::ja, u"qt_ja.qm"_s},
            {AppLocale::ko, u"qt_ko.qm"_s},
            {AppLocale::nl, u"qt_nl.qm"_s},
            {AppLocale::pl, u"qt_pl.qm"_s},
            {AppLocale::pt, u"qt_pt_BR.qm"_s},
            {AppLocale::ro, u""_s},
            {AppLocale::ru, u"qt_ru.qm"_s},
            {AppLocale::sv, u"qt_sv.qm"_s},
            {AppLocale::tr, u"qt_tr.qm"_s},
            {AppLocale::uk, u"qt_uk.qm"_s},
            {AppLocale::zhHans, u"qt_zh_CN.qm"_s},
            {AppLocale::zhHant, u"qt_zh_TW.qm"_s},
        };
        QCOMPARE(files.size(), lw::appLocaleCount);
        for (AppLocale locale : lw::allAppLocales()) {
            QTest::newRow(qPrintable(lw::appLocaleTag(locale))) << locale << files.value(locale);
        }
    }
    void catalogueOfEachLocale() {
        QFETCH(AppLocale, locale);
        QFETCH(QString, file);
        lw::ToolkitTranslations toolkit;
        QCOMPARE(toolkit.apply(locale), !file.isEmpty());
        QCOMPARE(QFileInfo(toolkit.installedFile()).fileName(), file);
        // Qt's module catalogues came with it: the file panels' texts are translated
        // (Swedish has only an old catalogue of Qt's, without them).
        if (!file.isEmpty() && locale != AppLocale::sv) {
            QVERIFY2(lookIn() != u"Look in:"_s, qPrintable(lookIn()));
        }
    }

    // The catalogue follows every switch of the interface language, and one language's
    // texts never stay behind in another.
    void followsTheInterfaceLanguage() {
        lw::TranslationSettings translations;
        QCoro::waitFor(translations.setAppLocale(AppLocale::de));
        lw::ToolkitTranslations toolkit;
        toolkit.follow(translations);
        QCOMPARE(cancelButton(), u"Abbrechen"_s);
        QCOMPARE(lookIn(), u"Suchen in:"_s);
        QCoro::waitFor(translations.setAppLocale(AppLocale::fr));
        QCOMPARE(cancelButton(), u"Annuler"_s);
        QCoro::waitFor(translations.setAppLocale(AppLocale::el));
        QCOMPARE(cancelButton(), u"Cancel"_s);
        QCoro::waitFor(translations.setAppLocale(AppLocale::de));
        QCOMPARE(cancelButton(), u"Abbrechen"_s);
        QCoro::waitFor(translations.setAppLocale(AppLocale::en));
        QCOMPARE(lookIn(), u"Look in:"_s);
    }

    void uninstalledWhenGone() {
        {
            lw::ToolkitTranslations toolkit;
            QVERIFY(toolkit.apply(AppLocale::de));
            QCOMPARE(cancelButton(), u"Abbrechen"_s);
        }
        QCOMPARE(cancelButton(), u"Cancel"_s);
    }
};

QTEST_GUILESS_MAIN(TestToolkitTranslations)
#include "tst_toolkit_translations.moc"
