// SPDX-License-Identifier: MIT
#include "templates/DateTimeFormats.h"
#include "templates/FieldValueNormalizer.h"
#include "templates/PromptComposer.h"
#include "templates/TemplateParser.h"

#include <QRandomGenerator>
#include <QTest>

using namespace lw;

namespace {

// Pieces of the grammar, words with in-word apostrophes, and characters that stress UTF-16 handling.
const QStringList pieces{
    "[",
    "]",
    "[",
    "]",
    "\\",
    "\\\\",
    "(",
    ")",
    "'",
    "\"",
    "|",
    ":",
    "::",
    "*",
    ">",
    "?",
    "!",
    ",",
    "=",
    "#1",
    "#2,#3",
    "\n",
    "\r\n",
    " ",
    "  ",
    "dropdown:",
    "radio:",
    "select:",
    "cycler:",
    "multiselect",
    "multiselect(",
    "sep=' / '",
    "last=",
    "textarea(",
    "number(",
    "slider(1,9,0.5)",
    "stepper(",
    "color(",
    "color(rgba)",
    "date(",
    "time",
    "datetime",
    "dd.MM.yyyy",
    "checkbox",
    "switch::true",
    "toggle::yes",
    "1e3",
    "-2.5",
    "inf",
    "0x1p3",
    "99999999999999999999",
    "#FF0",
    "rgb(1,2,3)",
    "інтерв'ю",
    "l'eau",
    "it's",
    "90's",
    "Label",
    "x",
    "yy",
    QString::fromUtf8("😀"),
    QString(QChar(0xD800)),
    QString(QChar(0xDC00)),
    QString(QChar(0x1F)),
    QString(QChar(0xFEFF)),
    QString(QChar(0x3000)),
    QString::fromUtf8("e\xCC\x81"),
};

// The keywords are lower case except for one upper-case spelling, so the case of a type name is
// part of what gets generated.
const QStringList keywords{"dropdown", "radio",  "select",   "cycler",   "multiselect", "checkbox",
                           "switch",   "toggle", "number",   "slider",   "stepper",     "color",
                           "date",     "time",   "datetime", "textarea", "TEXTAREA"};
// Each entry carries its own parentheses, because randomField appends it straight after the
// keyword; the empty entry stands for a type without arguments. Entries such as (10, 1, 0.5, 2)
// give a larger number before a smaller one, which puts the min/max check in invariantsHold to
// work.
const QStringList arguments{"",
                            "(1,10)",
                            "(10, 1, 0.5, 2)",
                            "(max=5, 1)",
                            "(sep=' / ', last=' and ')",
                            "(, )",
                            "(hexa)",
                            "(dd.MM.yyyy)",
                            "(h:mm a)",
                            "(qq)",
                            "('x] y')",
                            "(інтерв'ю)",
                            "(0)"};

// Joins between zero and most pieces: the upper bound of bounded is exclusive, hence most + 1. The
// brackets are listed twice in pieces and so are drawn twice as often as the other entries.
QString noise(QRandomGenerator& rng, int most) {
    QString text;
    const int count = rng.bounded(0, most + 1);
    for (int i = 0; i < count; ++i) {
        // About one piece in six is a single code unit from 1 to 0x2FFF. That range holds neither
        // the null character nor surrogates, so lone surrogates come only from the pieces list.
        if (rng.bounded(6) == 0)
            text.append(QChar(char16_t(rng.bounded(1, 0x3000))));
        else
            text.append(pieces[rng.bounded(int(pieces.size()))]);
    }
    return text;
}

// A field assembled from the grammar's parts, each part sometimes replaced by noise.
QString randomField(QRandomGenerator& rng) {
    // One part in eight is replaced by up to two pieces of noise. Noise can be empty, so a part
    // can also vanish altogether.
    auto maybeNoise = [&](const QString& part) { return rng.bounded(8) == 0 ? noise(rng, 2) : part; };
    QString field = QStringLiteral("[");
    // Zero to two marks go before the label, and the same mark may come twice.
    for (int i = rng.bounded(3); i > 0; --i)
        field += maybeNoise(QStringList{"*", ">", "? "}[rng.bounded(3)]);
    field += maybeNoise(QStringList{"Label", "Ім'я (п'яте)", "it's", "A b", ""}[rng.bounded(5)]);
    if (rng.bounded(5) != 0) {
        field += u'|' + maybeNoise(keywords[rng.bounded(int(keywords.size()))]) +
                 maybeNoise(arguments[rng.bounded(int(arguments.size()))]);
        // The option list is written only after a type, and for two fields in three.
        if (rng.bounded(3) != 0) {
            field += u':';
            // Counting down to and including zero gives one to four options, some of them empty on
            // purpose.
            for (int i = rng.bounded(4); i >= 0; --i)
                field +=
                    maybeNoise(QStringList{"a", "b c", "кар'єра", "x\\|y", "1:1", ""}[rng.bounded(6)]) + u'|';
            // Every option was followed by a separator, so the last one is cut off: "a|b c|"
            // becomes "a|b c".
            field.chop(1);
        }
        if (rng.bounded(2) == 0)
            field += QStringLiteral("::") + maybeNoise(QStringList{"#1", "#2,#3", "true", "7", "#F00",
                                                                   "2024-03-01", "9:05"}[rng.bounded(7)]);
    }
    // The closing bracket can turn into noise too, which leaves a field open and lets it run into
    // the text after it.
    return field + maybeNoise(QStringLiteral("]"));
}

// Strings together one to seven fields with up to four pieces of noise before each one and at the
// end.
QString randomTemplate(QRandomGenerator& rng) {
    QString text;
    for (int i = rng.bounded(1, 8); i > 0; --i)
        text += noise(rng, 4) + randomField(rng);
    return text + noise(rng, 4);
}

} // namespace

// Thousands of generated templates: the parser must never crash and must keep its invariants.
class TestTemplateParserRandom : public QObject {
    Q_OBJECT
  private slots:
    void invariantsHold();
};

// Each round generates a template, parses it, checks the segments in order, then types noise into
// the fields and composes the prompt. QVERIFY2 returns from the function on failure, so the run
// stops at the first bad template.
void TestTemplateParserRandom::invariantsHold() {
    // The seed is fixed, so every run of the same build tests the same templates and a failure can
    // be repeated.
    QRandomGenerator rng(20240301);
    DateTimeFormats formats;
    FieldValueNormalizer values(formats);
    int fieldCount = 0;
    for (int round = 0; round < 6000; ++round) {
        const QString text = randomTemplate(rng);
        const TemplateSegments segments = TemplateParser::parseTemplate(text, formats);
        // Each check reports the template itself, which is enough to reproduce a failure without
        // replaying the earlier rounds.
        const QString context = QStringLiteral("template: ") + text;
        QVERIFY2(!segments.isEmpty(), qPrintable(context));

        // Holds the end of the latest field in UTF-16 units. In "ab[x]" the field starts at 2 and
        // its token has 3 units, so the next field may start at 5 or later.
        qsizetype previousEnd = 0;
        for (const TemplateSegment& segment : segments) {
            if (!segment.isField()) {
                // An empty text segment is accepted only when it is the whole result.
                QVERIFY2(!segment.text().isEmpty() || segments.size() == 1, qPrintable(context));
                continue;
            }
            const TemplateField& f = *segment.fieldPtr();
            ++fieldCount;
            // Fields come in order, do not overlap and their tokens stand at their positions.
            QVERIFY2(f.sourceStart >= previousEnd, qPrintable(context));
            QVERIFY2(f.token.startsWith(u'[') && f.token.endsWith(u']'), qPrintable(context));
            QVERIFY2(QStringView(text).mid(f.sourceStart, f.token.size()) == f.token, qPrintable(context));
            previousEnd = f.sourceStart + f.token.size();
            // The generator does write empty options, so this checks that the parser drops them.
            QVERIFY2(!f.options.contains(QString()), qPrintable(context));
            if (f.minLines && f.maxLines)
                QVERIFY2(*f.minLines <= *f.maxLines, qPrintable(context));
            if (f.min && f.max)
                QVERIFY2(*f.min <= *f.max, qPrintable(context));
            if (isDateType(f.type))
                QVERIFY2(!f.dateTimeFormat.isEmpty(), qPrintable(context));
            // Defaults of choice, boolean and multi-select fields are already canonical.
            if (isChoiceType(f.type) || isBooleanType(f.type) || f.type == TemplateFieldType::Multiselect)
                QVERIFY2(values.normalizeFieldValue(f, f.defaultValue) == f.defaultValue,
                         qPrintable(context));
            // A field's controller must start out with the default text, before any input reaches
            // it.
            QCOMPARE(f.controller->text(), f.defaultValue);
        }
        // Composing with random raw values never fails in any other way than missing fields.
        for (const auto& field : TemplateParser::templateFields(segments))
            field->controller->setTextCursorAtEnd(noise(rng, 3));
        const auto composed = PromptComposer::composePromptText(segments, values);
        // The two results must agree both ways: text without missing fields, or missing fields
        // without text.
        QVERIFY2(composed.text.has_value() == composed.missingFields.isEmpty(), qPrintable(context));
        values.clear();
    }
    // The checks inside the loop say nothing about a parser that turns everything into plain text.
    // With 6000 rounds of at least one attempted field each, this lower bound rules that out.
    QVERIFY2(fieldCount > 3000, "the generator should produce plenty of fields");
}

QTEST_GUILESS_MAIN(TestTemplateParserRandom)
#include "tst_templateparserrandom.moc"
