// SPDX-License-Identifier: MIT
#include "FieldDescription.h"

#include "templates/DateTimeFormats.h"
#include "templates/FieldValueNormalizer.h"
#include "templates/PromptComposer.h"
#include "templates/TemplateParser.h"

#include <QTest>

using namespace lw;
using lw::test::US;

namespace {

// Checks how a parsed template and the values typed into its fields become the prompt text, and
// which fields prevent that. A table row is parsed into segments, its raw values go into the field
// controllers, and the composer then reads the same segments through a FieldValueNormalizer. The
// field list points to the field objects the segments hold, so values have to be set after parsing
// and before composing. A second, separate table covers the two newline helpers, which work on
// plain strings.
const QString keep = QStringLiteral("<keep>");
// Both markers are compared as whole strings, so neither can serve as a real raw value or expected
// text in a row.
const QString missing = QStringLiteral("<missing>");

} // namespace

// Qt Test runs a slot once per row when a slot with the same name plus _data exists. Renaming one
// of the pair without the other cuts the table off from its test.
class TestPromptComposer : public QObject {
    Q_OBJECT
  private slots:
    void compose_data();
    void compose();
    void composingTwiceIsStable();
    void newlineStripping_data();
    void newlineStripping();
};

// Columns: the template, the raw value of each field ("<keep>" leaves the default), and the
// composed text or "<missing>" with the number of fields that stop composing.
void TestPromptComposer::compose_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("raws");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("missingCount");

    QTest::newRow("no fields keeps literal, escapes removed")
        << "a \\[b\\] c" << QStringList() << "a [b] c" << 0;
    // An empty optional field alone on its line takes the break before it along. Of the two breaks
    // around [?Extra] only the second stays, so no blank line is left.
    QTest::newRow("empty optional line removed")
        << "Intro\n[?Extra]\nOutro" << QStringList{""} << "Intro\nOutro" << 0;
    QTest::newRow("filled optional line kept")
        << "Intro\n[?Extra]\nOutro" << QStringList{"more"} << "Intro\nmore\nOutro" << 0;
    QTest::newRow("empty optional last line removes break")
        << "Text\n[?Note]" << QStringList{""} << "Text" << 0;
    QTest::newRow("empty optional last line with CR LF")
        << "Text\r\n[?Note]" << QStringList{""} << "Text" << 0;
    QTest::newRow("empty optional middle line with CR LF")
        << "A\r\n[?B]\r\nC" << QStringList{""} << "A\r\nC" << 0;
    // With no break before the field there is nothing to take along, and the break after it stays:
    // the result starts with "\n".
    QTest::newRow("empty optional first line leaves break")
        << "[?Greeting]\nBody" << QStringList{""} << "\nBody" << 0;
    QTest::newRow("empty inline optional writes nothing")
        << "Tone: [?Tone]." << QStringList{""} << "Tone: ." << 0;
    QTest::newRow("labelled switch on")
        << "[Include glossary.|switch::true]" << QStringList{"true"} << "Include glossary." << 0;
    QTest::newRow("labelled switch off")
        << "[Include glossary.|switch::true]" << QStringList{"false"} << "" << 0;
    QTest::newRow("unlabelled required checkbox true")
        << "x=[!checkbox]" << QStringList{"true"} << "x=true" << 0;
    // A required checkbox without a label writes its state as a word, so false still gives text.
    // The optional one below writes nothing when off.
    QTest::newRow("unlabelled required checkbox false")
        << "x=[!checkbox]" << QStringList{"false"} << "x=false" << 0;
    QTest::newRow("unlabelled optional checkbox true")
        << "x=[?!checkbox]" << QStringList{"true"} << "x=true" << 0;
    QTest::newRow("unlabelled optional checkbox off")
        << "x=[?!checkbox]" << QStringList{"false"} << "x=" << 0;
    // The label is trimmed to "original structure," and the space after the bracket separates it
    // from "all", so only one space appears there.
    QTest::newRow("sentence toggle completes its sentence")
        << "preserving [original structure, |toggle] all content" << QStringList{"true"}
        << "preserving original structure, all content" << 0;
    QTest::newRow("required text empty writes default")
        << "Hi [Name::friend]!" << QStringList{""} << "Hi friend!" << 0;
    QTest::newRow("required text without default is missing")
        << "Hi [Name]!" << QStringList{""} << missing << 1;
    // [A] and [C] are required, empty and without a default, which makes 2. [B::x] falls back to x
    // and [?D] may be empty.
    QTest::newRow("all missing fields are reported")
        << "[A] [B::x] [C] [?D]" << QStringList{"", "", "", ""} << missing << 2;
    QTest::newRow("colour that does not read is missing")
        << "[A|color]" << QStringList{"red"} << missing << 1;
    // The hex pairs 10, 20 and 30 are 16, 32 and 48 in decimal.
    QTest::newRow("colour printed in its format")
        << "[A|color(rgb)]" << QStringList{"#102030"} << "rgb(16,32,48)" << 0;
    QTest::newRow("date that does not read is missing") << "[A|date]" << QStringList{"soon"} << missing << 1;
    QTest::newRow("multiselect empty writes empty text")
        << "[A|multiselect(empty='none'):x|y]" << QStringList{""} << "none" << 0;
    // An empty selection is a valid answer for a multiselect, even though the field is not marked
    // optional. The angle brackets make the empty result visible.
    QTest::newRow("multiselect with nothing selected is not missing")
        << "<[A|multiselect:x|y]>" << QStringList{""} << "<>" << 0;
    QTest::newRow("multiselect prefix and block separator")
        << "[*A|multiselect(prefix='- '):x|y]" << QStringList{"x" + US + "y"} << "- x\n- y" << 0;
    // The last separator goes only before the final item: " / " joins x and y, " and " joins y and
    // z.
    QTest::newRow("multiselect last separator three")
        << "[A|multiselect(sep=' / ', last=' and '):x|y|z]" << QStringList{"x" + US + "y" + US + "z"}
        << "x / y and z" << 0;
    QTest::newRow("multiselect pair falls back to last")
        << "[A|multiselect(sep=', ', last=' and '):x|y|z]" << QStringList{"x" + US + "z"} << "x and z" << 0;
    // With exactly two items pair wins over last. The items come out in the order of the raw
    // value, y before x, not in option order.
    QTest::newRow("multiselect pair separator")
        << "[A|multiselect(pair=' & ', last=', and '):x|y|z]" << QStringList{"y" + US + "x"} << "y & x" << 0;
    QTest::newRow("multiselect default separators inline")
        << "use [A|multiselect:a|b|c::#1,#2,#3]." << QStringList{keep} << "use a, b, c." << 0;
    QTest::newRow("multiselect suffix") << "[A|multiselect(suffix='!'):a|b]" << QStringList{"a"} << "a!" << 0;
    // z is no longer among the options, so the field's own default y is written rather than the
    // first option x.
    QTest::newRow("stale choice writes default option")
        << "[A|dropdown:x|y::y]" << QStringList{"z"} << "y" << 0;
    QTest::newRow("number clamped") << "n=[A|stepper(1,5)]" << QStringList{"9"} << "n=5" << 0;
    QTest::newRow("literal after field text") << "[A] tail" << QStringList{"v"} << "v tail" << 0;
}

void TestPromptComposer::compose() {
    QFETCH(QString, text);
    QFETCH(QStringList, raws);
    QFETCH(QString, expected);
    QFETCH(int, missingCount);

    DateTimeFormats formats;
    FieldValueNormalizer values(formats);
    const TemplateSegments segments = TemplateParser::parseTemplate(text, formats);
    const auto fields = TemplateParser::templateFields(segments);
    // The loop below indexes fields by the raws, so a row must give one raw value per field. A
    // mismatch ends the test here.
    QCOMPARE(fields.size(), raws.size());
    for (qsizetype i = 0; i < raws.size(); ++i) {
        if (raws[i] != keep)
            fields[i]->controller->setTextCursorAtEnd(raws[i]);
    }
    const PromptComposer::Result result = PromptComposer::composePromptText(segments, values);
    QCOMPARE(result.missingFields.size(), missingCount);
    if (expected == missing) {
        QVERIFY(!result.text.has_value());
    } else {
        // The text is optional and may be dereferenced only once it is known to hold a value.
        QVERIFY(result.text.has_value());
        QCOMPARE(*result.text, expected);
    }
}

void TestPromptComposer::composingTwiceIsStable() {
    DateTimeFormats formats;
    FieldValueNormalizer values(formats);
    const TemplateSegments segments =
        TemplateParser::parseTemplate("[A] and [B|number(0,9)::4]\n[?C]", formats);
    // The list is a temporary, but the edit lasts because it points to fields that the segments
    // keep. [B] stays at its default 4 and [?C] stays empty.
    TemplateParser::templateFields(segments).first()->controller->setTextCursorAtEnd("x");
    const auto first = PromptComposer::composePromptText(segments, values);
    const auto second = PromptComposer::composePromptText(segments, values);
    QVERIFY(first.text.has_value());
    // Composing must not change the fields or the normalizer in a way that alters the next result,
    // so the second run is compared with the first.
    QCOMPARE(second.text, first.text);
    QCOMPARE(*second.text, QStringLiteral("x and 4"));
    QVERIFY(second.missingFields.isEmpty());
}

void TestPromptComposer::newlineStripping_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("leading");
    QTest::addColumn<QString>("trailing");
    QTest::newRow("CR LF both ends") << "\r\nx\r\n"
                                     << "x\r\n"
                                     << "\r\nx";
    QTest::newRow("LF") << "\nx\n"
                        << "x\n"
                        << "\nx";
    QTest::newRow("CR alone") << "\rx\r"
                              << "x\r"
                              << "\rx";
    // Only CR followed by LF counts as one break. Here a single character goes at either end: the
    // LF in front, the CR at the back.
    QTest::newRow("LF CR not a pair") << "\n\rx\n\r"
                                      << "\rx\n\r"
                                      << "\n\rx\n";
    QTest::newRow("none") << "x"
                          << "x"
                          << "x";
}

void TestPromptComposer::newlineStripping() {
    QFETCH(QString, text);
    QFETCH(QString, leading);
    QFETCH(QString, trailing);
    QCOMPARE(PromptComposer::stripLeadingNewline(text), leading);
    QCOMPARE(PromptComposer::stripTrailingNewline(text), trailing);
}

QTEST_GUILESS_MAIN(TestPromptComposer)
#include "tst_promptcomposer.moc"
