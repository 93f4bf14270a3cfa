// SPDX-License-Identifier: MIT
#include "FieldDescription.h"

#include "templates/TemplateParser.h"

#include <QTest>

using namespace lw;
using namespace lw::test;

namespace {

// Checks how template text is split into literals and bracketed fields, and how a field's label,
// type, arguments, options and default are read. A row's text is parsed, the segments are turned
// into short descriptions and compared, and one field is checked against a map of the attributes
// the row cares about. Attributes left out of the map are not part of the check. Input that does
// not fit is expected to degrade to literal text, a text field or a dropped argument rather than
// fail. A second table covers apostrophes, which may be either quotes or parts of words, and the
// last two tests look at the field objects directly.
QVariantMap attrs(std::initializer_list<std::pair<QString, QVariant>> list) {
    QVariantMap map;
    for (const auto& [k, v] : list)
        map.insert(k, v);
    return map;
}

} // namespace

// The parse and apostrophes slots are fed by the _data slots of the same name. They differ in that
// parse picks a field by index, while apostrophes looks at the first one.
class TestTemplateParser : public QObject {
    Q_OBJECT
  private slots:
    void parse_data();
    void parse();
    void apostrophes_data();
    void apostrophes();
    void controllerStartsAtDefault();
    void optionIndexLaterDuplicateWins();
};

// Columns: the template, the expected segments ("T:" literal / "F:" token; empty = not checked),
// the index of the field to check and the attributes it must have.
void TestTemplateParser::parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("segments");
    QTest::addColumn<int>("fieldIndex");
    QTest::addColumn<QVariantMap>("expected");

    // Even empty text yields a segment, so the result is not an empty list.
    QTest::newRow("empty text is one empty literal") << "" << QStringList{"T:"} << -1 << QVariantMap();
    QTest::newRow("text without brackets is one literal")
        << "just words" << QStringList{"T:just words"} << -1 << QVariantMap();
    QTest::newRow("unmatched bracket stays literal")
        << "a [b" << QStringList{"T:a [b"} << -1 << QVariantMap();
    QTest::newRow("escaped bracket makes group literal")
        << "\\[x]" << QStringList{"T:[x]"} << -1 << QVariantMap();
    // In the template these are two backslashes. They pair up and leave the bracket free to open a
    // field, and both stay in the literal. A single one, as in the row above, escapes the bracket
    // and disappears.
    QTest::newRow("two backslashes keep the field")
        << "\\\\[x]" << QStringList{"T:\\\\", "F:[x]"} << 0 << attrs({{"label", "x"}});
    // The outer bracket finds its own end, so the whole group is literal and the inner [b] does
    // not become a field. In the next row the first bracket has no end of its own and only [b c]
    // counts.
    QTest::newRow("group with inner bracket is literal")
        << "[a [b] c]" << QStringList{"T:[a [b] c]"} << -1 << QVariantMap();
    QTest::newRow("first bracket text, second a field")
        << "[a [b c]" << QStringList{"T:[a ", "F:[b c]"} << 0 << attrs({{"label", "b c"}, {"type", "text"}});
    QTest::newRow("empty brackets are a text field")
        << "[]" << QStringList{"F:[]"} << 0 << attrs({{"type", "text"}, {"label", ""}, {"token", "[]"}});
    // The token keeps the source exactly as written, while the label is trimmed.
    QTest::newRow("token keeps spaces, label trimmed")
        << "[ Name ]" << QStringList{"F:[ Name ]"} << 0 << attrs({{"label", "Name"}, {"token", "[ Name ]"}});
    QTest::newRow("switch with label sentence")
        << "[Include glossary.|switch::true]" << QStringList() << 0
        << attrs({{"type", "switchbox"}, {"label", "Include glossary."}, {"default", "true"}});
    QTest::newRow("checkbox yes is true and block")
        << "x [*Include supplement suggestions.|checkbox::yes] y" << QStringList() << 0
        << attrs({{"type", "checkbox"}, {"default", "true"}, {"block", "true"}, {"standalone", "false"}});
    QTest::newRow("boolean without default is false")
        << "[Include text overlays.|toggle]" << QStringList() << 0
        << attrs({{"type", "toggle"}, {"default", "false"}});
    // Option numbers start at 1, so #2 is medium.
    QTest::newRow("radio default by number")
        << "[Difficulty|radio:easy|medium|hard|mixed::#2]" << QStringList() << 0
        << attrs({{"type", "radio"},
                  {"default", "medium"},
                  {"options", QStringList{"easy", "medium", "hard", "mixed"}}});
    QTest::newRow("choice default naming no option gives first")
        << "[A|dropdown:x|y::z]" << QStringList() << 0 << attrs({{"type", "dropdown"}, {"default", "x"}});
    // #3 points past the two options and is treated like an unknown name: the first option is
    // used.
    QTest::newRow("choice default out of range gives first")
        << "[A|cycler:x|y::#3]" << QStringList() << 0 << attrs({{"type", "cycler"}, {"default", "x"}});
    QTest::newRow("dropdown without options is text")
        << "[A|dropdown]" << QStringList() << 0 << attrs({{"type", "text"}, {"label", "A"}});
    QTest::newRow("dropdown with empty options is text")
        << "[A|dropdown:]" << QStringList() << 0
        << attrs({{"type", "text"}, {"label", "A"}, {"options", QStringList()}});
    // Unlike a dropdown, a multiselect keeps its type without options, with an empty default.
    QTest::newRow("multiselect without options")
        << "[A|multiselect]" << QStringList() << 0
        << attrs({{"type", "multiselect"}, {"options", QStringList()}, {"default", ""}});
    // The default is held as the chosen options joined by US, the same form as a raw value. The
    // separator is only for the composed text, and is ", " because the field stands inside a line.
    QTest::newRow("multiselect default by numbers")
        << "x [Profiles|multiselect:executives|product managers|engineers|designers|customers::#2,#3,#4]"
        << QStringList() << 0
        << attrs(
               {{"default", "product managers" + US + "engineers" + US + "designers"}, {"separator", ", "}});
    // Bounds in the wrong order are exchanged. The default is then 1, since the 0 used without
    // bounds would lie outside 1 to 10.
    QTest::newRow("number bounds swapped")
        << "[A|number(10,1)]" << QStringList() << 0
        << attrs({{"type", "number"}, {"min", "1"}, {"max", "10"}, {"default", "1"}});
    QTest::newRow("number without bounds defaults to 0")
        << "[A|number]" << QStringList() << 0 << attrs({{"min", "none"}, {"max", "none"}, {"default", "0"}});
    QTest::newRow("number default clamped")
        << "[A|number(0,10)::12]" << QStringList() << 0 << attrs({{"default", "10"}});
    QTest::newRow("stepper with step and default")
        << "[Words|stepper(200,800,50)::400]" << QStringList() << 0
        << attrs({{"type", "stepper"}, {"min", "200"}, {"max", "800"}, {"step", "50"}, {"default", "400"}});
    // Named arguments do not use up a position, so the 1 is still the first positional argument
    // and becomes min.
    QTest::newRow("named max and positional min")
        << "[A|number(max=5, 1)]" << QStringList() << 0 << attrs({{"min", "1"}, {"max", "5"}});
    // The precision also shapes the default: 0.5 is written with two decimals as 0.50.
    QTest::newRow("named precision") << "[A|slider(0, 1, precision=2)::0.5]" << QStringList() << 0
                                     << attrs({{"type", "slider"}, {"precision", "2"}, {"default", "0.50"}});
    // A textarea is a block even with text on both sides of it on the same line.
    QTest::newRow("textarea line counts swapped")
        << "x [A|textarea(10, 2)] y" << QStringList() << 0
        << attrs({{"type", "text"}, {"block", "true"}, {"minLines", "2"}, {"maxLines", "10"}});
    QTest::newRow("textarea zero lines reads no counts")
        << "[A|textarea(0)]" << QStringList() << 0 << attrs({{"minLines", "none"}, {"maxLines", "none"}});
    QTest::newRow("textarea named minlines") << "[A|textarea(minlines=3)]" << QStringList() << 0
                                             << attrs({{"minLines", "3"}, {"maxLines", "none"}});
    // Huge or non-finite arguments are dropped, never wrapped or thrown.
    QTest::newRow("huge line count dropped") << "[A|textarea(99999999999999999999, 3)]" << QStringList() << 0
                                             << attrs({{"minLines", "none"}, {"maxLines", "3"}});
    // 3000000000 is above 2147483647, the largest 32-bit int, so wrapping would give a negative
    // line count.
    QTest::newRow("line count beyond int dropped") << "[A|textarea(1, 3000000000)]" << QStringList() << 0
                                                   << attrs({{"minLines", "1"}, {"maxLines", "none"}});
    QTest::newRow("non-finite bounds dropped")
        << "[A|number(inf, 1e999, nan, 99999999999999999999)]" << QStringList() << 0
        << attrs(
               {{"min", "none"}, {"max", "none"}, {"step", "none"}, {"precision", "none"}, {"default", "0"}});
    // Only the upper bound is left, and it still clamps the default from 7 to 5.
    QTest::newRow("hex float bound dropped") << "[A|stepper(0x10, 5)::7]" << QStringList() << 0
                                             << attrs({{"min", "none"}, {"max", "5"}, {"default", "5"}});
    QTest::newRow("bang drops the label")
        << "[!dropdown:a|b]" << QStringList() << 0
        << attrs({{"type", "dropdown"}, {"label", ""}, {"options", QStringList{"a", "b"}}});
    // After the bang the text up to the end belongs to the type part. "Tone|dropdown" is no
    // keyword, so the field becomes text, and the label stays empty.
    QTest::newRow("bang makes the rest the type part")
        << "[!Tone|dropdown:a|b]" << QStringList() << 0 << attrs({{"type", "text"}, {"label", ""}});
    QTest::newRow("escaped pipe in label")
        << "[a\\|b]" << QStringList() << 0 << attrs({{"label", "a|b"}, {"type", "text"}});
    // The :: inside the quotes does not start a default, so the first option is used. The quotes
    // themselves stay part of the option.
    QTest::newRow("quotes hide the default separator")
        << "[Q|dropdown:'a::b'|c]" << QStringList() << 0
        << attrs({{"options", QStringList{"'a::b'", "c"}}, {"default", "'a::b'"}});
    QTest::newRow("apostrophe in a word opens no quote")
        << "[Tone|dropdown:it's fine|ok::ok]" << QStringList() << 0
        << attrs({{"options", QStringList{"it's fine", "ok"}}, {"default", "ok"}});
    // A field alone on its line is standalone, with CR LF counted as a line break, and becomes a
    // block without a star.
    QTest::newRow("standalone with CR LF") << "a\r\n[A]\r\nb" << QStringList{"T:a\r\n", "F:[A]", "T:\r\nb"}
                                           << 0 << attrs({{"standalone", "true"}, {"block", "true"}});
    // The trailing mark keeps a standalone field from becoming a block. The star in the next row
    // overrides that.
    QTest::newRow("trailing standalone is not block")
        << "x\n[>Type|select:B2C|B2B|B2B2C]\ny" << QStringList() << 0
        << attrs({{"standalone", "true"}, {"block", "false"}, {"trailing", "true"}, {"type", "select"}});
    QTest::newRow("star and trailing is block")
        << "x\n[*>Type|select:B2C|B2B|B2B2C]\ny" << QStringList() << 0
        << attrs({{"standalone", "true"}, {"block", "true"}, {"trailing", "true"}});
    QTest::newRow("inline field is not standalone")
        << "Tone: [Tone]." << QStringList() << 0 << attrs({{"standalone", "false"}, {"block", "false"}});
    // Prefix marks may come in any order with spaces between them, and the label starts after the
    // last one.
    QTest::newRow("prefixes repeat and mix") << "[* ? >A]" << QStringList() << 0
                                             << attrs({{"block", "true"},
                                                       {"optional", "true"},
                                                       {"trailing", "true"},
                                                       {"label", "A"},
                                                       {"type", "text"}});
    // Each short digit is doubled, F00 to FF0000, and the missing alpha is filled in as FF at the
    // front.
    QTest::newRow("colour hexa default")
        << "[A|color(hexa)::#F00]" << QStringList() << 0
        << attrs({{"type", "color"}, {"color", "hexa"}, {"default", "#FFFF0000"}});
    QTest::newRow("colour name is no colour")
        << "[A|color::red]" << QStringList() << 0 << attrs({{"default", ""}});
    // Eight digits are read with alpha first: 80 is 128, and 128 / 255 rounds to 0.502. The format
    // name is matched without regard to case.
    QTest::newRow("colour format named") << "[A|color(format=RGBA)::#80ff0000]" << QStringList() << 0
                                         << attrs({{"color", "rgba"}, {"default", "rgba(255,0,0,0.502)"}});
    QTest::newRow("time default padded")
        << "[A|time::9:05]" << QStringList() << 0
        << attrs({{"type", "time"}, {"format", "HH:mm"}, {"default", "09:05"}});
    QTest::newRow("date pattern with ISO default")
        << "[A|date(dd.MM.yyyy)::2024-03-01]" << QStringList() << 0
        << attrs({{"format", "dd.MM.yyyy"}, {"default", "01.03.2024"}});
    // The default is rewritten in the field's pattern, so the T, the seconds and the Z are gone
    // and the hour stays 14.
    QTest::newRow("datetime default pattern")
        << "[A|datetime::2024-03-01T14:30:00Z]" << QStringList() << 0
        << attrs({{"type", "datetime"}, {"format", "yyyy-MM-dd HH:mm"}, {"default", "2024-03-01 14:30"}});
    // A pattern that is not usable is replaced by the standard one, and the default is still read
    // and kept.
    QTest::newRow("invalid date pattern falls back")
        << "[A|date(qqq)::2024-03-01]" << QStringList() << 0
        << attrs({{"format", "yyyy-MM-dd"}, {"default", "2024-03-01"}});
    QTest::newRow("multiselect separators named")
        << "[A|multiselect(sep=' / ', last=' and '):x|y|z]" << QStringList() << 0
        << attrs({{"separator", " / "}, {"last", " and "}, {"pair", "none"}});
    // The comma is the separator here, not a divider between two arguments, so the text in the
    // parentheses is taken whole.
    QTest::newRow("multiselect comma space separator")
        << "[A|multiselect(, ):x|y]" << QStringList() << 0 << attrs({{"separator", ", "}});
    QTest::newRow("multiselect single positional separator")
        << "[A|multiselect(' ; '):x|y]" << QStringList() << 0 << attrs({{"separator", " ; "}});
    // The template holds a backslash and an n, two characters, which become one real line break.
    QTest::newRow("multiselect newline escape in separator")
        << "[A|multiselect(sep='\\n', prefix='- ', suffix=';', empty='none'):x|y]" << QStringList() << 0
        << attrs({{"separator", "\n"}, {"prefix", "- "}, {"suffix", ";"}, {"empty", "none"}});
    // The star makes the field a block, which changes the default separator from ", " to a line
    // break.
    QTest::newRow("block multiselect separates by line")
        << "[*A|multiselect:x|y]" << QStringList() << 0 << attrs({{"separator", "\n"}});
    // The bracket inside the quotes must not end the field, or the token would stop at "sep='".
    QTest::newRow("quoted bracket inside arguments")
        << "[A|multiselect(sep='] '):x|y]" << QStringList{"F:[A|multiselect(sep='] '):x|y]"} << 0
        << attrs({{"separator", "] "}});
    // A type part has to match as a whole. Text behind the arguments, arguments the type does not
    // take, or nested parentheses turn the field into plain text, and the arguments are ignored.
    QTest::newRow("keyword with trailing text is text")
        << "[A|number(1,5) x]" << QStringList() << 0 << attrs({{"type", "text"}, {"min", "none"}});
    QTest::newRow("keyword with arguments it does not take is text")
        << "[A|dropdown(x):a|b]" << QStringList() << 0 << attrs({{"type", "text"}});
    QTest::newRow("nested parentheses do not match")
        << "[A|number((1),2)]" << QStringList() << 0 << attrs({{"type", "text"}});
    QTest::newRow("unknown type is text")
        << "[A|banana:x|y]" << QStringList() << 0 << attrs({{"type", "text"}, {"options", QStringList()}});
    QTest::newRow("keyword case-insensitive")
        << "[A|DropDown:x|y]" << QStringList() << 0 << attrs({{"type", "dropdown"}});
    QTest::newRow("radio aliases") << "[A|radiogroup:x]" << QStringList() << 0 << attrs({{"type", "radio"}});
    // Options are split before they are unescaped, so the escaped pipe stays inside "a|b". The
    // empty option and the one made of a space are dropped.
    QTest::newRow("options unescaped and empties dropped")
        << "[A|select:a\\|b||c\\:d| ]" << QStringList() << 0
        << attrs({{"options", QStringList{"a|b", "c:d"}}});
    QTest::newRow("text default unescaped")
        << "[A::x\\]y]" << QStringList() << 0 << attrs({{"default", "x]y"}, {"label", "A"}});
    // Of the three backslashes before the last bracket the first two form a pair and stay, and the
    // third escapes the bracket and is removed.
    QTest::newRow("literal around fields un-escapes brackets")
        << "a \\] [X] b \\\\\\[ c" << QStringList{"T:a ] ", "F:[X]", "T: b \\\\[ c"} << -1 << QVariantMap();
}

void TestTemplateParser::parse() {
    QFETCH(QString, text);
    QFETCH(QStringList, segments);
    QFETCH(int, fieldIndex);
    QFETCH(QVariantMap, expected);

    const TemplateSegments parsed = TemplateParser::parseTemplate(text);
    // An empty list in the row means that the segments are not checked.
    if (!segments.isEmpty())
        QCOMPARE(describeSegments(parsed), segments);
    if (fieldIndex >= 0) {
        const auto fields = TemplateParser::templateFields(parsed);
        // Guards the index used below. If the field is absent, the message shows the segments that
        // were found instead.
        QVERIFY2(fieldIndex < fields.size(), qPrintable(describeSegments(parsed).join(u'~')));
        // The helper returns a text naming the differences, so an empty text means a match and a
        // failure lists them together.
        const QString problems = fieldMismatches(*fields[fieldIndex], expected);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }
}

// Translated prompts write apostrophes inside words of any script; they must never hide the end
// of a field, while an apostrophe next to a non-letter still quotes inside an argument list.
void TestTemplateParser::apostrophes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("segments");
    QTest::addColumn<QVariantMap>("expected");

    // The apostrophe stands between two letters within parentheses. Taken as an opening quote it
    // would hide the closing bracket, and the rest of the line would not be split off.
    QTest::newRow("uk option in parentheses")
        << "Джерела: [Джерела|multiselect:первинні (інтерв'ю)|первинні (опитування)|вторинні "
           "(література)::#1,#3] далі"
        << QStringList{"T:Джерела: ",
                       "F:[Джерела|multiselect:первинні (інтерв'ю)|первинні (опитування)|вторинні "
                       "(література)::#1,#3]",
                       "T: далі"}
        << attrs(
               {{"type", "multiselect"}, {"default", "первинні (інтерв'ю)" + US + "вторинні (література)"}});
    QTest::newRow("uk options without parentheses")
        << "[Сфери|multiselect:кар'єра|здоров'я|сім'я::#1,#3]" << QStringList()
        << attrs({{"options", QStringList{"кар'єра", "здоров'я", "сім'я"}},
                  {"default", "кар'єра" + US + "сім'я"}});
    QTest::newRow("uk label with parentheses")
        << "[Ім'я (п'яте)|dropdown:а|б::б] x" << QStringList()
        << attrs({{"label", "Ім'я (п'яте)"}, {"type", "dropdown"}, {"default", "б"}});
    // Here the :: is at stake: an open quote in the label would hide it and the checkbox would
    // lose its default of true.
    QTest::newRow("in-word apostrophe does not hide the default")
        << "[(Обов'язково)|checkbox::true]" << QStringList()
        << attrs({{"type", "checkbox"}, {"default", "true"}});
    QTest::newRow("fr label at depth zero")
        << "[Langue d'origine|cycler:français|l'anglais::#2]" << QStringList()
        << attrs({{"label", "Langue d'origine"}, {"default", "l'anglais"}});
    // Within a quoted argument the apostrophe between letters must not close the quote either. The
    // argument ends at the quote after the space.
    QTest::newRow("in-word apostrophe inside quoted argument")
        << "[A|multiselect(last=' та інтерв'ю '):x|y|z]" << QStringList()
        << attrs({{"last", " та інтерв'ю "}});
    QTest::newRow("unquoted argument with in-word apostrophe")
        << "[A|multiselect(empty=нема з'єднання):x]" << QStringList() << attrs({{"empty", "нема з'єднання"}});
    // These letters take two UTF-16 units each. The unit just before the apostrophe is half a
    // letter, so the test for a letter has to look at the whole code point.
    QTest::newRow("letters beyond the basic plane")
        << "[A (𐐨'𐐨)|dropdown:x] z" << QStringList{"F:[A (𐐨'𐐨)|dropdown:x]", "T: z"}
        << attrs({{"type", "dropdown"}});
    // The accent is a separate character after the e. A mark is not itself a letter, yet the
    // apostrophe behind it still counts as inside the word.
    QTest::newRow("combining mark before apostrophe") << QString::fromUtf8("[A (ne\xCC\x81'e)|dropdown:x]")
                                                      << QStringList() << attrs({{"type", "dropdown"}});
    // A digit is not a letter, so the apostrophe opens a quote that is never closed. It hides the
    // bracket, and the whole text stays literal.
    QTest::newRow("digit apostrophe in parentheses still quotes")
        << "[A (90's] b" << QStringList{"T:[A (90's] b"} << QVariantMap();
    // The quote opens right after the parenthesis and hides the first closing bracket, so the
    // field runs on to the second one.
    QTest::newRow("apostrophe after space in parentheses still quotes")
        << "[A ('x] y')|dropdown:p]" << QStringList{"F:[A ('x] y')|dropdown:p]"}
        << attrs({{"label", "A ('x] y')"}});
}

void TestTemplateParser::apostrophes() {
    QFETCH(QString, text);
    QFETCH(QStringList, segments);
    QFETCH(QVariantMap, expected);

    const TemplateSegments parsed = TemplateParser::parseTemplate(text);
    if (!segments.isEmpty())
        QCOMPARE(describeSegments(parsed), segments);
    // Rows that expect no field pass an empty map, which skips the lookup of the first field.
    if (!expected.isEmpty()) {
        const auto fields = TemplateParser::templateFields(parsed);
        QVERIFY2(!fields.isEmpty(), qPrintable(describeSegments(parsed).join(u'~')));
        const QString problems = fieldMismatches(*fields.first(), expected);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }
}

void TestTemplateParser::controllerStartsAtDefault() {
    const auto fields =
        TemplateParser::templateFields(TemplateParser::parseTemplate("[A|stepper(3,10)::5] [B]"));
    QCOMPARE(fields.size(), 2);
    QCOMPARE(fields[0]->controller->text(), QStringLiteral("5"));
    // The default is put in without a caret or a selection, which reads as -1.
    QCOMPARE(fields[0]->controller->selectionStart(), -1);
    QCOMPARE(fields[0]->controller->composingEnd(), -1);
    // Two fields must not share a controller, or typing into one would change the other.
    QVERIFY(fields[0]->controller.get() != fields[1]->controller.get());
}

void TestTemplateParser::optionIndexLaterDuplicateWins() {
    const auto fields = TemplateParser::templateFields(TemplateParser::parseTemplate("[A|dropdown:x|y|x]"));
    QCOMPARE(fields.first()->options, (QStringList{"x", "y", "x"}));
    // The options keep both x entries, at 0 and 2. The index has one place per text, and the later
    // entry overwrites the earlier.
    QCOMPARE(fields.first()->optionIndex().value("x"), 2);
}

// Runs the slots under QCoreApplication, so parsing and the field controllers are exercised
// without a GUI.
QTEST_GUILESS_MAIN(TestTemplateParser)
#include "tst_templateparser.moc"
