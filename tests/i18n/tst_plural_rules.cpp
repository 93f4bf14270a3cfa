// SPDX-License-Identifier: MIT
#include "i18n/plural/PluralRules.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const QList<qint64> kCounts{0, 1, 2, 4, 5, 11, 12, 14, 21, 22, 25, 101, 111, 1000000};

// Every form's text is its own name, so a result names the chosen form.
lw::PluralForms formsNamed(const QStringList& present) {
    lw::PluralForms forms;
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

} // namespace

class TestPluralRules : public QObject {
    Q_OBJECT

private slots:
    // The rule's choice with every form present, per count of kCounts, and what a message
    // that lacks the chosen form shows instead.
    void grid_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("withAllForms");

        const QStringList zeroOneOther{u"zero"_s, u"one"_s, u"other"_s, u"other"_s, u"other"_s, u"other"_s,
                                       u"other"_s, u"other"_s, u"other"_s, u"other"_s, u"other"_s, u"other"_s,
                                       u"other"_s, u"other"_s};
        for (const char* language : {"en", "de", "es", "it", "sv"}) {
            QTest::newRow(language) << QString::fromLatin1(language) << zeroOneOther;
        }
        QTest::newRow("zero/one/other fallback (ko)") << u"ko"_s << zeroOneOther;
        QTest::newRow("ja") << u"ja"_s << QStringList(kCounts.size(), u"other"_s);
        QTest::newRow("fr") << u"fr"_s
                            << QStringList{u"zero"_s, u"one"_s, u"other"_s, u"other"_s, u"other"_s,
                                           u"other"_s, u"other"_s, u"other"_s, u"other"_s, u"other"_s,
                                           u"other"_s, u"other"_s, u"other"_s, u"many"_s};
        QTest::newRow("cs") << u"cs"_s
                            << QStringList{u"zero"_s, u"one"_s, u"few"_s, u"few"_s, u"other"_s, u"other"_s,
                                           u"other"_s, u"other"_s, u"other"_s, u"other"_s, u"other"_s,
                                           u"other"_s, u"other"_s, u"other"_s};
        QTest::newRow("pl") << u"pl"_s
                            << QStringList{u"zero"_s, u"one"_s, u"few"_s, u"few"_s, u"many"_s, u"many"_s,
                                           u"many"_s, u"many"_s, u"many"_s, u"few"_s, u"many"_s, u"many"_s,
                                           u"many"_s, u"many"_s};
        const QStringList eastSlavic{u"zero"_s, u"one"_s, u"few"_s, u"few"_s, u"many"_s, u"many"_s, u"many"_s,
                                     u"many"_s, u"one"_s, u"few"_s, u"many"_s, u"one"_s, u"many"_s, u"many"_s};
        QTest::newRow("ru") << u"ru"_s << eastSlavic;
        QTest::newRow("uk") << u"uk"_s << eastSlavic;
    }
    void grid() {
        QFETCH(QString, language);
        QFETCH(QStringList, withAllForms);
        const lw::PluralResolver rule = lw::pluralResolverFor(language);
        const QStringList all{u"zero"_s, u"one"_s, u"two"_s, u"few"_s, u"many"_s, u"other"_s};
        // The form sets the shipped messages supply, and the bare minimum.
        const QList<QStringList> subsets{all, {u"one"_s, u"other"_s}, {u"one"_s, u"few"_s, u"other"_s},
                                         {u"one"_s, u"few"_s, u"many"_s, u"other"_s}, {u"other"_s}};
        for (const QStringList& present : subsets) {
            const lw::PluralForms forms = formsNamed(present);
            for (qsizetype i = 0; i < kCounts.size(); ++i) {
                const qint64 count = kCounts.at(i);
                QString expected = withAllForms.at(i);
                if (!present.contains(expected)) {
                    // French alone lets a missing zero fall back to one; every chain ends in other.
                    const bool frenchZero = language == u"fr"_s && count == 0 && present.contains(u"one"_s);
                    expected = frenchZero ? u"one"_s : u"other"_s;
                }
                const QString actual = rule(count, forms);
                if (actual != expected) {
                    QFAIL(qPrintable(u"%1 with %2 for %3: got %4, expected %5"_s.arg(
                        language, present.join(u','), QString::number(count), actual, expected)));
                }
            }
        }
    }

    void missingOtherGivesDigits() {
        lw::PluralForms onlyOne;
        onlyOne.one = u"one"_s;
        QCOMPARE(lw::zeroOneOtherRule(5, onlyOne), u"5"_s);
        QCOMPARE(lw::zeroOneOtherRule(0, onlyOne), u"0"_s);
        QCOMPARE(lw::pluralResolverFor(u"pl"_s)(1000000, onlyOne), u"1000000"_s);
    }

    void zeroOneOtherIgnoresDualAndPaucal() {
        const lw::PluralForms forms = formsNamed({u"zero"_s, u"one"_s, u"two"_s, u"few"_s, u"many"_s, u"other"_s});
        for (qint64 count : {2, 3, 10, 11, 99, 100}) {
            QCOMPARE(lw::zeroOneOtherRule(count, forms), u"other"_s);
        }
    }

    void tableHoldsElevenLanguages() {
        int withRule = 0;
        for (const char* language : {"cs", "de", "en", "es", "fr", "it", "ja", "pl", "ru", "sv", "uk"}) {
            withRule += lw::defaultPluralRule(QString::fromLatin1(language)) ? 1 : 0;
        }
        QCOMPARE(withRule, 11);
        for (const char* language : {"ar", "el", "fi", "id", "ko", "nl", "pt", "ro", "tr", "zh"}) {
            QVERIFY2(!lw::defaultPluralRule(QString::fromLatin1(language)), language);
        }
    }
};

QTEST_GUILESS_MAIN(TestPluralRules)
#include "tst_plural_rules.moc"
