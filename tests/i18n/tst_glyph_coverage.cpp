// SPDX-License-Identifier: MIT
// Every character of every shipped text is drawn with a real glyph by the fonts the
// application finds on this machine (the default font and the system's fallbacks, as
// the views draw them), never the missing-glyph box. Needs the fonts scripts/install-deps
// installs (fonts-noto-cjk for Chinese, Japanese and Korean, an emoji font for ➕).
#include "i18n/Translations.h"

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QSet>
#include <QTest>
#include <QTextLayout>

using namespace Qt::Literals::StringLiterals;
using lw::AppLocale;

namespace {

QStringList textsOf(const lw::TranslationCatalog& catalog) {
    QStringList texts;
    for (const QString& key : catalog.keys()) {
        const lw::TranslationNode* node = catalog.find(key);
        if (const auto* plain = std::get_if<QString>(node)) {
            texts.append(*plain);
            continue;
        }
        const auto& forms = std::get<lw::PluralForms>(*node);
        for (const auto* form :
             {&forms.zero, &forms.one, &forms.two, &forms.few, &forms.many, &forms.other}) {
            if (form->has_value()) {
                texts.append(**form);
            }
        }
    }
    return texts;
}

// Characters that are never drawn themselves: line breaks, joiners, variation selectors.
bool drawsNothing(char32_t c) {
    return c == u'\n' || (c >= 0x200B && c <= 0x200F) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0x2028 ||
           c == 0x2060;
}

// The characters of `texts` that the font machinery draws as the missing glyph (glyph 0
// of whichever font it fell back to), each as "U+XXXX".
QStringList missingGlyphs(const QStringList& texts, const QFont& font) {
    QSet<char32_t> characters;
    for (const QString& text : texts) {
        for (char32_t c : text.toUcs4()) {
            if (!drawsNothing(c)) {
                characters.insert(c);
            }
        }
    }
    QStringList missing;
    for (char32_t c : characters) {
        QTextLayout layout(QString::fromUcs4(&c, 1), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        bool drawn = false;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            for (quint32 glyph : run.glyphIndexes()) {
                drawn = drawn || (glyph != 0 && run.rawFont().supportsCharacter(c));
            }
        }
        if (!drawn) {
            missing.append(u"U+%1"_s.arg(quint32(c), 4, 16, QChar(u'0')).toUpper());
        }
    }
    missing.sort();
    return missing;
}

} // namespace

class TestGlyphCoverage : public QObject {
    Q_OBJECT

  private slots:
    void everyTextIsDrawn_data() {
        QTest::addColumn<AppLocale>("locale");
        for (AppLocale locale : lw::allAppLocales()) {
            QTest::newRow(qPrintable(lw::appLocaleTag(locale))) << locale;
        }
    }
    void everyTextIsDrawn() {
        QFETCH(AppLocale, locale);
        QString error;
        const auto bytes = lw::ResourceTranslationSource().read(locale, &error);
        QVERIFY2(bytes, qPrintable(error));
        const lw::TranslationCatalog catalog = lw::TranslationCatalog::parse(*bytes, &error);
        QVERIFY2(!catalog.isEmpty(), qPrintable(error));
        // The views draw in the default font.
        const QStringList missing = missingGlyphs(textsOf(catalog), QFont());
        QVERIFY2(missing.isEmpty(), qPrintable(u"%1 characters without a glyph: %2"_s.arg(missing.size())
                                                   .arg(missing.mid(0, 12).join(u' '))));
    }

    // The self-check: a character no font has is found.
    void aMissingGlyphIsSeen() {
        QVERIFY(missingGlyphs({u"Abc"_s}, QFont()).isEmpty());
        // U+0378 is unassigned: no font draws it.
        QCOMPARE(missingGlyphs({u"A\u0378b"_s}, QFont()), QStringList{u"U+0378"_s});
    }
};

QTEST_MAIN(TestGlyphCoverage)
#include "tst_glyph_coverage.moc"
