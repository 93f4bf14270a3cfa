// SPDX-License-Identifier: MIT
// The models behind the send page's field controls, each over one parsed field: what they
// write silently when they start or the page rebuilds, and what a user action writes and
// reports.
#include "templatepages/FieldInput.h"
#include "templatepages/inputs/BooleanInputModel.h"
#include "templatepages/inputs/ChoiceInputModel.h"
#include "templatepages/inputs/MultiSelectInputModel.h"
#include "templatepages/inputs/SliderInputModel.h"
#include "templatepages/inputs/TextInputModel.h"
#include "tests/templatepages/BoundField.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Joins the chosen options in the raw value of a multiselect field: blue and red are stored as
// "blue", this character, "red".
const QChar US = QChar(0x1F);

// Holds one parsed field with its model. It is built from the template text and, where given, the
// raw value the field starts with; raw() reads what the field holds now, and reports lists in
// order what the model reported. A silent write changes raw() and leaves reports as it was.
template <typename Model> using Bound = test::BoundField<Model>;

} // namespace

// No model is shared between the tests: those that need one build their own Bound, so a report in
// one can't leak into another. A slot whose name ends in _data fills the table for the slot named
// before it, which Qt Test then runs once for each row.
class TestFieldInputs : public QObject {
    Q_OBJECT

  private slots:
    // --- text, number and stepper

    void numberInputSettlesSilently_data() {
        // raw is the value the field holds before the model starts, shown the one it must hold
        // straight afterwards.
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("shown");
        QTest::newRow("above max") << u"[N|number(0,10)]"_s << u"15"_s << u"10"_s;
        // Text that is no number can't be clamped, so the field's own default, 4, takes its place.
        QTest::newRow("unreadable falls to default") << u"[N|number(0,10)::4]"_s << u"abc"_s << u"4"_s;
        // This field has neither a default nor bounds, which leaves 0 for a minus with no digits
        // after it.
        QTest::newRow("lone minus falls to 0") << u"[N|number]"_s << u"-"_s << u"0"_s;
        // With no default either, 0 would lie below the range of 3 to 10, so the result is 3.
        QTest::newRow("empty falls to min") << u"[N|number(3,10)]"_s << u""_s << u"3"_s;
        // The trailing space is part of the check: a text field must not be trimmed or turned into
        // a number.
        QTest::newRow("text is left alone") << u"[T]"_s << u"15 "_s << u"15 "_s;
    }
    void numberInputSettlesSilently() {
        QFETCH(QString, templateText);
        QFETCH(QString, raw);
        QFETCH(QString, shown);
        // Building the model is enough to settle the value, so the checks follow without any call
        // on it.
        Bound<TextInputModel> b(templateText, raw);
        QCOMPARE(b.raw(), shown);
        QVERIFY(b.reports.isEmpty());
        // A page rebuild settles it again, still without a report.
        b.model.refresh();
        // Settling must be stable: the value it wrote at the start has to come through a second
        // pass unchanged.
        QCOMPARE(b.raw(), shown);
        QVERIFY(b.reports.isEmpty());
    }

    // "Whole" is about the edit, not the number: 1.25 passes. The filter keeps an edit complete or
    // returns an empty string, so "12a" gives nothing rather than "12".
    void numberFilterKeepsOnlyWholeNumbers_data() {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("letter after digits") << u"[N|number(0,10)]"_s << u"12a"_s << u""_s;
        QTest::newRow("minus after digits") << u"[N|number]"_s << u"12-"_s << u""_s;
        // A minus is refused here because no value from 0 to 10 has one. Without a minimum, or
        // with one of -5, it is kept.
        QTest::newRow("minus with min 0") << u"[N|number(0,10)]"_s << u"-"_s << u""_s;
        QTest::newRow("minus without min") << u"[N|number]"_s << u"-"_s << u"-"_s;
        // Text that is only the beginning of a number has to pass, or -.5 could not be typed
        // character by character.
        QTest::newRow("minus with negative min") << u"[N|number(-5,5)]"_s << u"-."_s << u"-."_s;
        QTest::newRow("lone point") << u"[N|number(0,10)]"_s << u"."_s << u"."_s;
        QTest::newRow("decimal") << u"[N|number]"_s << u"1.25"_s << u"1.25"_s;
        QTest::newRow("text keeps everything") << u"[T]"_s << u"12a"_s << u"12a"_s;
    }
    void numberFilterKeepsOnlyWholeNumbers() {
        QFETCH(QString, templateText);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        Bound<TextInputModel> b(templateText);
        QCOMPARE(b.model.filterEdit(typed), kept);
    }

    // Typing writes the number as it stands, even out of range; only submit() clamps it.
    void enterClampsAndReportsTwice() {
        Bound<TextInputModel> b(u"[N|number(0,10)]"_s);
        b.model.edit(u"15"_s);
        QCOMPARE(b.raw(), u"15"_s);
        // The typed 15 is already above the maximum of 10, so a step up is closed before anything
        // has clamped the value.
        QVERIFY(!b.model.canIncrease());
        QCOMPARE(b.model.increaseTip(), u"Maximum reached"_s);
        b.model.submit();
        QCOMPARE(b.raw(), u"10"_s);
        // The first 15 comes from edit(). The single submit() adds the clamped 10 twice, so code
        // that listens must cope with the same value two times in a row.
        QCOMPARE(b.reports, QStringList({u"15"_s, u"10"_s, u"10"_s}));
    }

    void stepperStepsAndStopsAtTheBounds() {
        Bound<TextInputModel> b(u"[S|stepper(0,10,3)::9]"_s);
        QVERIFY(b.model.readOnly());
        // A step that would pass the bound stops on it: 9 + 3 = 12 becomes 10, although 10 is no
        // multiple of 3.
        b.model.step(true);
        QCOMPARE(b.raw(), u"10"_s);
        QVERIFY(!b.model.canIncrease());
        QCOMPARE(b.reports, QStringList({u"10"_s}));
        // Five steps of 3 cover 15, more than the 10 down to the minimum, so the last of them must
        // stop at 0 and not go negative.
        for (int i = 0; i < 5; ++i)
            b.model.step(false);
        QCOMPARE(b.raw(), u"0"_s);
        QVERIFY(!b.model.canDecrease());
        QCOMPARE(b.model.decreaseTip(), u"Minimum reached"_s);
    }

    void stepperWidthSample_data() {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("sample");
        // The sample has an 8 for each digit. The minimum of -5 brings the sign and one digit, the
        // precision of 2 the two decimals, which makes -8.88.
        QTest::newRow("precision 2, min -5") << u"[S|stepper(min=-5, precision=2)]"_s << u"-8.88"_s;
        QTest::newRow("0 to 800") << u"[S|stepper(200,800,50)::400]"_s << u"888"_s;
        // Without a minimum the value can go below 0, so the sample has to leave room for the
        // minus.
        QTest::newRow("no min allows a sign") << u"[S|stepper]"_s << u"-8"_s;
    }
    void stepperWidthSample() {
        QFETCH(QString, templateText);
        QFETCH(QString, sample);
        Bound<TextInputModel> b(templateText);
        QCOMPARE(b.model.stepperWidthSample(), sample);
    }

    void pasteAndClear() {
        // The first field has text beside it and takes a single line; the second is a text area.
        // Both paste the same two-line text.
        Bound<TextInputModel> line(u"Say [T]"_s);
        Bound<TextInputModel> area(u"[T|textarea]"_s);
        QGuiApplication::clipboard()->setText(u"one\ntwo"_s);
        line.model.paste();
        area.model.paste();
        // The line break is dropped and no space put in its place, while the text area keeps it.
        QCOMPARE(line.raw(), u"onetwo"_s);
        QCOMPARE(area.raw(), u"one\ntwo"_s);
        QVERIFY(line.model.hasText());
        QCOMPARE(line.reports, QStringList({u"onetwo"_s}));

        // A QSignalSpy records only what is emitted after it is built, so it has to come before
        // clear().
        QSignalSpy focus(&line.model, &FieldInputModel::focusRequested);
        line.model.clear();
        QCOMPARE(line.raw(), QString());
        QVERIFY(!line.model.hasText());
        // Clearing counts as a user action: the empty string is reported like any other value, and
        // focus is requested once.
        QCOMPARE(line.reports, QStringList({u"onetwo"_s, QString()}));
        QCOMPARE(focus.size(), 1);
        QCOMPARE(focus.at(0).at(0).toBool(), false);

        // With an empty clipboard, paste() emits the message and leaves the field alone: the
        // number of reports stays at the two from before.
        QGuiApplication::clipboard()->clear();
        QSignalSpy error(&line.model, &TextInputModel::errorMessage);
        line.model.paste();
        QCOMPARE(error.size(), 1);
        QCOMPARE(error.at(0).at(0).toString(), u"Nothing to paste"_s);
        QCOMPARE(line.reports.size(), 2);
    }

    // The mode depends on where the field stands as well as on its type: the same [T] is a text
    // line between words and a text area on a row of its own. A number stays a number even when it
    // is the whole template.
    void textModes() {
        QCOMPARE(Bound<TextInputModel>(u"x [T] y"_s).model.mode(), u"text"_s);
        Bound<TextInputModel> block(u"x\n[T]\ny"_s);
        QCOMPARE(block.model.mode(), u"textArea"_s);
        QCOMPARE(block.model.minLines(), 3);
        QCOMPARE(block.model.maxLines(), 25);
        QCOMPARE(Bound<TextInputModel>(u"[N|number]"_s).model.mode(), u"number"_s);
    }

    // The box of a number or stepper holds its widest value beside its two buttons and its
    // paddings: "400" of a 200 to 800 stepper was cut to its last two digits.
    void numberBoxHoldsItsWidestValue_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("stepper 200 to 800") << u"[W|stepper(200,800,50)::400]"_s;
        QTest::newRow("number") << u"[N|number::12345]"_s;
    }
    void numberBoxHoldsItsWidestValue() {
        QFETCH(QString, text);
        Bound<TextInputModel> b(text);
        // The inline width is capped by the window, so the window is made wide enough here for the
        // cap not to decide the result.
        b.model.setWindowWidth(640);
        // What the box needs besides its text: the two buttons and 12 more for the paddings.
        const qreal chrome = 2 * FieldInputModel::kButtonSize + 8 + 4;
        // Both sides use the model's own measure(), so the check doesn't depend on the font of the
        // machine.
        QVERIFY(b.model.inlineWidth() > b.model.measure(b.model.text()) + chrome);
        // A stepper must have room for more than its present value: 888 stands for the widest
        // number of three digits, whichever of 200 to 800 is shown.
        if (b.model.mode() == u"stepper"_s)
            QVERIFY(b.model.inlineWidth() > b.model.measure(u"888"_s) + chrome);
    }

    void inlineWidthFollowsTheTextWithinTheWindow() {
        Bound<TextInputModel> b(u"Say [A long hint here] now"_s);
        b.model.setWindowWidth(300);
        // The width with no text typed, which comes from the hint; it is the lower limit for the
        // edits below.
        const qreal empty = b.model.inlineWidth();
        QVERIFY(empty >= 52 + 28);
        b.model.edit(u"x"_s);
        // Never narrower than the hint needs.
        QCOMPARE(b.model.inlineWidth(), empty);
        // 200 wide letters need far more than 300, so the width must end exactly at the window's.
        b.model.edit(QString(200, u'w'));
        QCOMPARE(b.model.inlineWidth(), 300.0);
    }

    // --- choices

    void choiceResolvesSilently() {
        // D is not among the options, so the first one, A, replaces it, and in the stored value
        // too, not just in what is shown.
        Bound<ChoiceInputModel> b(u"[C|dropdown:A|B|C]"_s, u"D"_s);
        QCOMPARE(b.model.value(), u"A"_s);
        QCOMPARE(b.raw(), u"A"_s);
        QVERIFY(b.reports.isEmpty());
    }

    void choosingTheCurrentOption_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("reports");
        // Select and radio ignore a choice that changes nothing, while a dropdown reports it
        // though the value stays the same.
        QTest::newRow("select does nothing") << u"select"_s << 0;
        QTest::newRow("radio does nothing") << u"radio"_s << 0;
        QTest::newRow("dropdown reports again") << u"dropdown"_s << 1;
    }
    void choosingTheCurrentOption() {
        QFETCH(QString, type);
        QFETCH(int, reports);
        // No raw value is given, so the field starts on its first option and choosing A picks what
        // is already current.
        Bound<ChoiceInputModel> b(u"[C|%1:A|B]"_s.arg(type));
        b.model.chooseOption(u"A"_s);
        QCOMPARE(b.reports.size(), reports);
        b.model.chooseOption(u"B"_s);
        QCOMPARE(b.raw(), u"B"_s);
        QCOMPARE(b.reports.last(), u"B"_s);
    }

    void cyclerButtons() {
        Bound<ChoiceInputModel> b(u"[C|cycler:one|two|three]"_s, u"three"_s);
        // The cycler doesn't wrap around: on the last option there is no next one, and -1 leads
        // from three to two.
        QVERIFY(!b.model.canNext());
        QVERIFY(b.model.canPrevious());
        b.model.cycleChoice(-1);
        QCOMPARE(b.raw(), u"two"_s);
        QCOMPARE(b.reports, QStringList({u"two"_s}));
        Bound<ChoiceInputModel> single(u"[C|cycler:only]"_s);
        QVERIFY(!single.model.canNext());
        QVERIFY(!single.model.canPrevious());
        // With one option both directions are closed, and a call made all the same must not
        // report.
        single.model.cycleChoice(1);
        QVERIFY(single.reports.isEmpty());
    }

    void multiSelectOrder() {
        // Options can be named by their number, counted from 1. The order given is kept at the
        // start, so #3,#1 reads as blue, red, and the raw value is rewritten with the names.
        Bound<MultiSelectInputModel> b(u"[M|multiselect:red|green|blue]"_s, u"#3,#1"_s);
        QCOMPARE(b.model.selected(), QStringList({u"blue"_s, u"red"_s}));
        QCOMPARE(b.raw(), u"blue"_s + US + u"red"_s);
        QVERIFY(b.reports.isEmpty());
        b.model.toggleOption(u"green"_s);
        // A toggle puts the whole selection in the order of the template: blue, red plus green
        // becomes red, green, blue, reported once as one joined value.
        QCOMPARE(b.raw(), u"red"_s + US + u"green"_s + US + u"blue"_s);
        QCOMPARE(b.reports, QStringList({b.raw()}));
        // The numbers work the same way in the default written after the two colons.
        Bound<MultiSelectInputModel> byNumber(u"[E|multiselect:key metrics|recommendations|risks::#1,#2]"_s);
        QCOMPARE(byNumber.model.selected(), QStringList({u"key metrics"_s, u"recommendations"_s}));
        b.model.toggleOption(u"red"_s);
        b.model.toggleOption(u"green"_s);
        b.model.toggleOption(u"blue"_s);
        // With the last option off, the raw value is empty, with no separator left behind.
        QCOMPARE(b.raw(), QString());
    }

    // Greedy rows of the widths 40, 60 and 50 (4 px apart); right to left, each row's
    // options run from the right and a trailing group is packed against the left.
    void optionsFlowInRows_data() {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<double>("available");
        QTest::addColumn<double>("itemHeight");
        QTest::addColumn<double>("rowSpacing");
        QTest::addColumn<bool>("rightToLeft");
        // places holds x and y of each option in turn: {3, 0, 47, 0, 30, 32} puts the first at
        // 3,0, the second at 47,0 and the third at 30,32.
        QTest::addColumn<QList<int>>("places");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        // Centred: 40 + 4 + 60 fit in 110, 50 wraps to a centred second row.
        QTest::newRow("centred") << u"Pick [C|select:a|b|c] now"_s << 110.0 << 32.0 << 0.0 << false
                                 << QList<int>({3, 0, 47, 0, 30, 32}) << QList<int>({40, 60, 50}) << 110.0
                                 << 64.0;
        // The first row is 104 wide and leaves 3 on either side of the 110. Mirrored, the first
        // option starts at 110 - 3 - 40 = 67 and the second at 3; the third, alone and centred,
        // stays at 30.
        QTest::newRow("centred, right to left")
            << u"Pick [C|select:a|b|c] now"_s << 110.0 << 32.0 << 0.0 << true
            << QList<int>({67, 0, 3, 0, 30, 32}) << QList<int>({40, 60, 50}) << 110.0 << 64.0;
        // Trailing: the group is as wide as its widest row, rows packed against its end.
        QTest::newRow("trailing") << u"Pick [>C|select:a|b|c]"_s << 110.0 << 32.0 << 4.0 << false
                                  << QList<int>({0, 0, 44, 0, 54, 36}) << QList<int>({40, 60, 50}) << 104.0
                                  << 68.0;
        // The group is 104 wide, so the first option starts at 104 - 40 = 64, and the lone third
        // moves from 54 to 0. The second row begins at 32 + 4 = 36.
        QTest::newRow("trailing, right to left")
            << u"Pick [>C|select:a|b|c]"_s << 110.0 << 32.0 << 4.0 << true << QList<int>({64, 0, 0, 0, 0, 36})
            << QList<int>({40, 60, 50}) << 104.0 << 68.0;
        // Block: one per row at full width, in either direction.
        QTest::newRow("block") << u"x\n[C|radio:a|b|c]\ny"_s << 300.0 << 40.0 << 4.0 << false
                               << QList<int>({0, 0, 0, 44, 0, 88}) << QList<int>({300, 300, 300}) << 300.0
                               << 128.0;
        // The widths 40, 60 and 50 don't count here: each option gets the full 300, so direction
        // changes nothing. The height is 3 * 40 plus two gaps of 4, 128.
        QTest::newRow("block, right to left")
            << u"x\n[C|radio:a|b|c]\ny"_s << 300.0 << 40.0 << 4.0 << true << QList<int>({0, 0, 0, 44, 0, 88})
            << QList<int>({300, 300, 300}) << 300.0 << 128.0;
    }
    void optionsFlowInRows() {
        QFETCH(QString, templateText);
        QFETCH(double, available);
        QFETCH(double, itemHeight);
        QFETCH(double, rowSpacing);
        QFETCH(bool, rightToLeft);
        QFETCH(QList<int>, places);
        QFETCH(QList<int>, widths);
        QFETCH(double, width);
        QFETCH(double, height);
        Bound<ChoiceInputModel> b(templateText);
        // The 4 after the item height is the gap between options in a row; the gap between rows is
        // passed separately.
        const QVariantMap plan = b.model.arrangeOptions(QVariantList{40, 60, 50}, available, itemHeight, 4,
                                                        rowSpacing, rightToLeft);
        QList<int> xy;
        QList<int> w;
        for (const QVariant& item : plan.value(u"items"_s).toList()) {
            const QVariantMap place = item.toMap();
            // Positions are real numbers, rounded here so they can be compared with the whole
            // numbers of the table.
            xy << qRound(place.value(u"x"_s).toReal()) << qRound(place.value(u"y"_s).toReal());
            w << qRound(place.value(u"width"_s).toReal());
        }
        QCOMPARE(xy, places);
        QCOMPARE(w, widths);
        QCOMPARE(plan.value(u"width"_s).toReal(), width);
        QCOMPARE(plan.value(u"height"_s).toReal(), height);
    }

    // --- the field's place

    // Every field kind has its control's file, which the module ships.
    void controlForEachFieldKind_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("block");
        QTest::addColumn<QString>("file");
        const QList<std::pair<const char*, const char*>> rows{
            {"text", "TextFieldInput.qml"},         {"number", "TextFieldInput.qml"},
            {"stepper", "TextFieldInput.qml"},      {"dropdown", "DropdownFieldInput.qml"},
            {"select", "SelectFieldInput.qml"},     {"radio", "RadioFieldInput.qml"},
            {"cycler", "CyclerFieldInput.qml"},     {"multiselect", "MultiSelectFieldInput.qml"},
            {"slider", "SliderFieldInput.qml"},     {"checkbox", "BooleanFieldInput.qml"},
            {"switchbox", "BooleanFieldInput.qml"}, {"toggle", "BooleanFieldInput.qml"},
            {"date", "DateTimeFieldInput.qml"},     {"time", "DateTimeFieldInput.qml"},
            {"datetime", "DateTimeFieldInput.qml"}, {"color", "ColorFieldInput.qml"},
            {"unknown", "TextFieldInput.qml"},
        };
        // The type also serves as the name of the row, so a failure says which kind broke.
        for (const auto& [type, file] : rows)
            QTest::newRow(type) << QString::fromLatin1(type) << false << QString::fromLatin1(file);
        // On a row of its own a text field is a text area; a number keeps its box.
        QTest::newRow("text, block") << u"text"_s << true << u"TextAreaFieldInput.qml"_s;
        // A type the page doesn't know is handled as text in both places, so it turns into a text
        // area here as well.
        QTest::newRow("unknown, block") << u"unknown"_s << true << u"TextAreaFieldInput.qml"_s;
        QTest::newRow("number, block") << u"number"_s << true << u"TextFieldInput.qml"_s;
        QTest::newRow("stepper, block") << u"stepper"_s << true << u"TextFieldInput.qml"_s;
        QTest::newRow("dropdown, block") << u"dropdown"_s << true << u"DropdownFieldInput.qml"_s;
    }
    void controlForEachFieldKind() {
        QFETCH(QString, type);
        QFETCH(bool, block);
        QFETCH(QString, file);
        const QUrl url = FieldInput::controlUrl(type, block);
        QCOMPARE(url.fileName(), file);
        // A colon before the path of the URL gives the resource name that QFile can look up, so a
        // control missing from the module fails here and not when a page loads it.
        QVERIFY2(QFile::exists(u":"_s + url.path()), qPrintable(url.toString()));
    }

    // --- slider

    void sliderSnaps_data() {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("stepSize");
        // 42 / 5 = 8.4 rounds to 8 steps, which is 40.
        QTest::newRow("42 on a step of 5") << u"[S|slider(0,100,5)]"_s << u"42"_s << u"40"_s << 5.0;
        QTest::newRow("42 on a step of 10") << u"[S|slider(0,100,10)]"_s << u"42"_s << u"40"_s << 10.0;
        QTest::newRow("halves away from zero") << u"[S|slider(0,100,10)]"_s << u"45"_s << u"50"_s << 10.0;
        // No step is given, and the range of 10000 is too fine for fixed divisions: the step size
        // becomes 0, yet the value is still rounded to a whole number.
        QTest::newRow("continuous beyond 1000 divisions")
            << u"[S|slider(0,10000)]"_s << u"12.6"_s << u"13"_s << 0.0;
        // The step is cut to the width of the range, 3, which leaves only 0 and 3 to land on; 2 is
        // nearer to 3.
        QTest::newRow("step wider than the range") << u"[S|slider(0,3,5)]"_s << u"2"_s << u"3"_s << 3.0;
        QTest::newRow("unreadable uses the default") << u"[S|slider(0,10)::7]"_s << u"x"_s << u"7"_s << 1.0;
        QTest::newRow("unreadable without default") << u"[S|slider(2,10)]"_s << u"x"_s << u"2"_s << 1.0;
        // A range from 5 to 5 has no length to slide along, so it becomes 5 to 6, and 9 is clamped
        // to 6.
        QTest::newRow("equal bounds widen by one") << u"[S|slider(5,5)]"_s << u"9"_s << u"6"_s << 1.0;
    }
    void sliderSnaps() {
        QFETCH(QString, templateText);
        QFETCH(QString, raw);
        QFETCH(QString, shown);
        QFETCH(double, stepSize);
        Bound<SliderInputModel> b(templateText, raw);
        QCOMPARE(b.raw(), shown);
        QCOMPARE(b.model.stepSize(), stepSize);
        QVERIFY(b.reports.isEmpty());
    }

    void sliderMoveReportsEverySnappedValue() {
        Bound<SliderInputModel> b(u"[S|slider(0,100,5)]"_s);
        // Each move is snapped before it is reported: 12 / 5 = 2.4 gives 10, 13 / 5 = 2.6 gives
        // 15, and 99 / 5 = 19.8 gives 100.
        b.model.move(12);
        b.model.move(13);
        b.model.move(99);
        QCOMPARE(b.reports, QStringList({u"10"_s, u"15"_s, u"100"_s}));
        QCOMPARE(b.model.sliderWidthSample(), u"888"_s);
    }

    // --- check box, switch and toggle

    void booleanReadsSilently_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("shown");
        QTest::newRow("yes") << u"yes"_s << u"true"_s;
        // Spaces around the word and its case don't matter.
        QTest::newRow(" ON ") << u" ON "_s << u"true"_s;
        QTest::newRow("1") << u"1"_s << u"true"_s;
        // A word that isn't recognised counts as off, and the raw value is rewritten to "false"
        // rather than kept.
        QTest::newRow("maybe") << u"maybe"_s << u"false"_s;
        QTest::newRow("empty") << u""_s << u"false"_s;
    }
    void booleanReadsSilently() {
        QFETCH(QString, raw);
        QFETCH(QString, shown);
        Bound<BooleanInputModel> b(u"[Ask politely|checkbox]"_s, raw);
        QCOMPARE(b.raw(), shown);
        QCOMPARE(b.model.isOn(), shown == u"true"_s);
        QVERIFY(b.reports.isEmpty());
    }

    void booleanToggleReports() {
        // The default after the colons turns the switch on, so the first toggle has to give false.
        Bound<BooleanInputModel> b(u"[Include glossary.|switch::true]"_s);
        QCOMPARE(b.model.variant(), u"switch"_s);
        b.model.toggle();
        QCOMPARE(b.raw(), u"false"_s);
        b.model.toggle();
        QCOMPARE(b.reports, QStringList({u"false"_s, u"true"_s}));
    }

    void toggleLabels() {
        // With an empty name the label falls back to the value text "true", and a name of just a
        // question mark reads "Optional".
        QCOMPARE(Bound<BooleanInputModel>(u"[|toggle]"_s).model.label(), u"true"_s);
        QCOMPARE(Bound<BooleanInputModel>(u"[?|toggle]"_s).model.label(), u"Optional"_s);
    }

    void booleanInlineWidthStaysInTheWindow() {
        // The name serves as the label, so 80 wide letters ask for much more than the 200 of the
        // window, and the cap must hold exactly.
        Bound<BooleanInputModel> b(u"[%1|switch]"_s.arg(QString(80, u'w')));
        b.model.setWindowWidth(200);
        QCOMPARE(b.model.inlineWidth(), 200.0);
    }
};

} // namespace lw

// The clipboard and the text measuring need a GUI application, which this macro creates before the
// tests run. The class lives in lw, hence the qualified name.
QTEST_MAIN(lw::TestFieldInputs)
#include "tst_fieldinputs.moc"
