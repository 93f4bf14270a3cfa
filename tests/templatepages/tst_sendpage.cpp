// SPDX-License-Identifier: MIT
#include "data/state/PromptActions.h"
#include "templatepages/DoubleTapTracker.h"
#include "templatepages/PromptMoveMachine.h"
#include "templatepages/SendPageController.h"
#include "templatepages/SendPageShortcuts.h"
#include "templatepages/TemplateLayoutPlan.h"
#include "templatepages/inputs/ChoiceInputModel.h"
#include "templatepages/inputs/ColorInputModel.h"
#include "templatepages/inputs/DateTimeInputModel.h"
#include "templatepages/inputs/MultiSelectInputModel.h"
#include "templates/PromptInputs.h"
#include "templates/RememberedInputs.h"
#include "templates/TemplateParser.h"
#include "tests/templatepages/SendPageFixture.h"

#include <QMetaEnum>
#include <QSignalSpy>
#include <QTest>
#include <map>

using namespace Qt::Literals::StringLiterals;
using namespace lw;
using lw::test::awaitTask;
using lw::test::SendPageFixture;

namespace {

// The plan in a short form: rows by "|", items by " ": words quoted, fields as #n, breaks
// as /n (blank lines below); rows as P(...), B#n (block), T(...)#n (trailing), _ (blank).
QString describe(const TemplateLayoutPlan& plan) {
    QStringList rows;
    for (const TemplateLayoutPlan::Row& row : plan.rows) {
        QStringList items;
        for (const TemplateLayoutPlan::Item& item : row.items) {
            switch (item.kind) {
            case TemplateLayoutPlan::ItemKind::Text:
                items.append(u"'"_s + item.text + u"'"_s);
                break;
            case TemplateLayoutPlan::ItemKind::Field:
                items.append(u"#"_s + QString::number(item.field));
                break;
            case TemplateLayoutPlan::ItemKind::LineBreak:
                // Counts blank lines, not line feeds: "\n" gives /0 and "\n\n" gives /1.
                items.append(u"/"_s + QString::number(item.blankLines));
                break;
            }
        }
        switch (row.kind) {
        case TemplateLayoutPlan::RowKind::Paragraph:
            rows.append(u"P("_s + items.join(u' ') + u")"_s);
            break;
        case TemplateLayoutPlan::RowKind::BlankLine:
            rows.append(u"_"_s);
            break;
        case TemplateLayoutPlan::RowKind::BlockField:
            rows.append(u"B#"_s + QString::number(row.field));
            break;
        case TemplateLayoutPlan::RowKind::TrailingField:
            // The control that ends the row is held by the row itself and not among its items, so
            // it is written after the bracket.
            rows.append(u"T("_s + items.join(u' ') + u")#"_s + QString::number(row.field));
            break;
        }
    }
    // The prefix keeps apart two plans with equal rows that differ in whether they form one
    // paragraph.
    return (plan.singleParagraph ? u"1:"_s : u"rows:"_s) + rows.join(u" | "_s);
}

// A row of the plan read back as the text it shows: a line break as its line feeds, a
// field as `fieldMarkup`. `size` is the row's length as the plan counts it (a field is one).
struct RowRead {
    // Line breaks and field markup are included here, so this text can be longer than `size` says.
    QString text;
    qsizetype size = 0;
    QList<int> fields;
};
// Reads the items only. The field of a block or trailing row sits in `row.field` and has to be
// checked by the caller.
RowRead readRow(const TemplateLayoutPlan::Row& row, const QString& fieldMarkup = {}) {
    RowRead read;
    for (const TemplateLayoutPlan::Item& item : row.items) {
        switch (item.kind) {
        case TemplateLayoutPlan::ItemKind::Text:
            read.text += item.text;
            read.size += item.text.size();
            break;
        case TemplateLayoutPlan::ItemKind::LineBreak:
            // One line feed for the break itself and one more for each blank line, so a break with
            // blankLines 1 reads "\n\n". It adds nothing to `size`.
            read.text += QString(1 + item.blankLines, u'\n');
            break;
        case TemplateLayoutPlan::ItemKind::Field:
            read.fields.append(item.field);
            read.text += fieldMarkup;
            read.size += 1;
            break;
        }
    }
    return read;
}

} // namespace

// Covers the send page from its plain parts up to the whole controller. The layout plan, the
// double tap tracker, the shortcut table and the move machine are tested directly with values. The
// other tests store prompts through SendPageFixture, open a SendPageController with pageFor(), act
// on it as the view would, and look at the fixture's recorded launches, clipboard and input
// writes. Saving, moving and sending finish in the event loop, so their results are polled for.
class TestSendPage : public QObject {
    Q_OBJECT

  private:
    // Replaced for each test and each data row, so recorded calls and stored inputs never carry
    // over.
    std::unique_ptr<SendPageFixture> fx;

    // `ids` is the order in which the page moves between prompts. A prompt that can't be started
    // only gives a warning and the page is returned all the same, so the test's own checks are
    // what fails.
    std::unique_ptr<SendPageController> pageFor(const QString& id, const QStringList& ids) {
        auto page = std::make_unique<SendPageController>(*fx->services);
        if (!page->start(id, ids))
            qWarning("prompt %s missing", qPrintable(id));
        return page;
    }

    // Runs a move to its end: the page takes no picture here, the slide runs its 700 ms.
    static void finishMove(SendPageController& page) {
        // Stands in for the view, which would report its picture of the old page; the machine
        // leaves its snapshot state on this event and goes on to switch and slide.
        page.snapshotTaken();
        QTRY_VERIFY_WITH_TIMEOUT(!page.moving(), 3000);
    }

  private Q_SLOTS:
    void init() { fx = std::make_unique<SendPageFixture>(); }
    void cleanup() { fx.reset(); }

    // A ">" in front of a field's name makes it trailing. Without an effective trailing field the
    // plan is one paragraph with its line feeds inside; with one, the text is split into rows at
    // its line feeds.
    void layoutPlan_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plan");
        QTest::newRow("plain text") << u"Fix the text."_s << u"1:P('Fix the text.')"_s;
        QTest::newRow("inline field") << u"Fix [Text] now"_s << u"1:P('Fix ' #0 ' now')"_s;
        // The double line feed before the c is a single break with one blank line, hence /1 and
        // not two breaks.
        QTest::newRow("line feeds stay in the paragraph") << u"a\nb\n\nc"_s << u"1:P('a' /0 'b' /1 'c')"_s;
        QTest::newRow("block field stays inline without trailing fields")
            << u"Text:\n[Body|textarea(3,8)]"_s << u"1:P('Text:' /0 #0)"_s;
        // The only trailing field here is a block field as well, and then it is laid out inline
        // like an unmarked one.
        QTest::newRow("only trailing field also block: one paragraph")
            << u"Go [>Body|textarea(3,8)]"_s << u"1:P('Go ' #0)"_s;
        QTest::newRow("text and trailing drop-down share a row")
            << u"Tone: [>Tone|dropdown:calm|bold]"_s << u"rows:T('Tone: ')#0"_s;
        QTest::newRow("trailing field at the start of a line stands alone")
            << u"Intro\n[>Tone|dropdown:calm|bold]"_s << u"rows:P('Intro') | T()#0"_s;
        // The first line feed ends the row of "one" and only the second makes a blank row, so two
        // feeds give one "_".
        QTest::newRow("two line feeds give one blank row")
            << u"one\n\ntwo [>T|dropdown:a|b]"_s << u"rows:P('one') | _ | T('two ')#0"_s;
        // The textarea becomes a block row of its own as soon as another field trails. The block
        // already ends its line, so the feed behind it is swallowed.
        QTest::newRow("line feed after a block field adds no blank row")
            << u"[Body|textarea(3,8)]\nnext [>T|dropdown:a|b]"_s << u"rows:B#0 | T('next ')#1"_s;
    }
    // Parses the text, builds the plan and compares its short form, so the parser's field numbers
    // are part of what is checked.
    void layoutPlan() {
        QFETCH(QString, text);
        QFETCH(QString, plan);
        QCOMPARE(describe(TemplateLayoutPlan::build(TemplateParser::parseTemplate(text))), plan);
    }

    // A megabyte without fields is laid out in many rows of a few kilobytes, none a megabyte
    // long, and reads exactly as written: one long line is cut after spaces; a body of
    // paragraphs where its lines end, the lines' blank lines as blank rows.
    void longBodyInRows_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("oneLine");
        // Mixes right-to-left letters, accents and an emoji that takes two UTF-16 units, so that
        // cuts near such characters are exercised.
        const QString sentence =
            u"Quick brown foxes jump over lazy dogs, café naïve \u0645\u0631\u062D\u0628\u0627 \U0001F600. "_s;
        // Lengths are in UTF-16 units; the loop stops at the first whole sentence past 1,048,576
        // of them.
        QString line;
        while (line.size() < (1 << 20))
            line += sentence;
        QTest::newRow("one line of 1 MB") << line << true;
        QString paragraphs;
        while (paragraphs.size() < (1 << 20))
            paragraphs += sentence.repeated(8).trimmed() + u"\n\n"_s;
        // Removes the last separator, so the text ends with a paragraph and not with blank lines.
        paragraphs.chop(2);
        QTest::newRow("1 MB in paragraphs") << paragraphs << false;
        // The unit is an e, a combining accent and a surrogate pair, four UTF-16 units in all.
        // Repeated 262,144 times it makes 1,048,576 units with no space to cut at, so the cut has
        // to respect letters instead.
        QTest::newRow("1 MB without a space") << u"e\u0301\U0001F600"_s.repeated(1 << 18) << true;
    }
    void longBodyInRows() {
        QFETCH(QString, text);
        QFETCH(bool, oneLine);
        const TemplateLayoutPlan plan = TemplateLayoutPlan::build(TemplateParser::parseTemplate(text));
        // Being cut into rows does not change the meaning of the text: it still counts as one
        // paragraph.
        QVERIFY(plan.singleParagraph);
        // At 4096 units a row, the one-line texts need at least 256 rows, so 200 leaves some room
        // and still rules out oversized rows.
        QVERIFY2(plan.rows.size() > 200, qPrintable(QString::number(plan.rows.size())));
        // Rebuilds the text from the rows. With "A\n\nB", the row of A adds "A", the blank row
        // adds one feed, and the row of B adds another feed before its "B".
        QString read;
        for (qsizetype r = 0; r < plan.rows.size(); ++r) {
            const TemplateLayoutPlan::Row& row = plan.rows.at(r);
            if (row.kind == TemplateLayoutPlan::RowKind::BlankLine) {
                read += u'\n';
                continue;
            }
            // No field occurs in these texts, so anything other than blank and paragraph rows is
            // an error.
            QCOMPARE(row.kind, TemplateLayoutPlan::RowKind::Paragraph);
            // A row ends its line: the next starts on a line of its own.
            if (!oneLine && r > 0)
                read += u'\n';
            const RowRead piece = readRow(row);
            QVERIFY(piece.fields.isEmpty());
            read += piece.text;
            // An empty row is refused as well as one that is too long, since it would show as a
            // line the text does not have.
            QVERIFY2(piece.size > 0 && piece.size <= 4096, qPrintable(QString::number(piece.size)));
            // Cut where a word or a letter ends, never inside one.
            if (!read.isEmpty() && read.size() < text.size()) {
                // A row that ended in a high surrogate would have split an emoji into two broken
                // halves.
                QVERIFY(!read.back().isHighSurrogate());
                // `read.size()` is the position of the next unread character. If that is a
                // combining accent, the cut has torn it from its letter.
                QVERIFY(text.at(read.size()).category() != QChar::Mark_NonSpacing);
            }
        }
        // The sizes come first, so a lost or doubled character is reported as two numbers before
        // the texts themselves are compared.
        QCOMPARE(read.size(), text.size());
        QVERIFY(read == text);
    }

    // The same with a trailing control at the end of the long line and a line after it:
    // the line comes in rows of a few kilobytes, the last of them ends with the control.
    void longLineBeforeATrailingField() {
        QString line;
        while (line.size() < (1 << 20))
            line += u"Quick brown foxes jump over lazy dogs [Tone|dropdown:calm|bold] again. "_s;
        const QString text = line + u"[>End|dropdown:a|b]\nnext"_s;
        const TemplateLayoutPlan plan = TemplateLayoutPlan::build(TemplateParser::parseTemplate(text));
        QVERIFY(!plan.singleParagraph);
        // The floor is lower than for plain text because a field counts as one. A repetition has
        // 71 units but counts 38 + 1 + 8 = 47; 14,769 of them count 694,143, which is at least 170
        // rows of 4096.
        QVERIFY2(plan.rows.size() > 100, qPrintable(QString::number(plan.rows.size())));
        // Runs on across the rows: fields are numbered through the whole text, so a cut must
        // neither skip nor repeat a number.
        qsizetype inlineFields = 0;
        QString read;
        // Leaves out the final row, which holds the line after the control and is checked below
        // the loop.
        for (qsizetype r = 0; r + 1 < plan.rows.size(); ++r) {
            const TemplateLayoutPlan::Row& row = plan.rows.at(r);
            // The row before the final one is the end of the long line, and only that one may
            // carry the trailing control.
            const bool last = r + 2 == plan.rows.size();
            QCOMPARE(row.kind, last ? TemplateLayoutPlan::RowKind::TrailingField
                                    : TemplateLayoutPlan::RowKind::Paragraph);
            const RowRead piece = readRow(row, u"[Tone|dropdown:calm|bold]"_s);
            for (const int field : piece.fields)
                QCOMPARE(field, int(inlineFields++));
            read += piece.text;
            QVERIFY2(piece.size > 0 && piece.size <= 4096, qPrintable(QString::number(piece.size)));
            // The trailing field comes after the inline ones, so its number equals how many of
            // them were counted.
            if (last)
                QCOMPARE(row.field, int(inlineFields));
        }
        // The markup of the trailing field is not part of `line`, and the space in front of it has
        // to survive at the end of the last piece.
        QVERIFY(read == line);
        const TemplateLayoutPlan::Row& after = plan.rows.last();
        QCOMPARE(after.kind, TemplateLayoutPlan::RowKind::Paragraph);
        // The line feed after the control ended its row, so no break item may lead the next one.
        QCOMPARE(after.items.size(), 1);
        QCOMPARE(after.items.first().text, u"next"_s);
    }

    // One row passes and the others each break a single condition: distance, pause, movement
    // during a press, or the second press's button.
    void doubleClickToEdit_data() {
        QTest::addColumn<qint64>("gapMs");
        QTest::addColumn<double>("distance");
        QTest::addColumn<double>("dragWhileDown");
        QTest::addColumn<bool>("secondPrimaryOnly");
        QTest::addColumn<bool>("edits");
        QTest::newRow("quick and close") << qint64(200) << 40.0 << 0.0 << true << true;
        QTest::newRow("150 px apart") << qint64(200) << 150.0 << 0.0 << true << false;
        QTest::newRow("400 ms pause") << qint64(400) << 10.0 << 0.0 << true << false;
        QTest::newRow("moved 20 px while down") << qint64(100) << 10.0 << 20.0 << true << false;
        QTest::newRow("second press with another button") << qint64(100) << 10.0 << 0.0 << false << false;
    }
    void doubleClickToEdit() {
        QFETCH(qint64, gapMs);
        QFETCH(double, distance);
        QFETCH(double, dragWhileDown);
        QFETCH(bool, secondPrimaryOnly);
        QFETCH(bool, edits);
        DoubleTapTracker taps;
        // The first press goes down at 1000 ms and up at 1050 ms. The pause is counted from that
        // release, so a gap of 200 puts the second press at 1250 ms and its release at 1300 ms.
        taps.pointerDown(1, true, false, 1000, {10, 10});
        taps.pointerMove(1, {10 + dragWhileDown, 10});
        // A single tap never starts editing; the answer comes with the release of the second one.
        QVERIFY(!taps.pointerUp(1, 1050));
        taps.pointerDown(1, secondPrimaryOnly, false, 1050 + gapMs, {10 + distance, 10});
        QCOMPARE(taps.pointerUp(1, 1100 + gapMs), edits);
    }

    void navigationOrder() {
        fx->addPrompt(u"p1"_s, u"One"_s, 0);
        fx->addPrompt(u"p2"_s, u"Two"_s, 1);
        // The last argument puts this prompt in the trash.
        fx->addPrompt(u"gone"_s, u"Gone"_s, 2, true);
        fx->addPrompt(u"p3"_s, u"Three"_s, 3);
        // The shown prompt missing from the list is appended; trashed ids drop out.
        auto page = pageFor(u"p3"_s, {u"p1"_s, u"gone"_s, u"p2"_s});
        // The given list is p1, gone, p2. The trashed id is left out and the shown p3 goes to the
        // end, so p2 is the previous prompt and there is no next one.
        QCOMPARE(page->navigablePromptIds(), (QStringList{u"p1"_s, u"p2"_s, u"p3"_s}));
        QCOMPARE(page->adjacentPromptId(-1), std::optional<QString>(u"p2"_s));
        QVERIFY(!page->nextAvailable());
        // A trashed prompt shown has no neighbours.
        auto trashed = pageFor(u"gone"_s, {u"p1"_s, u"gone"_s, u"p2"_s});
        QVERIFY(!trashed->previousAvailable() && !trashed->nextAvailable());
    }

    void restoresOnlyMatchingInputs_data() {
        QTest::addColumn<QString>("storedFor");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("shown");
        const QString text = u"Write [Topic] in [Tone|dropdown:calm|bold]"_s;
        // Saved values are put back only if the template text they were saved for is the same and
        // there is one for each field. Otherwise the fields start fresh: Topic empty, Tone on its
        // first option.
        QTest::newRow("same text and length")
            << text << QStringList{u"rain"_s, u"bold"_s} << QStringList{u"rain"_s, u"bold"_s};
        QTest::newRow("other length") << text << QStringList{u"rain"_s} << QStringList{QString(), u"calm"_s};
        QTest::newRow("other text") << (text + u"!"_s) << QStringList{u"rain"_s, u"bold"_s}
                                    << QStringList{QString(), u"calm"_s};
    }
    void restoresOnlyMatchingInputs() {
        QFETCH(QString, storedFor);
        QFETCH(QStringList, values);
        QFETCH(QStringList, shown);
        fx->addPrompt(u"p1"_s, u"Write [Topic] in [Tone|dropdown:calm|bold]"_s, 0);
        // Stored before the page is opened, because the page fills its fields when it starts.
        awaitTask(PromptInputs::storePromptInputs(fx->inputs, u"p1"_s, storedFor, values));
        auto page = pageFor(u"p1"_s, {u"p1"_s});
        QCOMPARE((QStringList{page->fieldText(0), page->fieldText(1)}), shown);
    }

    void untouchedInputsWriteNothing() {
        const QString text = u"Write [Topic]"_s;
        fx->addPrompt(u"p1"_s, text, 0);
        awaitTask(PromptInputs::storePromptInputs(fx->inputs, u"p1"_s, text, {u"rain"_s}));
        // The storing above was itself a write, so the log is emptied before the part that must
        // stay silent.
        fx->inputs.log.clear();
        {
            // The inner scope destroys the page after finish(), so restoring, finishing and
            // destroying are all shown to write nothing.
            auto page = pageFor(u"p1"_s, {u"p1"_s});
            QCOMPARE(page->fieldText(0), u"rain"_s);
            page->finish();
        }
        // Leaves time for a write that was queued instead of made at once.
        QTest::qWait(50);
        QCOMPARE(fx->inputs.log, QStringList());
        // A change is written once, 800 ms after the last keystroke.
        auto page = pageFor(u"p1"_s, {u"p1"_s});
        // Both changes fall within the waiting time, so they lead to one entry in the log, and the
        // loaded value is the later one.
        page->setFieldText(0, u"sun"_s);
        page->setFieldText(0, u"sunny"_s);
        QVERIFY(page->rememberedInputs().isSavePending());
        QTRY_COMPARE_WITH_TIMEOUT(fx->inputs.log, QStringList{u"write prompt_inputs_p1"_s}, 3000);
        QCOMPARE(PromptInputs::loadPromptInputs(fx->inputs, u"p1"_s, text).value(), QStringList{u"sunny"_s});
    }

    // A picker keeps the docked window from hiding from the moment it opens until it closes,
    // through every stage of a date and time pick, whichever way it ends.
    void pickersHoldTheWindow() {
        fx->addPrompt(u"p1"_s, u"[When|datetime::2024-03-01 09:15] [Accent|color::#F00]"_s, 1);
        auto page = pageFor(u"p1"_s, {u"p1"_s});
        DateTimeInputModel when;
        when.setPage(page.get());
        when.setFieldIndex(0);
        ColorInputModel accent;
        accent.setPage(page.get());
        accent.setFieldIndex(1);
        // Counts the holds in force. Exactly 1 during a pick and 0 after it shows that holds are
        // neither stacked nor left behind.
        QCOMPARE(fx->windowHolds, 0);
        when.pick();
        QCOMPARE(fx->windowHolds, 1);
        // Picking a date only leads on to the time, so the hold must neither be released nor taken
        // twice in between.
        when.chooseDate(QDate(2024, 3, 2));
        QCOMPARE(fx->windowHolds, 1);
        // Cancelling at the time stage drops the date chosen before it as well, so the field keeps
        // its starting value.
        when.cancelPicker();
        QTRY_COMPARE(fx->windowHolds, 0);
        QCOMPARE(page->fieldText(0), u"2024-03-01 09:15"_s);
        accent.pick();
        QCOMPARE(fx->windowHolds, 1);
        // The colour is given with its alpha byte first; the field's text keeps only the red,
        // green and blue parts.
        accent.choose(0xFF2196F3);
        // Choosing a colour does not end the hold, closing the picker does.
        accent.pickerClosed();
        QTRY_COMPARE(fx->windowHolds, 0);
        QCOMPARE(page->fieldText(1), u"#2196F3"_s);
    }

    void shortcutTable_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("forced");
        using A = SendPageShortcuts::Action;
        const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier,
                  meta = Qt::MetaModifier;
        QTest::newRow("left") << int(Qt::Key_Left) << 0 << false << int(A::Move) << -1 << false;
        // The keypad modifier says where the key sits and must not make the arrow count as a
        // combination.
        QTest::newRow("right, keypad")
            << int(Qt::Key_Right) << int(Qt::KeypadModifier) << false << int(A::Move) << 1 << false;
        QTest::newRow("alt+right") << int(Qt::Key_Right) << alt << false << int(A::Move) << 1 << true;
        QTest::newRow("ctrl+shift+left")
            << int(Qt::Key_Left) << (ctrl | shift) << false << int(A::Move) << -1 << true;
        QTest::newRow("meta+shift+right")
            << int(Qt::Key_Right) << (meta | shift) << false << int(A::Move) << 1 << true;
        // Ctrl alone with an arrow is left unclaimed, as text fields use it to jump by words; only
        // Ctrl or Meta together with Shift moves.
        QTest::newRow("ctrl+left is nothing")
            << int(Qt::Key_Left) << ctrl << false << int(A::None) << 0 << false;
        QTest::newRow("alt+shift+right is nothing")
            << int(Qt::Key_Right) << (alt | shift) << false << int(A::None) << 0 << false;
        QTest::newRow("ctrl+c") << int(Qt::Key_C) << ctrl << false << int(A::Copy) << 0 << false;
        QTest::newRow("ctrl+shift+c")
            << int(Qt::Key_C) << (ctrl | shift) << false << int(A::Copy) << 0 << true;
        // One modifier too many makes the key none of the page's business, so the match on
        // modifiers is exact.
        QTest::newRow("ctrl+alt+c is nothing")
            << int(Qt::Key_C) << (ctrl | alt) << false << int(A::None) << 0 << false;
        QTest::newRow("ctrl+shift+s")
            << int(Qt::Key_S) << (ctrl | shift) << false << int(A::Share) << 0 << true;
        QTest::newRow("meta+shift+s")
            << int(Qt::Key_S) << (meta | shift) << false << int(A::Share) << 0 << true;
        QTest::newRow("ctrl+s is nothing") << int(Qt::Key_S) << ctrl << false << int(A::None) << 0 << false;
        // A held key sends repeats, and a repeat triggers nothing, whichever shortcut it belongs
        // to in these rows.
        QTest::newRow("ctrl+shift+s held")
            << int(Qt::Key_S) << (ctrl | shift) << true << int(A::None) << 0 << false;
        QTest::newRow("repeat") << int(Qt::Key_Right) << 0 << true << int(A::None) << 0 << false;
    }
    void shortcutTable() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, repeat);
        QFETCH(int, action);
        QFETCH(int, direction);
        QFETCH(bool, forced);
        // An intent without a move has direction 0, and one without an action is not forced, so
        // the rows check the unused parts too.
        const SendPageShortcuts::Intent intent =
            SendPageShortcuts::intentFor(key, Qt::KeyboardModifiers(modifiers), repeat);
        QCOMPARE(int(intent.action), action);
        QCOMPARE(intent.direction, direction);
        QCOMPARE(intent.forced, forced);
    }

    // A control of the prompt just left never settles a field of the prompt now shown: a
    // radio control at position 0 would turn the switch there off.
    void controlsOfTheOldBodyLeaveTheNewFieldsAlone() {
        // The default "#3,#1" names options by position, so the field starts with z and then x, in
        // the order written.
        fx->addPrompt(u"p1"_s, u"[Format|radio:a|b] [Tags|multiselect:x|y|z::#3,#1]"_s, 1);
        fx->addPrompt(u"p2"_s, u"[Brief|switch::true] [Pick|radio:one|two::two]"_s, 2);
        auto page = pageFor(u"p1"_s, {u"p1"_s, u"p2"_s});
        ChoiceInputModel radio;
        radio.setPage(page.get());
        radio.setFieldIndex(0);
        MultiSelectInputModel tags;
        tags.setPage(page.get());
        tags.setFieldIndex(1);
        // Several choices are kept in one text, separated by the control character U+001F.
        QCOMPARE(page->fieldText(1), u"z"_s + QChar(0x1F) + u"x"_s);
        page->showAdjacentPrompt(1);
        finishMove(*page);
        QCOMPARE(page->shownPromptId(), u"p2"_s);
        QCOMPARE(page->fieldText(0), u"true"_s);
        QCOMPARE(page->fieldText(1), u"two"_s);
        // The control still points at position 0, but the field it was made for is gone, so it
        // shows nothing instead of the switch's value.
        QCOMPARE(radio.text(), QString());
        // Acting on the stale control must not write "b" into the switch that now sits at its
        // position.
        radio.chooseOption(u"b"_s);
        QCOMPARE(page->fieldText(0), u"true"_s);
        // A control made for the old body after the switch (the view's bindings catch up in
        // steps) finds a field of another kind at its place and leaves it alone.
        ChoiceInputModel late;
        late.setPage(page.get());
        late.setFieldIndex(0);
        QCOMPARE(page->fieldText(0), u"true"_s);
    }

    void nextAndBackReuseTheSameFields() {
        fx->addPrompt(u"p1"_s, u"First [A]"_s, 0);
        fx->addPrompt(u"p2"_s, u"Second [B]"_s, 1);
        auto page = pageFor(u"p1"_s, {u"p1"_s, u"p2"_s});
        page->setFieldText(0, u"typed"_s);
        // Kept to compare pointers later: the page has to show the very same field object again,
        // not an equal one parsed anew.
        const TemplateFieldPtr first = page->shownFields().at(0);
        // The neighbour is prepared in the background, so it may not be there right after the page
        // has started.
        QTRY_VERIFY(page->preparedNeighbour(1) != nullptr);
        const TemplateFieldPtr prepared =
            TemplateParser::templateFields(page->preparedNeighbour(1)->segments).at(0);

        page->showAdjacentPrompt(1);
        finishMove(*page);
        QCOMPARE(page->shownPromptId(), u"p2"_s);
        // The move takes over the fields prepared beforehand instead of parsing the prompt a
        // second time.
        QCOMPARE(page->shownFields().at(0), prepared);
        // The prompt just left is the neighbour on the other side, as it was left.
        QCOMPARE(TemplateParser::templateFields(page->preparedNeighbour(-1)->segments).at(0), first);

        page->showAdjacentPrompt(-1);
        finishMove(*page);
        QCOMPARE(page->shownPromptId(), u"p1"_s);
        QCOMPARE(page->shownFields().at(0), first);
        // The typed text returns with the reused field object, without a detour through the stored
        // inputs.
        QCOMPARE(page->fieldText(0), u"typed"_s);
    }

    // Every state with every event: the moves the table allows, and nothing else.
    void moveTransitions_data() {
        using S = PromptMoveMachine::State;
        using E = PromptMoveMachine::Event;
        QTest::addColumn<S>("state");
        QTest::addColumn<E>("event");
        QTest::addColumn<std::optional<S>>("next");
        // Lists the permitted steps. A normal move runs Idle, TakingSnapshot, Switching, Sliding
        // and back to Idle; a failed switch returns to Idle without a slide.
        const std::map<std::pair<S, E>, S> allowed{{{S::Idle, E::Start}, S::TakingSnapshot},
                                                   {{S::TakingSnapshot, E::SnapshotTaken}, S::Switching},
                                                   {{S::Switching, E::Switched}, S::Sliding},
                                                   {{S::Switching, E::Failed}, S::Idle},
                                                   {{S::Sliding, E::SlideEnded}, S::Idle}};
        // Names and values come from the enums' meta data, so a state or event added later gets
        // its rows by itself and is expected to be refused until it is listed above.
        const QMetaEnum states = QMetaEnum::fromType<S>();
        const QMetaEnum events = QMetaEnum::fromType<E>();
        for (int si = 0; si < states.keyCount(); ++si) {
            for (int ei = 0; ei < events.keyCount(); ++ei) {
                const auto state = S(states.value(si));
                const auto event = E(events.value(ei));
                const auto it = allowed.find({state, event});
                // An empty optional stands for a refused event, and the row is named after the
                // state and the event.
                QTest::addRow("%s %s", states.key(si), events.key(ei))
                    << state << event
                    << (it == allowed.end() ? std::optional<S>() : std::optional(it->second));
            }
        }
    }
    void moveTransitions() {
        using S = PromptMoveMachine::State;
        QFETCH(S, state);
        QFETCH(PromptMoveMachine::Event, event);
        QFETCH(std::optional<S>, next);
        // transition() is called without a machine, so the table is checked apart from the
        // direction that handle() keeps.
        QCOMPARE(PromptMoveMachine::transition(state, event), next);
    }

    // A move's direction holds from its start until the machine is idle again.
    void moveKeepsItsDirection() {
        using E = PromptMoveMachine::Event;
        PromptMoveMachine move;
        // An event that does not fit the state is refused with false and changes nothing.
        QVERIFY(!move.handle(E::SnapshotTaken));
        // Only the sign of the step counts: -3 becomes -1.
        QVERIFY(move.handle(E::Start, -3));
        QCOMPARE(move.direction(), -1);
        // A start during a move is refused and must not turn the direction round; waiting requests
        // are the page's matter, as the queue test shows.
        QVERIFY(!move.handle(E::Start, 1));
        QVERIFY(move.handle(E::SnapshotTaken));
        QVERIFY(move.handle(E::Switched));
        QCOMPARE(move.direction(), -1);
        QVERIFY(move.handle(E::SlideEnded));
        QVERIFY(!move.moving());
        QCOMPARE(move.direction(), 0);
    }

    void moveQueueDropsTheOldestPastEight() {
        for (int i = 0; i < 4; ++i)
            fx->addPrompt(u"p%1"_s.arg(i), u"Prompt %1"_s.arg(i), i);
        auto page = pageFor(u"p0"_s, {u"p0"_s, u"p1"_s, u"p2"_s, u"p3"_s});
        // The first press starts a move at once, so it never enters the queue.
        page->showAdjacentPrompt(1);
        QVERIFY(page->moving());
        // Nine more presses during the move: the oldest falls out.
        for (int i = 0; i < 8; ++i)
            page->showAdjacentPrompt(1);
        page->showAdjacentPrompt(-1);
        // Eight steps forward and one back are nine requests for eight places. The first forward
        // step is dropped, which leaves seven forward and the one back.
        QCOMPARE(page->moveQueue(), (QList<int>{1, 1, 1, 1, 1, 1, 1, -1}));
        QStringList shown;
        // Records what is shown as each slide starts, because the prompts in between are gone
        // again by the time the queue is empty.
        connect(page.get(), &SendPageController::slideStarted, this,
                [&] { shown.append(page->shownPromptId()); });
        // The queued moves run one after another, each after the previous slide; those past
        // the end are dropped and the previous request behind them still runs.
        QTRY_VERIFY_WITH_TIMEOUT(!page->moving() && page->moveQueue().isEmpty(), 15000);
        // The running move shows p1 and two queued steps show p2 and p3. The other five steps
        // forward find no next prompt and are dropped, and the last request goes back to p2.
        QCOMPARE(shown, (QStringList{u"p1"_s, u"p2"_s, u"p3"_s, u"p2"_s}));
    }

    void missingRequiredFieldLaunchesNothing() {
        fx->addPrompt(u"p1"_s, u"Write [Topic] [Extra|textarea]"_s, 0);
        auto page = pageFor(u"p1"_s, {u"p1"_s});
        QSignalSpy errors(page.get(), &SendPageController::errorMessage);
        QSignalSpy hidden(page.get(), &SendPageController::hideMessage);
        // Sending and copying go through the same check, so each gives its own message and neither
        // reaches the browser or the clipboard.
        page->sendToService(u"Claude"_s);
        page->copyPrompt();
        QTest::qWait(20);
        QCOMPARE(errors.size(), 2);
        QCOMPARE(errors.first().first().toString(), u"Please fill in all template fields"_s);
        // Missing fields are reported by position, so the view can mark them.
        QCOMPARE(page->missingFieldList(), (QVariantList{0, 1}));
        QVERIFY(fx->openCommand.calls.isEmpty() && fx->launcher.opened.isEmpty());
        QVERIFY(!fx->recordingClipboard.text);
        // Filling one of two marked fields keeps the message; the last one hides it.
        page->setFieldText(0, u"rain"_s);
        // The marks follow the typing: a filled field leaves the list at once, without another
        // attempt to send.
        QCOMPARE(page->missingFieldList(), QVariantList{1});
        QCOMPARE(hidden.size(), 0);
        page->setFieldText(1, u"more"_s);
        QCOMPARE(hidden.size(), 1);
    }

    // An empty clipboard or message column means that nothing was copied or told.
    void delivery_data() {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("message");
        const QString value = u"rain & snow"_s;
        const QString text = u"Fix rain & snow #1 ü"_s;
        // In the address a space becomes "+", "&" becomes %26, "#" becomes %23 and ü becomes its
        // two UTF-8 bytes %C3%BC. Left as they are, "&" would end the parameter and "#" the query.
        QTest::newRow("browser service: form-encoded q, clipboard untouched")
            << u"ChatGPT"_s << value << QStringList{u"https://chatgpt.com/?q=Fix+rain+%26+snow+%231+%C3%BC"_s}
            << QString() << QString();
        // The prompt goes into the address here as well, but it is also copied, and the user is
        // told so.
        QTest::newRow("copy-first service: copied and told")
            << u"Claude"_s << value << QStringList{u"https://claude.ai/new?q=Fix+rain+%26+snow+%231+%C3%BC"_s}
            << text << u"Prompt copied for Claude"_s;
        QTest::newRow("Gemini: no prompt in the address")
            << u"Gemini"_s << value << QStringList{u"https://gemini.google.com/app"_s} << text
            << u"Prompt copied for Gemini"_s;
        // Too long for an address: copied, and the page opens without it, as for Gemini.
        const QString big(200 * 1024, u'r');
        // The value alone has 204,800 characters. The clipboard has to hold the whole prompt,
        // since the address no longer carries it.
        QTest::newRow("200 KB to ChatGPT: copied, page without the text")
            << u"ChatGPT"_s << big << QStringList{u"https://chatgpt.com/"_s} << u"Fix "_s + big + u" #1 ü"_s
            << u"Prompt copied for ChatGPT"_s;
    }
    void delivery() {
        QFETCH(QString, service);
        QFETCH(QString, value);
        QFETCH(QStringList, opened);
        QFETCH(QString, clipboard);
        QFETCH(QString, message);
        fx->addPrompt(u"p1"_s, u"Fix [Thing] #1 ü"_s, 0);
        auto page = pageFor(u"p1"_s, {u"p1"_s});
        page->setFieldText(0, value);
        QSignalSpy info(page.get(), &SendPageController::infoMessage);
        page->sendToService(service);
        QTRY_COMPARE(fx->launcher.opened, opened);
        // Linux has no open command: nothing is run.
        QVERIFY(fx->openCommand.calls.isEmpty());
        // value_or() makes an untouched clipboard look like an empty text, so one column covers
        // both kinds of service.
        QCOMPARE(fx->recordingClipboard.text.value_or(QString()), clipboard);
        // Gives a message that comes after the launch the time to arrive; an early look would pass
        // the rows that expect none.
        QTest::qWait(20);
        QCOMPARE(info.isEmpty() ? QString() : info.first().first().toString(), message);
    }

    void unableToOpenIsAnError() {
        fx->addPrompt(u"p1"_s, u"Plain"_s, 0);
        // Makes the launcher report failure, so the page has to name the service in an error
        // instead of staying silent.
        fx->launcher.works = false;
        auto page = pageFor(u"p1"_s, {u"p1"_s});
        QSignalSpy errors(page.get(), &SendPageController::errorMessage);
        page->sendToService(u"Perplexity"_s);
        QTRY_COMPARE(errors.size(), 1);
        QCOMPARE(errors.first().first().toString(), u"Unable to open Perplexity"_s);
        // A failed launch must not fall back to the clipboard without telling the user.
        QVERIFY(!fx->recordingClipboard.text);
    }

    void copyAndReset() {
        fx->addPrompt(u"p1"_s, u"Say [Word::hi]"_s, 0);
        auto page = pageFor(u"p1"_s, {u"p1"_s});
        QSignalSpy info(page.get(), &SendPageController::infoMessage);
        // Moves the field away from its default, so that the later reset has something to undo.
        page->setFieldText(0, u"bye"_s);
        page->copyPrompt();
        QTRY_COMPARE(fx->recordingClipboard.text.value_or(QString()), u"Say bye"_s);
        QCOMPARE(info.last().first().toString(), u"Copied to clipboard"_s);
        page->resetInputs();
        // Reset goes back to the default written in the template, not to an empty field.
        QCOMPARE(page->fieldText(0), u"hi"_s);
        QCOMPARE(info.last().first().toString(), u"Prompt inputs reset"_s);
        // 800 ms later the defaults are the remembered inputs.
        QTRY_COMPARE_WITH_TIMEOUT(
            PromptInputs::loadPromptInputs(fx->inputs, u"p1"_s, u"Say [Word::hi]"_s).value_or(QStringList()),
            QStringList{u"hi"_s}, 3000);
    }

    // Share puts the composed prompt on the clipboard, as this desktop has no share sheet;
    // a missing field stops it as it stops Copy, and a failure shows the error's text.
    void shareCopiesTheComposedPrompt_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("clipboardFails");
        QTest::addColumn<QString>("copied");
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("error");
        QTest::newRow("filled") << u"bye"_s << false << u"Say bye"_s << u"Copied to clipboard"_s << QString();
        QTest::newRow("a required field empty")
            << QString() << false << QString() << QString() << u"Please fill in all template fields"_s;
        QTest::newRow("the clipboard fails")
            << u"bye"_s << true << QString() << QString() << u"clipboard busy"_s;
    }
    void shareCopiesTheComposedPrompt() {
        QFETCH(QString, value);
        QFETCH(bool, clipboardFails);
        QFETCH(QString, copied);
        QFETCH(QString, info);
        QFETCH(QString, error);
        fx->addPrompt(u"p1"_s, u"Say [Word]"_s, 0);
        auto page = pageFor(u"p1"_s, {u"p1"_s});
        // Lets the fake clipboard throw, and the thrown text has to reach the user as it is.
        fx->recordingClipboard.throws = clipboardFails;
        QSignalSpy infos(page.get(), &SendPageController::infoMessage);
        QSignalSpy errors(page.get(), &SendPageController::errorMessage);
        // For the empty value the field is left alone, as a user would who never typed in it.
        if (!value.isEmpty())
            page->setFieldText(0, value);
        page->sharePrompt();
        // Exactly one message in total, so a success can't be announced along with an error.
        QTRY_COMPARE(infos.size() + errors.size(), 1);
        QCOMPARE(fx->recordingClipboard.text.value_or(QString()), copied);
        QCOMPARE(infos.isEmpty() ? QString() : infos.first().first().toString(), info);
        QCOMPARE(errors.isEmpty() ? QString() : errors.first().first().toString(), error);
        // The clipboard failure leaves no field marked, as all input was there; only the empty row
        // marks position 0.
        QCOMPARE(page->missingFieldList(), value.isEmpty() ? QVariantList{0} : QVariantList{});
    }

    void followsEditsMadeElsewhere() {
        fx->addPrompt(u"p1"_s, u"Say [Word]"_s, 0);
        auto page = pageFor(u"p1"_s, {u"p1"_s});
        page->setFieldText(0, u"kept"_s);
        // Held to see by identity whether the page keeps its fields or parses them again.
        const TemplateFieldPtr field = page->shownFields().at(0);
        // A new title keeps every input and control.
        PromptEntry edited = page->shownEntry();
        edited.title = u"New title"_s;
        // Goes straight to the provider and past the page, so the page can learn of the change
        // only from the provider's state.
        awaitTask(fx->prompts->dispatch(SavePromptAction{edited}));
        QTRY_COMPARE(page->displayTitle(), u"New title"_s);
        QCOMPARE(page->shownFields().at(0), field);
        QCOMPARE(page->fieldText(0), u"kept"_s);
        // A new text is parsed again.
        edited.prompt = u"Say [Word] twice"_s;
        awaitTask(fx->prompts->dispatch(SavePromptAction{edited}));
        QTRY_COMPARE(page->shownEntry().prompt, u"Say [Word] twice"_s);
        // The field is written the same in both texts, yet a changed text gets new field objects.
        QVERIFY(page->shownFields().at(0) != field);
    }

    void chooserKeepsItsOwnSet() {
        fx->addPrompt(u"p1"_s, u"Plain"_s, 0);
        // Named in the reverse of the table order, so the next check can tell the two orders
        // apart.
        fx->aiEngines = {u"Perplexity"_s, u"ChatGPT"_s};
        auto page = pageFor(u"p1"_s, {u"p1"_s});
        // Table order, not the order of the setting.
        QCOMPARE(page->enabledServices().at(0).toMap().value(u"name"_s).toString(), u"ChatGPT"_s);
        // The bar: Copy, Share, a separator, the services in table order, More.
        const auto barTiles = [&] {
            QStringList tiles;
            SendBarModel* bar = page->barModel();
            for (int row = 0; row < bar->rowCount(); ++row) {
                const QModelIndex at = bar->index(row);
                const QString name = bar->data(at, SendBarModel::NameRole).toString();
                tiles.append(name.isEmpty() ? bar->data(at, SendBarModel::KindRole).toString() : name);
            }
            return tiles;
        };
        QCOMPARE(barTiles(), QStringList({u"copy"_s, u"share"_s, u"separator"_s, u"ChatGPT"_s,
                                          u"Perplexity"_s, u"more"_s}));
        page->openChooser();
        // Switching a service off in the chooser takes effect at once in both the enabled list and
        // the bar.
        page->setServiceEnabled(u"ChatGPT"_s, false);
        QCOMPARE(page->enabledServices().size(), 1);
        QCOMPARE(barTiles(),
                 QStringList({u"copy"_s, u"share"_s, u"separator"_s, u"Perplexity"_s, u"more"_s}));
        // The chooser goes on listing the services that are off, otherwise they could not be
        // switched on again.
        QCOMPARE(page->chooserServices().size(), 6);
        // Each tile tells its service apart: ChatGPT, Claude and Copilot do not share a "C".
        QStringList marks;
        for (const QVariant& service : page->chooserServices())
            marks.append(service.toMap().value(u"mark"_s).toString());
        QCOMPARE(marks, QStringList({u"Ch"_s, u"Ge"_s, u"P"_s, u"Cl"_s, u"Gr"_s, u"Co"_s}));
        // ChatGPT keeps its first place in the chooser and only its flag changes.
        QVERIFY(!page->chooserServices().at(0).toMap().value(u"enabled"_s).toBool());
    }
};

// Needs no display: the controller and the input models are used without a view, and the fixture
// stands in for the clipboard and the launcher.
QTEST_GUILESS_MAIN(TestSendPage)
#include "tst_sendpage.moc"
