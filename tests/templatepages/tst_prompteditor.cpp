// SPDX-License-Identifier: MIT
#include "data/state/CategoriesProvider.h"
#include "data/state/PromptsProvider.h"
#include "i18n/Translations.h"
#include "templatepages/InsertFieldMenuModel.h"
#include "templatepages/InsertFieldTexts.h"
#include "templatepages/PromptEditorBody.h"
#include "templatepages/PromptEditorController.h"
#include "templatepages/PromptEditorServices.h"
#include "tests/data/state/StateFixture.h"
#include "tests/support/EventLoopIdle.h"

#include <QEventLoop>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;
using namespace lw;
using lw::test::awaitTask;
using lw::test::StateFixture;

namespace {

// Every category and prompt that init() inserts belongs to this one device id.
const QString kDevice = u"device-1"_s;

// A German root holding just `json`, over the shipped English texts.
std::shared_ptr<const AppTranslations> rootOf(const QByteArray& json) {
    QFile file(u":/assets/i18n/en.json"_s);
    // Stops the whole run at once, because the lookups that fall back to English would otherwise
    // fail later with confusing differences.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("English texts missing");
    auto english = std::make_shared<const TranslationCatalog>(TranslationCatalog::parse(file.readAll()));
    auto own = std::make_shared<const TranslationCatalog>(TranslationCatalog::parse(json));
    // German words are looked up in `own` first and in `english` when the key is absent there,
    // which menuWordsComeFromTheCurrentLanguage relies on for its last check.
    return std::make_shared<const AppTranslations>(AppLocale::de, own, english);
}

} // namespace

// Drives PromptEditorController against real providers over a fixture database. Each test opens an
// editor with editorFor(), changes it through its setters, ends it with saveAndClose() or
// requestClose(), and then reads the outcome back through storedPrompt() or the raw table rows.
// The providers learn of a write some time after it was asked for, so checks on their state poll
// with the QTRY macros. The body and menu tests at the end need no controller, or only its
// insertion plan.
class TestPromptEditor : public QObject {
    Q_OBJECT

  private:
    // Declared in the order of construction: the providers are built from the fixture's database
    // and the services from the providers. Keep that order, since members are destroyed from the
    // last to the first.
    std::unique_ptr<StateFixture> f;
    std::unique_ptr<CategoriesProvider> categories;
    std::unique_ptr<PromptsProvider> prompts;
    std::unique_ptr<PromptEditorServices> services;
    // Handed out by the lambda given to the services in init(), which returns a fresh copy of this
    // member on each call.
    PromptSaveOptions options{true, true};

    // Searches the provider's state, not the database, so a prompt just saved may not be there
    // yet. An unknown id gives a default entry with an empty id, and the tests wait for
    // `!storedPrompt(id).id.isEmpty()` for that reason. The result is a copy and keeps its values
    // when the state moves on.
    PromptEntry storedPrompt(const QString& id) {
        for (const PromptEntry& p : prompts->state().prompts) {
            if (p.id == id)
                return p;
        }
        return {};
    }

    // Opens the page in one step: no entry means a new prompt, an entry means editing that one.
    // The optional text and category prefill a new prompt; leaving out the category lets the page
    // choose one itself a little later.
    std::unique_ptr<PromptEditorController> editorFor(std::optional<PromptEntry> entry,
                                                      std::optional<QString> initialText = std::nullopt,
                                                      std::optional<QString> initialCategory = std::nullopt) {
        auto editor = std::make_unique<PromptEditorController>(*services);
        editor->start(std::move(entry), std::move(initialText), std::move(initialCategory));
        return editor;
    }

    // Runs a save to its end and returns the page's result.
    QVariant saveAndClose(PromptEditorController& editor) {
        // The spy is attached before save(), so a close signalled during the call itself is seen
        // too; the wait starts only if none has arrived.
        QSignalSpy closed(&editor, &PromptEditorController::closeRequested);
        editor.save();
        // A timeout gives a marker text instead of an empty QVariant, because an empty result is
        // what the page sends when it is left without saving.
        if (closed.isEmpty() && !closed.wait(3000))
            return u"<not closed>"_s;
        return closed.first().first();
    }

  private Q_SLOTS:
    // Runs before each test and before each data row, so a row never sees what an earlier one
    // stored.
    void init() {
        f = std::make_unique<StateFixture>();
        // The rows are written before the providers exist, so their first load already finds them.
        f->insertCategory<PromptCategoriesLocalCompanion>(u"c1"_s, kDevice, 0);
        f->insertCategory<PromptCategoriesLocalCompanion>(u"c2"_s, kDevice, 1);
        // The extra time puts this category in the trash, while c1 and c2 stay live. Tests use it
        // as a category that exists in the table but can't be chosen.
        f->insertCategory<PromptCategoriesLocalCompanion>(u"gone"_s, kDevice, 2,
                                                          StateFixture::at(u"2024-04-01T08:00:00Z"_s));
        f->insertPrompt<PromptEntriesLocalCompanion>(u"p1"_s, kDevice, 0);
        // The additional key makes s1 a prompt from the sample library, in contrast to p1;
        // sampleLinkLossIsReported compares the two.
        f->insertPrompt<PromptEntriesLocalCompanion>(u"s1"_s, kDevice, 1, std::nullopt,
                                                     u"sample:writing:x"_s);
        categories = std::make_unique<CategoriesProvider>(f->preferences, *f->db, *f->service, f->catalog);
        prompts = std::make_unique<PromptsProvider>(f->preferences, *f->db, *f->service, f->catalog);
        services = std::make_unique<PromptEditorServices>(*categories, *prompts, [this] { return options; });
        // Loading finishes in the event loop. Several tests read storedPrompt() in their first
        // line and would get an empty entry without this wait.
        QTRY_VERIFY(categories->state().loaded && prompts->state().loaded);
    }

    // Takes things down in the reverse order of init(), so nothing outlives the objects it was
    // built from. Editors are locals of the tests and are gone by now.
    void cleanup() {
        services.reset();
        prompts.reset();
        categories.reset();
        f.reset();
    }

    void newPromptIsStoredWithItsIdAsOrigin() {
        auto editor = editorFor(std::nullopt);
        QVERIFY(editor->isNew());
        // The first live category is chosen once the page is up.
        QTRY_COMPARE(editor->selectedCategoryId(), u"c1"_s);
        // A chosen category is not enough to save; the prompt still lacks its text. No title is
        // set in this test, so a title is not required.
        QVERIFY(!editor->canSave());
        editor->setContent(u"Write about [Topic]"_s);
        QVERIFY(editor->canSave());

        // For a new prompt the page's result is the id it was stored under, which is the only way
        // the test learns that id.
        const QString id = saveAndClose(*editor).toString();
        QTRY_VERIFY(!storedPrompt(id).id.isEmpty());
        const PromptEntry stored = storedPrompt(id);
        // A prompt created here is its own origin; editing must later leave this value alone.
        QCOMPARE(stored.originId, id);
        QCOMPARE(stored.prompt, u"Write about [Topic]"_s);
        QCOMPARE(stored.categoryId, u"c1"_s);
        QVERIFY(!stored.whenDeleted);
    }

    void titleRules_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // A null and an empty QString compare equal, so this row accepts either as the stored
        // title.
        QTest::newRow("blank becomes empty") << u"   "_s << QString();
        QTest::newRow("spaces around a word are kept") << u"  Work  "_s << u"  Work  "_s;
        QTest::newRow("plain") << u"Work"_s << u"Work"_s;
    }
    void titleRules() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // Passing a category up front makes the page ready to save without waiting for the default
        // choice.
        auto editor = editorFor(std::nullopt, std::nullopt, u"c2"_s);
        editor->setTitle(typed);
        editor->setContent(u"   "_s); // a body of spaces may be saved, unchanged
        const QString id = saveAndClose(*editor).toString();
        QTRY_VERIFY(!storedPrompt(id).id.isEmpty());
        QCOMPARE(storedPrompt(id).title, stored);
        QCOMPARE(storedPrompt(id).prompt, u"   "_s);
    }

    // Two edits of the same prompt: the first changes nothing and must leave the table as it was,
    // the second changes only the category and must leave origin, timestamp and title as they
    // were.
    void editingKeepsIdentityAndUnchangedSavesNothing() {
        const PromptEntry before = storedPrompt(u"p1"_s);
        // Whole rows are kept for the comparison, so a write that touched only a bookkeeping
        // column would show as well.
        const auto rowsBefore = f->rows<PromptEntriesLocalTable>();
        auto editor = editorFor(before);
        QVERIFY(!editor->hasUnsavedChanges());
        QCOMPARE(saveAndClose(*editor).toString(), u"p1"_s);
        // Gives a write that was started but not finished the time to land before the rows are
        // compared.
        test::processEventsUntilIdle();
        QCOMPARE(f->rows<PromptEntriesLocalTable>(), rowsBefore);

        auto second = editorFor(before);
        second->setSelectedCategoryId(u"c2"_s);
        QVERIFY(second->hasUnsavedChanges());
        QCOMPARE(saveAndClose(*second).toString(), u"p1"_s);
        QTRY_COMPARE(storedPrompt(u"p1"_s).categoryId, u"c2"_s);
        const PromptEntry after = storedPrompt(u"p1"_s);
        QCOMPARE(after.originId, before.originId);
        QCOMPARE(after.timestamp, before.timestamp);
        QCOMPARE(after.title, before.title);
    }

    void secondSaveWhileSavingWritesOneRow() {
        const qsizetype before = f->rows<PromptEntriesLocalTable>().size();
        auto editor = editorFor(std::nullopt, std::nullopt, u"c1"_s);
        editor->setContent(u"Once"_s);
        QSignalSpy closed(editor.get(), &PromptEditorController::closeRequested);
        // No event loop runs between the two calls, so the second one arrives while the first save
        // is still under way and has to be ignored.
        editor->save();
        editor->save();
        QVERIFY(editor->saving());
        QVERIFY(!editor->canSave());
        QVERIFY(closed.wait(3000));
        // A second close or a second row would come after the first close signal, so the counts
        // are taken only when the loop has run dry.
        test::processEventsUntilIdle();
        QCOMPARE(closed.count(), 1);
        QCOMPARE(f->rows<PromptEntriesLocalTable>().size(), before + 1);
    }

    void leavingAsksOnlyWhenSomethingWouldBeLost_data() {
        QTest::addColumn<bool>("editExisting");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("asks");
        // A title alone on a new prompt is not worth a question, whereas an existing prompt asks
        // for a change as small as one trailing space.
        QTest::newRow("new, only a title") << false << u"T"_s << QString() << false;
        QTest::newRow("new, with a body") << false << QString() << u"x"_s << true;
        // These two texts have to match what the fixture stores for p1; setting a field to its
        // stored value is not a change.
        QTest::newRow("existing, unchanged") << true << u"Title p1"_s << u"Text p1"_s << false;
        QTest::newRow("existing, title changed") << true << u"Title p1 "_s << u"Text p1"_s << true;
        QTest::newRow("existing, body changed") << true << u"Title p1"_s << u"Text"_s << true;
    }
    void leavingAsksOnlyWhenSomethingWouldBeLost() {
        QFETCH(bool, editExisting);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(bool, asks);
        auto editor = editExisting ? editorFor(storedPrompt(u"p1"_s)) : editorFor(std::nullopt);
        editor->setTitle(title);
        editor->setContent(body);
        QSignalSpy asked(editor.get(), &PromptEditorController::discardConfirmationRequested);
        QSignalSpy closed(editor.get(), &PromptEditorController::closeRequested);
        // Either closes the page or asks first. When it asks, the page stays as it is until
        // answerDiscard() is called with the user's choice.
        editor->requestClose();
        QCOMPARE(asked.count(), asks ? 1 : 0);
        if (asks) {
            QCOMPARE(asked.first().first().toString(), u"Discard changes?"_s);
            QCOMPARE(asked.first().at(1).toString(),
                     u"All unsaved edits will be lost. To keep them, cancel this dialog and click Save."_s);
            // Refusing to discard must keep both the page and the typed text, and must still allow
            // a later answer to close it.
            editor->answerDiscard(false);
            test::processEventsUntilIdle();
            QCOMPARE(closed.count(), 0);
            QCOMPARE(editor->content(), body);
            editor->answerDiscard(true);
        }
        // Closing waits for the current frame, and carries no result.
        QCOMPARE(closed.count(), 0);
        QVERIFY(closed.wait(1000));
        // An invalid result tells the caller that nothing was saved, in contrast to the id that a
        // save returns.
        QVERIFY(!closed.first().first().isValid());
        QVERIFY(editor->allowPop());
    }

    // Text handed over at the start was never stored, so leaving at once would lose it although
    // the user typed nothing.
    void sharedTextCountsAsAChange() {
        auto editor = editorFor(std::nullopt, u"shared"_s);
        QCOMPARE(editor->content(), u"shared"_s);
        QVERIFY(editor->hasUnsavedChanges());
    }

    void vanishedCategoryIsReplacedByTheFirstLiveOne() {
        auto editor = editorFor(std::nullopt, std::nullopt, u"gone"_s);
        QTRY_COMPARE(editor->selectedCategoryId(), u"c1"_s);

        editor->setSelectedCategoryId(u"c2"_s);
        // Removes the chosen category while the page is open. The first half of the test covers a
        // category that was already in the trash when the page opened.
        awaitTask(categories->dispatch(
            PurgeCategoriesAction{[](const PromptCategory& c) { return c.id == u"c2"_s; }}));
        QTRY_COMPARE(editor->selectedCategoryId(), u"c1"_s);
        // Only c1 is left to choose: c2 was purged, and the trashed category is not offered.
        QCOMPARE(editor->categories().size(), 1);
    }

    // A prompt may come without its category (an import, another device): it keeps that id
    // through an edit, and moves only to a category the user picks.
    void aMissingCategoryIsKeptUntilOneIsPicked_data() {
        QTest::addColumn<QString>("categoryId");
        QTest::newRow("category in the trash") << u"gone"_s;
        QTest::newRow("category never stored") << u"nowhere"_s;
    }
    void aMissingCategoryIsKeptUntilOneIsPicked() {
        QFETCH(QString, categoryId);
        // Only this copy gets the missing category; the stored p1 changes when the editor saves
        // it.
        PromptEntry orphan = storedPrompt(u"p1"_s);
        orphan.categoryId = categoryId;
        auto editor = editorFor(orphan);
        // Past the frame in which a vanished choice would be replaced.
        QEventLoop settled;
        // A zero timer fires once control is back in the event loop, which gives the page the
        // chance to replace the category if it wrongly wanted to.
        QTimer::singleShot(0, &settled, &QEventLoop::quit);
        settled.exec();
        QCOMPARE(editor->selectedCategoryId(), categoryId);
        // The id is kept although no entry of the list matches it, so the list shows no selection
        // and the name comes from a stand-alone label.
        QCOMPARE(editor->selectedCategoryIndex(), -1);
        QCOMPARE(editor->selectedCategory().value(u"name"_s).toString(), u"Uncategorized"_s);
        QVERIFY(!editor->hasUnsavedChanges());
        QVERIFY(editor->canSave());
        editor->setContent(u"Edited"_s);
        QCOMPARE(saveAndClose(*editor).toString(), u"p1"_s);
        QTRY_COMPARE(storedPrompt(u"p1"_s).prompt, u"Edited"_s);
        QCOMPARE(storedPrompt(u"p1"_s).categoryId, categoryId);

        PromptEntry edited = storedPrompt(u"p1"_s);
        // The second edit starts from the stored entry, whose category is still missing, and
        // proves that an explicit choice does replace it.
        auto moved = editorFor(edited);
        moved->setSelectedCategoryId(u"c2"_s);
        QVERIFY(moved->hasUnsavedChanges());
        QCOMPARE(saveAndClose(*moved).toString(), u"p1"_s);
        QTRY_COMPARE(storedPrompt(u"p1"_s).categoryId, u"c2"_s);
    }

    void sampleLinkLossIsReported_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("changeCategory");
        QTest::addColumn<bool>("reported");
        // The message needs both a sample prompt and a real change; the other two rows each take
        // one of these away.
        QTest::newRow("sample, category changed") << u"s1"_s << true << true;
        QTest::newRow("sample, unchanged") << u"s1"_s << false << false;
        QTest::newRow("own prompt, category changed") << u"p1"_s << true << false;
    }
    void sampleLinkLossIsReported() {
        QFETCH(QString, id);
        QFETCH(bool, changeCategory);
        QFETCH(bool, reported);
        auto editor = editorFor(storedPrompt(id));
        if (changeCategory)
            editor->setSelectedCategoryId(u"c2"_s);
        QSignalSpy messages(editor.get(), &PromptEditorController::infoMessage);
        QCOMPARE(saveAndClose(*editor).toString(), id);
        QCOMPARE(messages.count(), reported ? 1 : 0);
        if (reported)
            QCOMPARE(messages.first().first().toString(),
                     u"The edited prompt is no longer linked to the sample library"_s);
    }

    void failedSaveKeepsThePageOpen() {
        auto editor = editorFor(storedPrompt(u"p1"_s));
        editor->setContent(u"changed"_s);
        // A trigger that refuses every update of the prompt table.
        awaitTask(f->sync->execute(
            u"CREATE TRIGGER refuse BEFORE UPDATE ON prompt_entries_local BEGIN SELECT RAISE(ABORT, 'refused'); END"_s));
        QSignalSpy failed(editor.get(), &PromptEditorController::saveFailed);
        QSignalSpy closed(editor.get(), &PromptEditorController::closeRequested);
        editor->save();
        // The refused update has to come back as saveFailed. Afterwards the text is still there,
        // saving is possible again for another try, and the page may not be popped.
        QVERIFY(failed.wait(3000));
        QCOMPARE(closed.count(), 0);
        QCOMPARE(editor->content(), u"changed"_s);
        QVERIFY(editor->canSave());
        QVERIFY(!editor->allowPop());
    }

    void snippetGoesToTheSelectionWithItsLabelSelected_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionEnd");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selected");
        // Columns are the text, the menu row, the selection and the outcome. In "Pick X now" the X
        // lies at 5 to 6; replaced by "[Topic]" it leaves the label at 6 to 11, just inside the
        // bracket.
        QTest::newRow("dropdown at the caret")
            << u"Hello"_s << 2 << 5 << 5 << u"Hello[Choice|dropdown:Option 1|Option 2]"_s << u"Choice"_s;
        QTest::newRow("replaces a selection")
            << u"Pick X now"_s << 0 << 5 << 6 << u"Pick [Topic] now"_s << u"Topic"_s;
        QTest::newRow("never focused: appended")
            << u"Hi"_s << 11 << -1 << -1 << u"Hi[Amount|stepper(0, 10)::5]"_s << u"Amount"_s;
    }
    void snippetGoesToTheSelectionWithItsLabelSelected() {
        QFETCH(QString, body);
        QFETCH(int, row);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionEnd);
        QFETCH(QString, text);
        QFETCH(QString, selected);
        auto editor = editorFor(std::nullopt, body);
        // The plan only describes the edit and does not change the editor. For a field that never
        // had focus, -1 and -1 have to come back as the end of the body, which is 2 for "Hi".
        const QVariantMap plan = editor->snippetInsertion(row, selectionStart, selectionEnd);
        // The page applies it as one replacement of start..end.
        QString applied = body;
        applied.replace(plan.value(u"start"_s).toInt(),
                        plan.value(u"end"_s).toInt() - plan.value(u"start"_s).toInt(),
                        plan.value(u"snippet"_s).toString());
        QCOMPARE(applied, text);
        // The plan also carries the finished text, which has to agree with the one made by
        // applying its parts.
        QCOMPARE(plan.value(u"text"_s).toString(), text);
        const int start = plan.value(u"selectionStart"_s).toInt();
        QCOMPARE(text.mid(start, plan.value(u"selectionEnd"_s).toInt() - start), selected);
    }

    void menuWordsComeFromTheCurrentLanguage() {
        auto german = rootOf(R"({"editorFieldTypeDropdown": "Auswahlliste", "editorExampleChoice": "Auswahl",
                                 "editorExampleOption1": "Möglichkeit 1", "editorExampleOption2": "Möglichkeit 2"})");
        InsertFieldMenuModel model(insertFieldTexts(*german));
        QCOMPARE(model.rowCount(), 17);
        const QModelIndex dropdown = model.index(2);
        QCOMPARE(model.data(dropdown, InsertFieldMenuModel::TitleRole).toString(), u"Auswahlliste"_s);
        // Only the example words are translated; the keyword `dropdown` is template syntax and
        // stays the same in each language.
        QCOMPARE(model.data(dropdown, InsertFieldMenuModel::SnippetRole).toString(),
                 u"[Auswahl|dropdown:Möglichkeit 1|Möglichkeit 2]"_s);
        QCOMPARE(model.data(dropdown, InsertFieldMenuModel::PlaceholderRole).toString(), u"Auswahl"_s);
        // Keys this root lacks read in English.
        QCOMPARE(model.data(model.index(0), InsertFieldMenuModel::SnippetRole).toString(), u"[Topic]"_s);
    }

    // The body over a document as the body field shows it: the stored text stands until an
    // edit leaves something else; then the document's text, whose no-break spaces stay.
    // An edit is typed at `position` (-1: none), then `erase` characters before it are removed.
    void bodyKeepsTheStoredTextUntilEdited_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("erase");
        QTest::addColumn<QString>("expected");
        const QString crlf = u"a\r\nb\r\n"_s;
        QTest::newRow("CR LF, unedited") << crlf << -1 << QString() << 0 << crlf;
        QTest::newRow("CR LF, typed and erased") << crlf << 1 << u"x"_s << 1 << crlf;
        // The document shows "a\nb\n", so position 3 is right after the b. Once the text differs,
        // the CR LF pairs are given up for plain line feeds.
        QTest::newRow("CR LF, edited: the shown line ends") << crlf << 3 << u"c"_s << 0 << u"a\nbc\n"_s;
        // QTextDocument::toPlainText() would turn the no-break space into an ordinary one, so this
        // row fails if the body reads the document that way.
        QTest::newRow("no-break space kept through an edit")
            << u"10\u00a0km"_s << 0 << u"~"_s << 0 << u"~10\u00a0km"_s;
        // The shown text has four characters, two letters and two line ends, so four deletions
        // from position 4 empty it.
        QTest::newRow("everything erased") << crlf << 4 << QString() << 4 << QString();
    }
    void bodyKeepsTheStoredTextUntilEdited() {
        QFETCH(QString, stored);
        QFETCH(int, position);
        QFETCH(QString, typed);
        QFETCH(int, erase);
        QFETCH(QString, expected);
        QTextDocument document;
        document.setPlainText(stored);
        PromptEditorBody body;
        // The body gets the same text as the document before it is attached, so the difference in
        // line ends does not count as an edit.
        body.setText(stored);
        body.attach(&document);
        // Attached after the setup, so that only a change caused by the edit is counted: one for
        // the row that ends empty, none for the others.
        QSignalSpy emptied(&body, &PromptEditorBody::emptyChanged);
        if (position >= 0) {
            QTextCursor cursor(&document);
            cursor.setPosition(position);
            cursor.insertText(typed);
            for (int i = 0; i < erase; ++i)
                cursor.deletePreviousChar();
        }
        QCOMPARE(body.text(), expected);
        QCOMPARE(body.isEmpty(), expected.isEmpty());
        QCOMPARE(emptied.size(), expected.isEmpty() ? 1 : 0);
        // Positions in the field are positions in the shown text.
        QCOMPARE(body.shownText().size(), document.characterCount() - 1);
    }
};

// Runs with a QCoreApplication and without a display; QTextDocument and QTextCursor are used here
// as plain text models.
QTEST_GUILESS_MAIN(TestPromptEditor)
#include "tst_prompteditor.moc"
