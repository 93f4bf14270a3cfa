// SPDX-License-Identifier: MIT
#include "templates/InsertFieldEntry.h"
#include "templates/SnippetInsertion.h"
#include "templates/TemplateParser.h"

#include <QTest>

using namespace lw;

// Checks the ready-made field snippets of the insert menu and how one is put into a text. The
// entries are built from a set of texts, parsed back to prove that they yield the intended field,
// and handed with their placeholder to the insertion. The insertion returns the new text and a
// selection over the placeholder, so that typing replaces it. Entries are addressed by position,
// so their order matters to these tests.
class TestSnippetInsertion : public QObject {
    Q_OBJECT
  private slots:
    void englishSnippets();
    void snippetsParseToTheirKind();
    void insertion_data();
    void insertion();
    void placeholderFoundAtFirstOccurrence();
};

void TestSnippetInsertion::englishSnippets() {
    const auto entries = InsertFieldEntry::entries(InsertFieldEntry::Texts::english());
    // The count also fixes the size of the kinds table and the loop in the next test. A new entry
    // needs all three changed.
    QCOMPARE(entries.size(), 17);
    QCOMPARE(entries[0].snippet, QStringLiteral("[Topic]"));
    QCOMPARE(entries[2].snippet, QStringLiteral("[Choice|dropdown:Option 1|Option 2]"));
    QCOMPARE(entries[11].snippet, QStringLiteral("[Amount|stepper(0, 10)::5]"));
    QCOMPARE(entries[13].snippet, QStringLiteral("[Primary color|color::#ff0000]"));
    QCOMPARE(entries[16].title, QStringLiteral("Datetime"));
    QCOMPARE(entries[16].placeholder, QStringLiteral("Event start"));
}

// Every snippet the menu writes must read back as the kind of field its row names.
void TestSnippetInsertion::snippetsParseToTheirKind() {
    // Row i is the expected type of entry i, so this list must follow the menu order. The first
    // two entries are both text fields.
    const TemplateFieldType kinds[] = {
        TemplateFieldType::Text,   TemplateFieldType::Text,     TemplateFieldType::Dropdown,
        TemplateFieldType::Radio,  TemplateFieldType::Select,   TemplateFieldType::Multiselect,
        TemplateFieldType::Cycler, TemplateFieldType::Checkbox, TemplateFieldType::Switchbox,
        TemplateFieldType::Toggle, TemplateFieldType::Number,   TemplateFieldType::Stepper,
        TemplateFieldType::Slider, TemplateFieldType::Color,    TemplateFieldType::Date,
        TemplateFieldType::Time,   TemplateFieldType::Datetime,
    };
    const auto entries = InsertFieldEntry::entries(InsertFieldEntry::Texts::english());
    for (int i = 0; i < 17; ++i) {
        const auto fields = TemplateParser::templateFields(TemplateParser::parseTemplate(entries[i].snippet));
        // Exactly one field means that the snippet's own brackets and separators did not split it.
        QCOMPARE(fields.size(), 1);
        QCOMPARE(fields.first()->type, kinds[i]);
        // The placeholder must equal the parsed label, because the insertion looks it up in the
        // snippet to select it.
        QCOMPARE(fields.first()->label, entries[i].placeholder);
    }
}

void TestSnippetInsertion::insertion_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selEnd");
    // The bracket lands at 5, so Topic covers 6 up to, but not including, 11.
    QTest::newRow("caret at end") << "Hello" << 5 << 5 << "Hello[Topic]" << 6 << 11;
    QTest::newRow("selection replaced") << "say word now" << 4 << 8 << "say [Topic] now" << 5 << 10;
    QTest::newRow("reversed selection ordered") << "say word now" << 8 << 4 << "say [Topic] now" << 5 << 10;
    QTest::newRow("no selection appends") << "Hello" << -1 << -1 << "Hello[Topic]" << 6 << 11;
    // An end of 9 lies past the two characters of "Hi", so the whole selection is dropped,
    // including its valid start 1, and the snippet goes to the end.
    QTest::newRow("selection beyond text appends") << "Hi" << 1 << 9 << "Hi[Topic]" << 3 << 8;
}

void TestSnippetInsertion::insertion() {
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, expected);
    QFETCH(int, selStart);
    QFETCH(int, selEnd);
    const auto r = SnippetInsertion::insertAtSelection(text, start, end, "[Topic]", "Topic");
    QCOMPARE(r.text, expected);
    QCOMPARE(r.selectionStart, selStart);
    QCOMPARE(r.selectionEnd, selEnd);
}

void TestSnippetInsertion::placeholderFoundAtFirstOccurrence() {
    auto texts = InsertFieldEntry::Texts::english();
    // The label now also occurs inside both option names, so a search from the back would select
    // the wrong text. The first match is 1 to 7.
    texts.choiceLabel = QStringLiteral("Option");
    const auto entry = InsertFieldEntry::entries(texts)[2];
    const auto r = SnippetInsertion::insertAtSelection("", 0, 0, entry.snippet, entry.placeholder);
    QCOMPARE(r.text, QStringLiteral("[Option|dropdown:Option 1|Option 2]"));
    QCOMPARE(r.selectionStart, 1);
    QCOMPARE(r.selectionEnd, 7);
    const auto none = SnippetInsertion::insertAtSelection("ab", 1, 1, "[X]", "missing");
    // Without a match the caret goes behind the snippet: inserted at 1 and three characters long,
    // it ends at 4.
    QCOMPARE(none.selectionStart, 4);
    QCOMPARE(none.selectionEnd, 4);
}

QTEST_GUILESS_MAIN(TestSnippetInsertion)
#include "tst_snippetinsertion.moc"
