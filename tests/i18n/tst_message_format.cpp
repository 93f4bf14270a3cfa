// SPDX-License-Identifier: MIT
#include "i18n/plural/MessageFormat.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Checks how lw fills named placeholders in message patterns, lists them and turns counts into
// text. QtTest runs format once for each row of format_data, and each row supplies both name and
// count even when its pattern uses only one of them. The other two slots carry their own inputs,
// and the locale check joins both halves by feeding countText output into formatMessage.
class TestMessageFormat : public QObject {
    Q_OBJECT

  private slots:
    void format_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two arguments") << u"Delete \"{name}\" and {count} prompts inside?"_s << u"Work"_s
                                       << u"3"_s << u"Delete \"Work\" and 3 prompts inside?"_s;
        // The value of name is itself "{count}" while count is 7. Inserted text must not be
        // scanned again, or the quoted part would turn into "7".
        QTest::newRow("inserted text stays literal")
            << u"Delete \"{name}\" and {count} prompts?"_s << u"{count}"_s << u"7"_s
            << u"Delete \"{count}\" and 7 prompts?"_s;
        QTest::newRow("unknown name stays")
            << u"{missing} and {name}"_s << u"x"_s << u"1"_s << u"{missing} and x"_s;
        QTest::newRow("unclosed brace") << u"{name"_s << u"x"_s << u"1"_s << u"{name"_s;
        QTest::newRow("empty braces") << u"{}{name}"_s << u"x"_s << u"1"_s << u"{}x"_s;
        QTest::newRow("repeated argument") << u"{name}/{name}"_s << u"a"_s << u"1"_s << u"a/a"_s;
        QTest::newRow("no trimming or escaping")
            << u"[{name}]"_s << u"  <b>\"x\"  "_s << u"1"_s << u"[  <b>\"x\"  ]"_s;
        QTest::newRow("fullwidth around") << u"（{count}件）完全に削除しました"_s << QString() << u"12"_s
                                          << u"（12件）完全に削除しました"_s;
    }
    void format() {
        QFETCH(QString, pattern);
        QFETCH(QString, name);
        QFETCH(QString, count);
        QFETCH(QString, expected);
        QCOMPARE(lw::formatMessage(pattern, {{u"name"_s, name}, {u"count"_s, count}}), expected);
    }

    void placeholders() {
        // "prompts" occurs twice but is listed once, and names come in order of first appearance.
        QCOMPARE(lw::messagePlaceholders(u"Delete {categories} and {prompts}? {prompts}"_s),
                 (QStringList{u"categories"_s, u"prompts"_s}));
        // Neither a name padded with spaces nor an empty pair of braces counts as a placeholder.
        QCOMPARE(lw::messagePlaceholders(u"no { placeholders } here {}"_s), QStringList());
    }

    // Counts never pick up the process locale's digits or grouping.
    void countsAreAsciiDigits() {
        // A default-constructed QLocale takes the current default, so it must be read before the
        // loop replaces it.
        const QLocale saved;
        for (const char* name : {"ar_EG", "fa_IR", "de_DE", "hi_IN"}) {
            QLocale::setDefault(QLocale(QString::fromLatin1(name)));
            QCOMPARE(lw::countText(1234567), u"1234567"_s);
            QCOMPARE(lw::formatMessage(u"{count}"_s, {{u"count"_s, lw::countText(1234)}}), u"1234"_s);
        }
        QLocale::setDefault(saved);
    }
};

QTEST_GUILESS_MAIN(TestMessageFormat)
#include "tst_message_format.moc"
