// SPDX-License-Identifier: MIT
// The main page's state machine and actions over real holders on a library file.
#include "db/SqliteConnection.h"
#include "db/SyncBuckets.h"
#include "db/SyncCheckpoint.h"
#include "library/CategoryDialogController.h"
#include "library/HomeController.h"
#include "library/LibraryOperations.h"
#include "library/ProgressNotice.h"
#include "library/rules/TrashRules.h"
#include "tests/library/LibraryFixture.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <cstring>
#include <new>

using namespace Qt::Literals::StringLiterals;
using namespace lw;
using lw::test::awaitTask;
using lw::test::idsOf;
using lw::test::LibraryFixture;
using lw::test::StateFixture;

namespace {

// A download's line of one PUT of a prompt row with `values`.
QJsonObject downloadedPut(const QString& id, const QVariantMap& values) {
    // The row travels as JSON text inside the operation, not as a nested object, so it is turned
    // into a string here before the line around it is built.
    const QString data =
        QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(values)).toJson(QJsonDocument::Compact));
    const QJsonObject op{{u"op_id"_s, u"1"_s}, {u"op"_s, u"PUT"_s},
                         {u"checksum"_s, 1},   {u"object_type"_s, u"prompt_entries"_s},
                         {u"object_id"_s, id}, {u"data"_s, data}};
    return QJsonObject{{u"bucket"_s, u"user"_s}, {u"data"_s, QJsonArray{op}}};
}

} // namespace

namespace {

// Counts in whole microseconds, so a test can place a time exactly on a limit or a single
// microsecond past it.
DateTime minusMicros(const DateTime& t, qint64 us) {
    return DateTime::fromMicrosecondsSinceEpoch(t.microsecondsSinceEpoch() - us);
}

// Steps that bring the page into a state before Back or Escape.
enum class Setup {
    // Leaves the page as startLibrary() built it.
    Plain,
    Select,
    Reorder,
    CategoriesTab,
    SettingsFromCategories,
    CategoryFromCategoriesTab,
    TrashView,
    FilterWithSearch,
    SearchOpen,
};

// Relies on the rows of startLibrary(): a1 has to be there to be selected, and category A has to
// be the first entry after "all prompts".
void apply(HomeController& home, Setup setup) {
    switch (setup) {
    case Setup::Plain:
        break;
    case Setup::Select:
        home.enterSelectMode(u"a1"_s);
        break;
    case Setup::Reorder:
        home.enterReorderMode();
        break;
    case Setup::CategoriesTab:
        home.selectHomeTab(1);
        break;
    case Setup::SettingsFromCategories:
        home.selectHomeTab(1);
        // Reached by way of tab 1, which makes that the previous tab. Straight from the prompts
        // tab, Back would have no categories tab to return to.
        home.selectHomeTab(2);
        break;
    case Setup::CategoryFromCategoriesTab:
        home.selectHomeTab(1);
        // Switches to the prompts tab with A as the filter and remembers tab 1 as the one to go
        // back to.
        home.showCategoryPrompts(u"A"_s);
        break;
    case Setup::TrashView:
        // The index follows the chooser: -1 is the trash, 0 all prompts, 1 category A and 2
        // category B.
        home.applyPromptFilter(-1);
        break;
    case Setup::FilterWithSearch:
        home.applyPromptFilter(1);
        home.openSearch(u"a"_s);
        break;
    case Setup::SearchOpen:
        home.openSearch(u"zz"_s);
        break;
    }
}

// "tab/previous/mode/trash/filter/search" of the page.
QString describe(const HomeController& home) {
    // For example "0/1/0/-/B/-" is the prompts tab opened from the categories tab, in view mode,
    // outside the trash, filtered by B, with no search. Modes read 0 for view, 1 for select and 2
    // for reorder. An open search without text gives "search:", which differs from the "-" of a
    // closed one.
    return u"%1/%2/%3/%4/%5/%6"_s.arg(home.nav()->tabIndex())
        .arg(home.nav()->previousTabIndex())
        .arg(home.nav()->modeIndex())
        .arg(home.nav()->trashView() ? u"trash"_s : u"-"_s)
        .arg(home.nav()->categoryFilterIdText().isEmpty() ? u"-"_s : home.nav()->categoryFilterIdText())
        .arg(home.nav()->searchOpen() ? u"search:"_s + home.nav()->searchText() : u"-"_s);
}

} // namespace

// Lets QTest keep a Setup in a data column and QFETCH read it back. The macro has to stand at
// global scope, hence its place outside the namespaces.
Q_DECLARE_METATYPE(Setup)

class TestHomeController : public QObject {
    Q_OBJECT

    std::unique_ptr<LibraryFixture> f;
    // Works on the fixture's context, so it is declared after f and has to be gone before f is.
    std::unique_ptr<HomeController> home;

    // Two live categories A and B, a trashed one C; live a1, a2 (A), b1 (B); trashed t1 (A).
    void startLibrary() {
        f->category(u"A"_s, 0);
        f->category(u"B"_s, 1);
        // Trashed 29.5 days before the fixture's clock of 30 June, 12:00.
        f->category(u"C"_s, 2, StateFixture::at(u"2024-06-01T00:00:00Z"_s));
        f->prompt(u"a1"_s, u"A"_s, 0);
        // Sorted between a1 and a2, so a test can tell whether a row that is not on show keeps its
        // slot.
        f->prompt(u"t1"_s, u"A"_s, 1, StateFixture::at(u"2024-06-02T00:00:00Z"_s));
        f->prompt(u"a2"_s, u"A"_s, 2);
        f->prompt(u"b1"_s, u"B"_s, 3);
        startHome();
    }

    // Called after the rows are inserted. The context exists only once start() has run, so the
    // controller cannot be built earlier.
    void startHome() {
        f->start();
        home = std::make_unique<HomeController>(*f->context);
        home->setNavigator(&f->navigator);
    }

  private Q_SLOTS:
    // Runs before each test and each data row, so every one gets a library file and fakes of its
    // own. The rows are left to the test, as some need other ones than startLibrary() gives.
    void init() { f = std::make_unique<LibraryFixture>(); }
    void cleanup() {
        home.reset();
        f.reset();
    }

    // A write the full disk refuses: the user reads that the disk is full and nothing was
    // saved, the database's own text goes to the log only.
    void aFullDiskIsToldInTheUsersWords() {
        startLibrary();
        // The file may not grow any more: the next write that needs a page fails as it
        // does on a full disk.
        const QList<QVariantMap> pages = awaitTask(f->state.db->customSelect(u"PRAGMA page_count"_s));
        // Capped at its present number of pages, the file can still be read and can still use the
        // room inside those pages.
        awaitTask(f->state.db->customSelect(
            u"PRAGMA max_page_count = %1"_s.arg(pages.first().first().toLongLong())));
        const auto before = f->state.rows<PromptCategoriesLocalTable>();
        CategoryDialogController dialog(*f->context);
        dialog.setCategoryId({});
        // 200,000 characters do not fit into even the largest page SQLite allows, 65,536 bytes, so
        // this row needs further pages. A short name might find room in a page that is already
        // there and be saved.
        dialog.setName(QString(200000, u'n'));
        dialog.save();
        // save() returns before the write has failed, so the message has to be waited for.
        QTRY_COMPARE(f->messages.shown.size(), 1);
        QCOMPARE(f->messages.lastText(), u"The disk is full. Nothing was saved."_s);
        QVERIFY(f->messages.shown.last().error);
        const auto& logs = f->state.logs;
        // SQLite's own wording is looked for in the record's error field, the place where the
        // details are kept from the user.
        QVERIFY(std::any_of(logs.begin(), logs.end(), [](const LogRecord& r) {
            return r.error && r.error->contains(u"database or disk is full"_s);
        }));
        // Whole rows are compared, so a half-written category would show as well as an added one.
        QCOMPARE(f->state.rows<PromptCategoriesLocalTable>(), before);
    }

    // One Back is pressed per entry of the list. Each list ends with "accepted", which also proves
    // that the page had nothing more to leave than the steps before it.
    void backFollowsTheLeaveChain_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QStringList>("afterEachBack");
        // After each Back: tab/previous/mode/trash/filter/search; "accepted" when the pop went on.
        QTest::newRow("select mode is left") << Setup::Select << QStringList{u"0/0/0/-/-/-"_s, u"accepted"_s};
        QTest::newRow("reorder is cancelled")
            << Setup::Reorder << QStringList{u"0/0/0/-/-/-"_s, u"accepted"_s};
        QTest::newRow("categories tab returns to prompts")
            << Setup::CategoriesTab << QStringList{u"0/0/0/-/-/-"_s, u"accepted"_s};
        // The first Back goes to the tab the settings came from and makes tab 0 the previous one.
        // The second therefore ends at the prompts and does not swing back to the settings.
        QTest::newRow("settings opened from categories returns there, then to prompts")
            << Setup::SettingsFromCategories
            << QStringList{u"1/0/0/-/-/-"_s, u"0/0/0/-/-/-"_s, u"accepted"_s};
        // Starts at "0/1/0/-/A/-". The first Back returns to the categories tab and the second to
        // the prompts, both with filter A kept; the third clears the filter and the fourth leaves.
        QTest::newRow("a category opened from the categories tab returns to it, the filter stays")
            << Setup::CategoryFromCategoriesTab
            << QStringList{u"1/0/0/-/A/-"_s, u"0/0/0/-/A/-"_s, u"0/0/0/-/-/-"_s, u"accepted"_s};
        QTest::newRow("trash view back to all prompts")
            << Setup::TrashView << QStringList{u"0/0/0/-/-/-"_s, u"accepted"_s};
        // Back takes the filter before the search. Escape does it the other way round, as its own
        // table shows.
        QTest::newRow("filter cleared first, the search stays open with its text, then closes")
            << Setup::FilterWithSearch
            << QStringList{u"0/0/0/-/-/search:a"_s, u"0/0/0/-/-/-"_s, u"accepted"_s};
        QTest::newRow("open search closes")
            << Setup::SearchOpen << QStringList{u"0/0/0/-/-/-"_s, u"accepted"_s};
        QTest::newRow("nothing to leave: the pop goes on") << Setup::Plain << QStringList{u"accepted"_s};
    }

    void backFollowsTheLeaveChain() {
        QFETCH(Setup, setup);
        QFETCH(QStringList, afterEachBack);
        startLibrary();
        apply(*home, setup);
        for (const QString& expected : afterEachBack) {
            // True means that the pop may go on and the page changed nothing itself. The state is
            // described only when the page used the Back for a step of its own.
            const bool accepted = home->onPopRequest();
            QCOMPARE(accepted ? u"accepted"_s : describe(*home), expected);
        }
    }

    // "handled" is what handleKey() returns, "after" the page's state and "hides" the number of
    // times the window was hidden. Unlike Back, Escape in view mode does not walk back through
    // filter or trash: it hides the window.
    void escapeIsHandledByThePageFirst_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("hides");
        QTest::newRow("search open: closes the search") << Setup::SearchOpen << true << u"0/0/0/-/-/-"_s << 0;
        // The filter A is still in the state afterwards; a Back in the same place would have
        // cleared it and kept the search.
        QTest::newRow("filter and search: only the search closes")
            << Setup::FilterWithSearch << true << u"0/0/0/-/A/-"_s << 0;
        QTest::newRow("view mode: hides the window") << Setup::Plain << true << u"0/0/0/-/-/-"_s << 1;
        QTest::newRow("trash view: hides the window, the trash stays")
            << Setup::TrashView << true << u"0/0/0/trash/-/-"_s << 1;
        // Not handled means untouched: the state still shows mode 1, and leaving the mode is up to
        // whoever gets the key next.
        QTest::newRow("select mode: left to the route guard")
            << Setup::Select << false << u"0/0/1/-/-/-"_s << 0;
        QTest::newRow("reorder mode: left to the route guard")
            << Setup::Reorder << false << u"0/0/2/-/-/-"_s << 0;
    }

    void escapeIsHandledByThePageFirst() {
        QFETCH(Setup, setup);
        QFETCH(bool, handled);
        QFETCH(QString, after);
        QFETCH(int, hides);
        startLibrary();
        apply(*home, setup);
        QCOMPARE(home->handleKey(Qt::Key_Escape, QString(), Qt::NoModifier, true, false), handled);
        QCOMPARE(describe(*home), after);
        // Can be compared at once, since the fake's hideWindow() counts before it could suspend.
        QCOMPARE(f->environment.hides, hides);
    }

    void typingOpensTheSearchAndBackspaceClosesIt() {
        startLibrary();
        // A letter with Ctrl is a shortcut and not typing, although it brings the same text along.
        QVERIFY(!home->handleKey(Qt::Key_A, u"a"_s, Qt::ControlModifier, true, false));
        // The typed letter is not lost: it becomes the first character of the search it opens.
        QVERIFY(home->handleKey(Qt::Key_B, u"b"_s, Qt::NoModifier, true, false));
        QCOMPARE(describe(*home), u"0/0/0/-/-/search:b"_s);
        QCOMPARE(idsOf(home->visibleList()), QStringList{u"b1"_s}); // the title "Title b1"
        // Emptied first, so that Backspace meets an open search with nothing left to delete.
        home->setSearchText({});
        QVERIFY(home->handleKey(Qt::Key_Backspace, {}, Qt::NoModifier, true, true));
        QVERIFY(!home->nav()->searchOpen());
        // Tab brings text too, a control character, and must not open a search for it.
        QVERIFY(!home->handleKey(Qt::Key_Tab, u"\t"_s, Qt::NoModifier, true, false));
    }

    // A search that runs on its worker thread: the keystroke leaves the cards as they are,
    // and its result reaches them when it comes.
    void aSearchOnItsWorkerReachesTheCards() {
        startLibrary();
        // Lets even these three prompts go to the worker; so small a list would give no chance to
        // look at the time in between.
        home->query()->setWorkerFrom(0);
        home->openSearch();
        // The cards' marks follow the list they show.
        QSignalSpy marked(home->query(), &HomeQuery::markTextChanged);
        home->setSearchText(u"b1"_s);
        QCOMPARE(home->nav()->searchText(), u"b1"_s);
        QVERIFY(home->query()->pending());
        // Still the three cards of the unfiltered list, although the text has changed: the old
        // result stays until the new one is there.
        QCOMPARE(home->promptModel()->count(), 3);
        // No signal yet, which shows that the one awaited below comes from the worker's result and
        // not from the keystroke.
        QCOMPARE(marked.count(), 0);
        QVERIFY(marked.wait());
        QVERIFY(!home->query()->pending());
        QCOMPARE(idsOf(home->visibleList()), QStringList{u"b1"_s});
        QCOMPARE(home->promptModel()->count(), 1);
        // An empty search needs no worker: the full list is back within the same call, with
        // nothing pending.
        home->setSearchText({});
        QVERIFY(!home->query()->pending());
        QCOMPARE(home->promptModel()->count(), 3);
    }

    // The values every card reads signal on their own and only when they change: each
    // card's bindings follow them, and a keystroke or a scroll leaves the rest alone.
    void cardValuesSignalOnlyTheirOwnChanges() {
        startLibrary();
        QSignalSpy mode(home->nav(), &HomeNavigation::modeChanged);
        QSignalSpy trash(home->nav(), &HomeNavigation::trashViewChanged);
        QSignalSpy search(home->nav(), &HomeNavigation::searchTextChanged);
        // In the order mode, trash, search text. The counts add up over the whole test, so each
        // check below states the sum so far.
        const auto counts = [&] { return QList<qsizetype>{mode.size(), trash.size(), search.size()}; };
        home->openSearch();
        // Opening the search leaves its text empty as before, so the text does not signal.
        QCOMPARE(counts(), (QList<qsizetype>{0, 0, 0}));
        home->setSearchText(u"a"_s);
        home->setSearchText(u"a1"_s);
        // Two different texts, two signals, and none for mode or trash.
        QCOMPARE(counts(), (QList<qsizetype>{0, 0, 2}));
        // Scrolling down and back to the top concerns the bars and none of the three values.
        home->bars()->scrolled(300, false, false, 1);
        home->bars()->scrolled(0, true, false, -1);
        QCOMPARE(counts(), (QList<qsizetype>{0, 0, 2}));
        home->closeSearch();
        QCOMPARE(home->nav()->searchText(), QString());
        // The third text signal is the change from "a1" back to empty on closing.
        QCOMPARE(counts(), (QList<qsizetype>{0, 0, 3}));
        home->enterSelectMode(u"a1"_s);
        QCOMPARE(counts(), (QList<qsizetype>{1, 0, 3}));
        home->exitSelectMode();
        home->openTrashView();
        QVERIFY(home->nav()->trashView());
        // Entering and leaving select mode gives two mode changes; opening the trash gives the one
        // for the trash.
        QCOMPARE(counts(), (QList<qsizetype>{2, 1, 3}));
    }

    void keysOnTheCurrentItemActLikeLongPressAndTap() {
        startLibrary();
        // With Ctrl held the key is not the item's, and it is passed on unused.
        QVERIFY(!home->onItemKey(u"a1"_s, Qt::Key_Space, Qt::ControlModifier));
        // Space in view mode acts like a long press: it starts select mode with this item.
        QVERIFY(home->onItemKey(u"a1"_s, Qt::Key_Space, Qt::NoModifier));
        QCOMPARE(home->nav()->mode(), HomeTabMode::Select);
        QCOMPARE(home->selection()->ids(), QStringList{u"a1"_s});
        // In select mode both keys toggle. Return adds b1, then Space takes a1 out again, which
        // leaves b1 alone.
        home->onItemKey(u"b1"_s, Qt::Key_Return, Qt::NoModifier);
        home->onItemKey(u"a1"_s, Qt::Key_Space, Qt::NoModifier);
        QCOMPARE(home->selection()->ids(), QStringList{u"b1"_s});
        home->exitSelectMode();
        // Return in view mode collapses the card; on the categories tab it opens the category.
        home->onItemKey(u"a1"_s, Qt::Key_Return, Qt::NoModifier);
        // The collapsed state goes through the holder and arrives there later, so it is waited
        // for.
        QTRY_VERIFY(f->prompts->state().collapsedIds.contains(u"a1"_s));
        home->selectHomeTab(1);
        home->onItemKey(u"B"_s, Qt::Key_Return, Qt::NoModifier);
        // The previous tab is 1, so Back would return to the categories.
        QCOMPARE(describe(*home), u"0/1/0/-/B/-"_s);
    }

    void selectionKeepsInsertionOrder() {
        startLibrary();
        home->onPromptLongPress(u"b1"_s);
        QCOMPARE(home->nav()->mode(), HomeTabMode::Select);
        home->onPromptChecked(u"a1"_s);
        home->onPromptChecked(u"a2"_s);
        // A long press never deselects.
        home->onPromptLongPress(u"a1"_s);
        // The order of the taps and not that of the list, which would be a1, a2, b1. Sharing joins
        // texts in this order.
        QCOMPARE(home->selection()->ids(), (QStringList{u"b1"_s, u"a1"_s, u"a2"_s}));
        home->onPromptChecked(u"a1"_s);
        QCOMPARE(home->selection()->ids(), (QStringList{u"b1"_s, u"a2"_s}));
        home->onPromptChecked(u"b1"_s);
        home->onPromptChecked(u"a2"_s);
        // Taking out the last item ends select mode without a further call.
        QCOMPARE(home->nav()->mode(), HomeTabMode::View);
    }

    void invertSelection() {
        startLibrary();
        home->enterSelectMode(u"a2"_s);
        home->selection()->invert();
        // The inverted selection has no order of its own, so it follows the list.
        QCOMPARE(home->selection()->ids(), (QStringList{u"a1"_s, u"b1"_s}));
        home->selection()->selectAll();
        home->selection()->invert();
        // Inverting a full selection leaves it empty but stays in select mode, unlike unchecking
        // the last item by hand.
        QCOMPARE(home->selection()->ids(), QStringList());
        QCOMPARE(home->nav()->mode(), HomeTabMode::Select);
        // The categories tab selects category ids.
        home->selectHomeTab(1);
        home->onCategoryLongPress(u"B"_s);
        home->selection()->invert();
        // The trashed category C is not on this tab, so the opposite of B is A alone.
        QCOMPARE(home->selection()->ids(), QStringList{u"A"_s});
    }

    void allPromptsAreGroupedByCategoryWithOrphansLast() {
        f->category(u"A"_s, 0);
        f->category(u"B"_s, 1);
        f->category(u"T"_s, 2, StateFixture::at(u"2024-06-01T00:00:00Z"_s));
        f->prompt(u"b1"_s, u"B"_s, 0);
        f->prompt(u"a1"_s, u"A"_s, 1);
        // No category Z is ever inserted: its prompts are orphans, while T below has a row that is
        // in the trash.
        f->prompt(u"x1"_s, u"Z"_s, 2);
        f->prompt(u"t1"_s, u"T"_s, 3);
        f->prompt(u"a2"_s, u"A"_s, 4);
        f->prompt(u"x2"_s, u"Z"_s, 5);
        startHome();
        // Live categories come first in their own order, so a1 precedes b1 despite the higher sort
        // value. Among the rest, x2 with sort 5 stands before t1 with 3, because prompts of the
        // same absent category stay together.
        QCOMPARE(idsOf(home->visibleList()),
                 (QStringList{u"a1"_s, u"a2"_s, u"b1"_s, u"x1"_s, u"x2"_s, u"t1"_s}));
        // Orphans and prompts of a trashed category are live themselves and count.
        QCOMPARE(home->library()->liveCount(), 6);
        // The chooser: all prompts, the two live categories, the trash.
        QCOMPARE(home->library()->filterEntries().size(), 4);
        // A prompt of a trashed category is found by that category's name.
        home->openSearch(u"  category T "_s);
        // The spaces around the text and the case of its letters make no difference.
        QCOMPARE(idsOf(home->visibleList()), QStringList{u"t1"_s});
    }

    void reorderMergeFillsTheGroupedSlots() {
        startLibrary();
        home->enterReorderMode();
        // Groups for A and B; the trashed C has none to offer.
        QCOMPARE(home->reorder()->groups()->size(), 2);
        home->reorder()->dragStarted();
        QCOMPARE(home->nav()->mode(), HomeTabMode::ReorderDrag);
        // Within group A the second prompt moves before the first: a1, a2 becomes a2, a1.
        home->reorder()->movePrompt(u"A"_s, 1, 0);
        home->reorder()->dragEnded();
        // Nothing is written while dragging, also once what the drag set going has run out.
        QCoreApplication::processEvents();
        f->state.drain();
        QCOMPARE(f->promptIdsInOrder(), (QStringList{u"a1"_s, u"t1"_s, u"a2"_s, u"b1"_s}));
        awaitTask(home->finishReorderTask());
        QCOMPARE(home->nav()->mode(), HomeTabMode::View);
        // The live prompts hold slots 0, 2 and 3, and the new order a2, a1, b1 is dealt out to
        // exactly those. The trashed t1 keeps slot 1, so it is in its old place when it is
        // restored.
        QCOMPARE(f->promptIdsInOrder(), (QStringList{u"a2"_s, u"t1"_s, u"a1"_s, u"b1"_s}));
        // The trashed category C keeps its place in the same way.
        QCOMPARE(f->categoryIdsInOrder(), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    }

    void reorderIsRefusedInTheTrashAndWithASearch() {
        startLibrary();
        home->applyPromptFilter(-1);
        home->enterReorderMode();
        // Refused without a message: the page simply stays in view mode.
        QCOMPARE(home->nav()->mode(), HomeTabMode::View);
        home->clearPromptFilter();
        home->openSearch(u"x"_s);
        home->enterReorderMode();
        QCOMPARE(home->nav()->mode(), HomeTabMode::View);
        // With a category filter only that category's group is offered.
        home->closeSearch();
        // Entry 2 of the chooser is category B.
        home->applyPromptFilter(2);
        home->enterReorderMode();
        QCOMPARE(home->reorder()->groups()->size(), 1);
        QCOMPARE(home->reorder()->groups()->first().category.id, u"B"_s);
        // Escape: not the page's; Back cancels and nothing is written.
        home->onPopRequest();
        // The groups exist for the length of the reorder only; after Back they are gone.
        QVERIFY(!home->reorder()->groups());
    }

    void purgeKeepsExactlyThirtyDays() {
        // C sits exactly on the limit, so its age alone would not remove it, just as it does not
        // remove the prompt "exact".
        f->category(u"C"_s, 0, minusMicros(f->now, kTrashRetentionMicroseconds));
        f->prompt(u"exact"_s, u"A"_s, 0, minusMicros(f->now, kTrashRetentionMicroseconds));
        // One microsecond past the limit and the only prompt of C. The pair of times shows that
        // the limit itself still counts as kept.
        f->prompt(u"older"_s, u"C"_s, 1, minusMicros(f->now, kTrashRetentionMicroseconds + 1));
        f->prompt(u"live"_s, u"A"_s, 2);
        f->start();
        awaitTask(purgeExpiredTrash(*f->context));
        QCOMPARE(f->promptIdsInOrder(), (QStringList{u"exact"_s, u"live"_s}));
        // Its last prompt gone, the trashed category goes too.
        QCOMPARE(f->categoryIdsInOrder(), QStringList());
    }

    void listModelsApplyChangesWithoutReset() {
        startLibrary();
        // Checks the model's signals against its contents at every change and fails the test
        // through QtTest when they disagree.
        QAbstractItemModelTester tester(home->promptModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Watched to the end of the test: a reset would make a view build all its cards anew and
        // lose its position.
        QSignalSpy resets(home->promptModel(), &QAbstractItemModel::modelReset);
        QSignalSpy inserts(home->promptModel(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removes(home->promptModel(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy changes(home->promptModel(), &QAbstractItemModel::dataChanged);
        home->enterSelectMode(u"a1"_s);
        home->exitSelectMode();
        // Select mode changes card data only.
        QCOMPARE(inserts.count() + removes.count(), 0);
        QVERIFY(changes.count() > 0);
        // From three live prompts to the single trashed one, done with row changes and not by a
        // reset.
        home->applyPromptFilter(-1);
        QCOMPARE(home->promptModel()->count(), 1);
        home->applyPromptFilter(0);
        home->setSearchText(u"b1"_s);
        QCOMPARE(home->promptModel()->count(), 1);
        home->setSearchText({});
        awaitTask(home->actions()->trashOnePromptTask(u"a2"_s));
        // Of three live prompts a2 is gone. The list may take that up after the task has ended, so
        // it is waited for.
        QTRY_COMPARE(home->promptModel()->count(), 2);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(f->messages.lastText(), u"Moved to Trash"_s);
        QCOMPARE(f->messages.shown.last().actionLabel, u"Open"_s);
    }

    void deletingACategoryAsksWithItsCounts() {
        startLibrary();
        // The first question is refused and the second accepted. The third, further down, finds
        // the queue empty and is accepted by default.
        f->navigator.confirmAnswers = {false, true};
        awaitTask(home->actions()->deleteCategoryFromRowTask(u"A"_s));
        // Two prompts, a1 and a2: t1 belongs to A as well but is already in the trash and is not
        // counted.
        QCOMPARE(
            f->navigator.confirmations.first(),
            qMakePair(u"Delete \"Category A\" and 2 prompts inside?"_s, u"Items will be moved to Trash."_s));
        // All four rows are still there after the refusal.
        QCOMPARE(f->promptIdsInOrder().size(), 4);
        awaitTask(home->actions()->deleteCategoryFromRowTask(u"A"_s));
        QCOMPARE(f->messages.lastText(), u"(2) Moved to Trash"_s);
        // t1 from before, and a1 and a2 that went with their category.
        QTRY_COMPARE(home->library()->trashCount(), 3);
        // Two categories without live prompts are deleted at once.
        home->selectHomeTab(1);
        home->onCategoryLongPress(u"B"_s);
        // With b1 in the trash, B has no live prompt left, which is what makes its deletion
        // permanent here.
        awaitTask(home->actions()->trashOnePromptTask(u"b1"_s));
        f->category(u"D"_s, 5);
        // B and the new D; A is in the trash by now. D was written past the holder, so it can be
        // selected only once the list has it.
        QTRY_COMPARE(home->library()->liveCategoryCount(), 2);
        home->selectItem(u"D"_s);
        awaitTask(home->actions()->trashSelectedCategoriesTask());
        QCOMPARE(f->navigator.confirmations.last(),
                 qMakePair(u"Delete 2 categories and 0 prompts?"_s, u"This action cannot be undone."_s));
        QCOMPARE(f->messages.lastText(), u"(2) Deleted permanently"_s);
        QCOMPARE(home->nav()->mode(), HomeTabMode::View);
    }

    void emptyTrashNamesTheCountAndIgnoresTheSearch() {
        startLibrary();
        awaitTask(home->actions()->trashOnePromptTask(u"a1"_s));
        awaitTask(home->actions()->trashOnePromptTask(u"b1"_s));
        // t1 from the start, a1 and b1 from the two calls above.
        QTRY_COMPARE(home->library()->trashCount(), 3);
        home->openTrashView();
        home->openSearch(u"t1"_s);
        QCOMPARE(home->visibleList().size(), 1);
        awaitTask(home->actions()->emptyTrashTask());
        // The question counts the whole trash, three items, although the search shows just one of
        // them.
        QCOMPARE(f->navigator.confirmations.last(), qMakePair(u"Delete permanently?"_s, u"3 items"_s));
        QCOMPARE(f->messages.lastText(), u"(3) Deleted permanently"_s);
        // The only prompt that was never trashed.
        QCOMPARE(f->promptIdsInOrder(), QStringList{u"a2"_s});
    }

    void restoringBringsTheCategoryBackFirst() {
        f->category(u"C"_s, 0, StateFixture::at(u"2024-06-01T00:00:00Z"_s));
        f->prompt(u"c1"_s, u"C"_s, 0, StateFixture::at(u"2024-06-01T00:00:00Z"_s));
        startHome();
        home->openTrashView();
        // Only the prompt is selected; nothing here names its category.
        home->enterSelectMode(u"c1"_s);
        awaitTask(home->actions()->restoreSelectedTask());
        QCOMPARE(f->messages.lastText(), u"Restored"_s);
        // C comes back with its prompt, which would otherwise be live in a category that is still
        // in the trash.
        QTRY_COMPARE(home->library()->liveCategoryCount(), 1);
        QTRY_COMPARE(home->library()->liveCount(), 1);
    }

    // A bulk trash and restore end, and say so, once the list shows their change: the lists
    // of many prompts take it up well after the write, and "Moved to Trash" before they had
    // left the list read as a failure.
    void bulkTrashAndRestoreEndWhenTheListShowsThem() {
        f->category(u"A"_s, 0);
        for (int i = 0; i < 300; ++i)
            f->prompt(u"p%1"_s.arg(i), u"A"_s, i);
        startHome();
        // The starting point has to be certain, as the checks below compare exact numbers.
        QTRY_COMPARE(home->library()->liveCount(), 300);
        home->enterSelectMode(u"p0"_s);
        home->selection()->selectAll();
        awaitTask(home->actions()->trashSelectedPromptsTask());
        QCOMPARE(f->messages.lastText(), u"(300) Moved to Trash"_s);
        // Compared without waiting, and that is the point: once the task has ended, the counts
        // must already be right. A version of this check that polls would also pass if the task
        // ended too early.
        QCOMPARE(home->library()->trashCount(), 300);
        QCOMPARE(home->library()->liveCount(), 0);
        home->openTrashView();
        home->enterSelectMode(u"p0"_s);
        home->selection()->selectAll();
        awaitTask(home->actions()->restoreSelectedTask());
        QCOMPARE(f->messages.lastText(), u"(300) Restored"_s);
        QCOMPARE(home->library()->liveCount(), 300);
        QCOMPARE(home->library()->trashCount(), 0);
    }

    // Work that takes longer than a second shows a bar that moves on while a step goes on
    // and never goes back; a step done moves it to the step's end.
    void aLongStepShowsAMovingBar() {
        startHome();
        // Shared, because the notice's callback keeps its own hold on it and is asked again and
        // again while the notice lives.
        auto progress = std::make_shared<SteppedProgress>();
        // This step covers the first half of the bar, and nothing in the test finishes it:
        // whatever movement shows comes from the passing of time.
        progress->enter(0, 0.5);
        std::optional<ProgressNotice> notice;
        notice.emplace(*f->context, u"Working…"_s, [progress] { return progress->fraction(); });
        // Three messages prove that the bar keeps moving, not merely that it appeared. The time
        // allowed is long, as the first message takes more than a second to come.
        QTRY_VERIFY_WITH_TIMEOUT(f->messages.shown.size() >= 3, 5000);
        progress->enter(0.5, 0.9);
        const qsizetype before = f->messages.shown.size();
        // At least one message has to come from the second step, or the last check below would
        // look at a value of the first.
        QTRY_VERIFY(f->messages.shown.size() > before);
        // Ends the notice before the list of its messages is walked.
        notice.reset();
        double bar = 0;
        for (const auto& shown : std::as_const(f->messages.shown)) {
            QCOMPARE(shown.text, u"Working…"_s);
            // Each value is at least the one before. It stays below 0.9 because the second step,
            // which ends there, is not finished either.
            QVERIFY(shown.progress >= bar && shown.progress < 0.9);
            bar = shown.progress;
        }
        // The last value belongs to the second step, which begins at 0.5: entering it moved the
        // bar to the end of the first.
        QVERIFY(bar >= 0.5);
    }

    // A second click while the first restore is being written restores nothing twice.
    void aSecondRestoreClickWaitsForTheFirst() {
        startLibrary();
        home->openTrashView();
        home->enterSelectMode(u"t1"_s);
        home->actions()->restoreSelected();
        // Neither call is awaited, so this one comes while the first is still at work.
        home->actions()->restoreSelected();
        // The three live prompts and t1.
        QTRY_COMPARE(home->library()->liveCount(), 4);
        // A second restore would report itself too, so the one message shows that it did not take
        // place.
        QTRY_COMPARE(f->messages.shown.size(), 1);
        QCOMPARE(f->messages.lastText(), u"Restored"_s);
        // Done: the next selection's click counts again.
        home->applyPromptFilter(0);
        home->actions()->trashOnePrompt(u"a1"_s);
        QTRY_COMPARE(home->library()->trashCount(), 1);
        home->openTrashView();
        home->enterSelectMode(u"a1"_s);
        home->actions()->restoreSelected();
        QTRY_COMPARE(home->library()->liveCount(), 4);
    }

    void shareJoinsTextsInSelectionOrder() {
        startLibrary();
        home->enterSelectMode(u"b1"_s);
        home->selectItem(u"a1"_s);
        // The user closes the share sheet without choosing anything.
        f->navigator.shareResult = ShareResult::Dismissed;
        awaitTask(home->actions()->shareSelectedPromptsTask({}));
        // b1 was selected first and so comes first, although the list shows it last. A blank line
        // separates the texts.
        QCOMPARE(f->navigator.shared.last(), u"Text b1\n\nText a1"_s);
        QCOMPARE(home->selection()->count(), 2); // dismissed: still selected
        f->navigator.shareThrows = true;
        awaitTask(home->actions()->shareSelectedPromptsTask({}));
        // A share that fails ends select mode, unlike the dismissed one above.
        QCOMPARE(home->nav()->mode(), HomeTabMode::View);
        QVERIFY(f->messages.shown.last().error);
        // Both shares ran with auto-hide held back, the dismissed one and the failed one.
        QCOMPARE(f->environment.suppressed, 2);
    }

    // A file dragged over the window keeps it from hiding (the drag source takes the
    // focus) until the drag leaves or drops; a drag that comes and goes again is held
    // again.
    void aDragOverTheWindowSuppressesAutoHide() {
        startLibrary();
        QCOMPARE(f->environment.suppressing, 0);
        home->setDropHover(true);
        // Held at once: the suppression starts within the call and not at a later turn of the
        // event loop.
        QCOMPARE(f->environment.suppressing, 1);
        home->setDropHover(false);
        // The release goes through a suspended task and may take a turn of the event loop, hence
        // the waiting.
        QTRY_COMPARE(f->environment.suppressing, 0);
        home->setDropHover(true);
        QTRY_COMPARE(f->environment.suppressing, 1);
        // Two separate drags, two suppressions: the second is not taken for a part of the first.
        QCOMPARE(f->environment.suppressed, 2);
        home->setDropHover(false);
        QTRY_COMPARE(f->environment.suppressing, 0);
    }

    void aPageActionsFailureBecomesAnErrorToast() {
        startLibrary();
        // Without a navigator the action has nothing to open the page with and fails.
        home->setNavigator(nullptr);
        // Started without anybody awaiting it, so its failure has no caller to reach and must end
        // in a message and the log.
        home->actions()->runPrompt(u"a1"_s);
        QTRY_COMPARE(f->messages.shown.size(), 1);
        QVERIFY(f->messages.shown.first().error);
        QVERIFY(f->state.messages(u"HomePage"_s).contains(u"Action failed"_s));
    }

    void destructivePlansWaitForTheLists() {
        f->category(u"A"_s, 0);
        // The prompt table cannot be read: the prompt list reports the failure.
        awaitTask(f->state.db->customSelect(u"DROP TABLE prompt_entries_local"_s));
        // LibraryFixture::start() cannot be used here: it waits until both lists have loaded, and
        // the prompts will not.
        startHomeWithoutWaiting();
        QTRY_VERIFY(!home->library()->loadError().isEmpty());
        QVERIFY(!home->library()->promptsLoaded());
        QVERIFY(f->state.messages(u"PromptsProvider"_s).contains(u"Prompt rows could not be read"_s));
        // The categories could be read, so A can be selected; what is unknown is how many prompts
        // it holds.
        home->selectHomeTab(1);
        home->enterSelectMode(u"A"_s);
        awaitTask(home->actions()->trashSelectedCategoriesTask());
        awaitTask(home->actions()->deleteCategoryFromRowTask(u"A"_s));
        awaitTask(home->actions()->emptyTrashTask());
        // Not even a question was asked, since it would have had to name a count that is not
        // known.
        QCOMPARE(f->navigator.confirmations.size(), 0);
        QCOMPARE(f->messages.lastText(), u"Data is still loading. Try again in a moment."_s);
        // A is still in the table after all three attempts.
        QCOMPARE(f->categoryIdsInOrder(), QStringList{u"A"_s});
    }

    void newPromptIsRevealedInTheFilteredList() {
        startLibrary();
        // Entry 1 is category A, which the editor is then expected to propose.
        home->applyPromptFilter(1);
        QSignalSpy scrolls(home.get(), &HomeController::scrollToPromptRequested);
        // The hook is stored in the fixture's own navigator, so a plain pointer to the fixture
        // lives long enough.
        LibraryFixture* fixture = f.get();
        f->navigator.editorResult = u"new"_s;
        f->navigator.onEditor = [fixture]() -> QCoro::Task<> {
            // Written straight to the table, as a save in the editor would do before it returns
            // the id. The sort value 9 puts it after a1 and a2.
            fixture->prompt(u"new"_s, u"A"_s, 9);
            co_return;
        };
        awaitTask(home->actions()->startNewPromptTask());
        QCOMPARE(f->navigator.editorRequests.last().second, u"A"_s);
        QCOMPARE(scrolls.count(), 1);
        // Row 2 of the filtered list a1, a2, new. In the full list b1 would follow it.
        QCOMPARE(scrolls.first().first().toInt(), 2);
        QVERIFY(home->highlightedPromptId().isEmpty());
        QVERIFY(home->bars()->bottomShown());
    }

    void newPromptWithoutCategoriesAsksForOneFirst() {
        // No rows at all: there is no category that a prompt could go into.
        startHome();
        awaitTask(home->actions()->startNewPromptTask());
        QCOMPARE(f->navigator.categoryDialogs.size(), 1);
        // The dialog is asked for with its hint.
        QVERIFY(f->navigator.categoryDialogs.first().second);
        // The fake dialog returns no category, and without one the editor is not opened.
        QCOMPARE(f->navigator.editorRequests.size(), 0);
    }

    void vanishedFilterResetsOnceAfterTheFrame() {
        startLibrary();
        // Filters by B, the category deleted next.
        home->applyPromptFilter(2);
        awaitTask(f->prompts->dispatch(DeleteCategoryAction{u"B"_s, f->now}));
        // The reset comes after the list's change and not within it, so it is waited for.
        QTRY_VERIFY(home->nav()->categoryFilterId() == std::nullopt);
        // a1 and a2: the list is back to all prompts and does not stay empty on a category that is
        // gone.
        QCOMPARE(home->visibleList().size(), 2);
    }

    void pullToSyncAndTheAccountItem() {
        startLibrary();
        // Signed out: nothing syncs; the message offers the sign-in sheet.
        awaitTask(home->actions()->syncNowFromHomeTask());
        QCOMPARE(f->environment.syncRuns, 0);
        QCOMPARE(f->messages.lastText(), u"Sync is disabled"_s);
        QVERIFY(f->messages.shown.last().error);
        QCOMPARE(f->messages.shown.last().actionLabel, u"Sign in"_s);
        // Runs what a click on the message's button would run.
        f->messages.lastAction->run();
        QTRY_COMPARE(f->environment.authSheets, 1);
        // Signed in: one run, its outcome reported; a failing run is reported, not thrown.
        f->environment.signedInUser = true;
        awaitTask(home->actions()->syncNowFromHomeTask());
        QCOMPARE(f->environment.syncRuns, 1);
        QCOMPARE(f->messages.lastText(), u"Synced successfully"_s);
        f->environment.syncThrows = true;
        // Awaiting this does not throw: the action catches the sync's exception and turns it into
        // the message.
        awaitTask(home->actions()->syncNowFromHomeTask());
        QCOMPARE(f->messages.lastText(), u"Sync failed"_s);
        // The flag must fall after a failure as well, or no later pull could start a sync.
        QVERIFY(!home->actions()->syncing());
        // Pulling does nothing in select mode.
        home->enterSelectMode(u"a1"_s);
        awaitTask(home->actions()->syncNowFromHomeTask());
        // Still the two runs from before, the successful and the failed one.
        QCOMPARE(f->environment.syncRuns, 2);
        home->exitSelectMode();
        // The account item signs out after asking, naming the account.
        f->environment.account = u"a@b.example"_s;
        f->navigator.confirmAnswers = {false, true};
        awaitTask(home->actions()->toggleAccountFromHomeTask());
        QCOMPARE(f->navigator.confirmations.last(), qMakePair(u"Sign out?"_s, u"Account: a@b.example"_s));
        // The first answer was no, so the account stays signed in.
        QCOMPARE(f->environment.signOuts, 0);
        awaitTask(home->actions()->toggleAccountFromHomeTask());
        QCOMPARE(f->environment.signOuts, 1);
        QCOMPARE(f->messages.lastText(), u"Signed out"_s);
        // The bars learn of it through the environment's changed() signal.
        QVERIFY(!home->bars()->signedIn());
    }

    // The page goes while a sync it started runs, and the sync then fails: the failure
    // is logged and nothing of the gone page is touched. The page lives in storage of the
    // test's own, overwritten once it is destroyed, so a use of any member after that
    // reads garbage and crashes instead of passing by luck.
    void pageDestroyedDuringAFailingSync() {
        startLibrary();
        f->environment.signedInUser = true;
        f->environment.syncThrows = true;
        // Declared before the hook that refers to it. The sync stays suspended until this timer
        // fires, so the test decides when it fails.
        QTimer release;
        release.setSingleShot(true);
        f->environment.beforeSyncEnds = [&release]() -> QCoro::Task<> {
            co_await qCoro(&release, &QTimer::timeout);
        };
        QList<LogRecord> records;
        LogRoot::setSink([&records](const LogRecord& r) { records.append(r); });
        // The sink writes into a local list, so it must be taken away on every path out of the
        // test, including a failed check that returns early.
        const auto unhook = qScopeGuard([] { LogRoot::setSink({}); });
        // Aligned and sized for the object that placement new builds in it.
        alignas(HomeController) std::byte storage[sizeof(HomeController)];
        auto* page = new (storage) HomeController(*f->context);
        page->setNavigator(&f->navigator);
        page->actions()->syncNowFromHome();
        // The sync has started and is held in the hook; otherwise the page would be destroyed with
        // nothing under way.
        QVERIFY(page->actions()->syncing());
        const qsizetype shownBefore = f->messages.shown.size();
        // Placement new has no matching delete, so the destructor is called by hand. The storage
        // itself stays and can be overwritten.
        page->~HomeController();
        std::memset(storage, 0xA5, sizeof storage);
        // Only now does the sync go on and throw, with its page already gone.
        release.start(0);
        QTRY_VERIFY(std::any_of(records.begin(), records.end(),
                                [](const LogRecord& r) { return r.message == u"Sync failed"_s; }));
        // The messages outlive the page and could still be shown to, but a page that is gone has
        // nothing to say.
        QCOMPARE(f->messages.shown.size(), shownBefore);
        QCOMPARE(f->environment.syncRuns, 1);
    }

    void signOutQuestionComesAfterTheUpload_data() {
        QTest::addColumn<qint64>("unsent");
        QTest::addColumn<QString>("message");
        // With nothing left the question is the account line alone; the added paragraph comes with
        // one change and switches to the plural for seven.
        QTest::newRow("all uploaded") << qint64(0) << u"Account: a@b.example"_s;
        QTest::newRow("one left")
            << qint64(1)
            << u"Account: a@b.example\n\n1 change has not reached the account yet. It stays on this device, outside the account."_s;
        QTest::newRow("several left")
            << qint64(7)
            << u"Account: a@b.example\n\n7 changes have not reached the account yet. They stay on this device, outside the account."_s;
    }
    void signOutQuestionComesAfterTheUpload() {
        QFETCH(qint64, unsent);
        QFETCH(QString, message);
        startLibrary();
        f->environment.signedInUser = true;
        f->environment.account = u"a@b.example"_s;
        f->environment.unsentAtSignOut = unsent;
        // -1 stands for "the upload was never tried", which a count of 0 could not express.
        qsizetype questionsAtUpload = -1;
        // Holds references to locals of this test, so it may be called only while the test runs.
        f->environment.onUploadBeforeSignOut = [&] { questionsAtUpload = f->navigator.confirmations.size(); };
        f->navigator.confirmAnswers = {true};
        awaitTask(home->actions()->toggleAccountFromHomeTask());
        // One attempt, made before anything was asked; the question names what it left.
        QCOMPARE(f->environment.uploadsBeforeSignOut, 1);
        // No question had been asked at the moment of the upload, which fixes the order of the
        // two.
        QCOMPARE(questionsAtUpload, 0);
        QCOMPARE(f->navigator.confirmations.size(), 1);
        QCOMPARE(f->navigator.confirmations.last(), qMakePair(u"Sign out?"_s, message));
        QCOMPARE(f->environment.signOuts, 1);
        QCOMPARE(f->messages.lastText(), u"Signed out"_s);
    }

    // A receiving device: one row of 10,000 arrives from the account, as the sync client
    // applies a downloaded checkpoint. Only that card changes; nothing is reset, inserted,
    // removed or moved.
    void downloadedChangeUpdatesOnlyItsCard() {
        // Set before the holders are built, so they start out on the synced tables of this user.
        f->state.service->enabled = true;
        f->state.preferences.activeUserId = u"user-1"_s;
        SyncDatabase& sync = *f->state.sync;
        awaitTask(sync.execute(
            u"INSERT INTO prompt_categories (id, user_id, origin_id, name, color, icon, created_at, "
            u"updated_at, sort_order) "
            u"VALUES ('A', 'user-1', 'A', 'Category A', 1122867, 61441, '2024-03-01T08:00:00.000Z', "
            u"'2024-03-01T08:00:00.000Z', 0)"_s));
        // Counts i from 0 to 9999 and uses it for the id as well as the sort order, so prompt
        // p04242 is expected in row 4242.
        awaitTask(sync.execute(
            u"WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 9999) "
            u"INSERT INTO prompt_entries (id, user_id, origin_id, category_id, title, prompt, created_at, "
            u"updated_at, sort_order) "
            u"SELECT printf('p%05d', i), 'user-1', printf('p%05d', i), 'A', 'Title ' || i, 'Text ' || i, "
            u"'2024-03-01T08:00:00.000Z', '2024-03-01T08:00:00.000Z', i FROM n"_s));
        // All of it came from the account: nothing is queued or waits to be worked out.
        awaitTask(sync.execute(u"DELETE FROM ps_crud"_s));
        awaitTask(sync.execute(u"DELETE FROM ps_updated_rows"_s));
        startHome();
        PromptListModel* model = home->promptModel();
        QTRY_COMPARE(model->count(), 10000);
        // Attached after the first load, so the ten thousand rows arriving are not part of what is
        // checked; the spies below start from zero for the same reason.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removes(model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moves(model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changes(model, &QAbstractItemModel::dataChanged);

        // A PUT brings the whole row, so the current one is read and only what the other device
        // changed is replaced.
        QVariantMap values =
            awaitTask(sync.getOptional(u"SELECT * FROM prompt_entries WHERE id = 'p04242'"_s)).value();
        // The id travels as the operation's object_id and not among the values.
        values.remove(u"id"_s);
        values.insert(u"title"_s, u"Renamed on the other device"_s);
        values.insert(u"updated_at"_s, u"2024-03-02T08:00:00.000Z"_s);
        const QJsonObject line = downloadedPut(u"p04242"_s, values);
        awaitTask(sync.runOnConnection(
            [line](SqliteConnection& c) {
                SyncBuckets::storeData(c, line);
                // A checkpoint that was not applied would show only as a card that never changes.
                // The exception stops the test at the cause.
                if (!SyncBuckets::completeCheckpoint(c, SyncCheckpoint{1, std::nullopt, {}}, syncSchema(),
                                                     false)
                         .applied)
                    throw std::runtime_error("the downloaded checkpoint was not applied");
            },
            SqlExecutor::Work::Write));

        // Taken once and used while polling, which is sound because no row is expected to move.
        const QModelIndex card = model->index(4242);
        QTRY_COMPARE(model->data(card, PromptListModel::TitleRole).toString(),
                     u"Renamed on the other device"_s);
        QCOMPARE(resets.count() + inserts.count() + removes.count() + moves.count(), 0);
        // One signal for one card: a view has a single delegate to refresh among ten thousand.
        QCOMPARE(changes.count(), 1);
        // The first and the last row of the changed range are the same, so the signal does not
        // take in any neighbour.
        QCOMPARE(changes.first().at(0).toModelIndex().row(), 4242);
        QCOMPARE(changes.first().at(1).toModelIndex().row(), 4242);
    }

  private:
    // Does what LibraryFixture::start() and startHome() do together, but without waiting for the
    // lists, for a test in which one of them cannot load. A change to the context's fields has to
    // be made in both places.
    void startHomeWithoutWaiting() {
        f->categories = std::make_unique<CategoriesProvider>(f->state.preferences, *f->state.db,
                                                             *f->state.service, f->state.catalog);
        f->prompts = std::make_unique<PromptsProvider>(f->state.preferences, *f->state.db, *f->state.service,
                                                       f->state.catalog);
        // The callbacks hold the fixture itself and not this test object, as they do when the
        // fixture builds them.
        LibraryFixture* fixture = f.get();
        f->context.reset(new LibraryContext{
            *f->categories, *f->prompts, *f->state.db, *f->state.service, f->state.preferences,
            f->environment, f->messages,
            [fixture]() -> const AppTranslations& { return *fixture->translations.currentTranslations(); },
            [fixture] { return fixture->now; }});
        home = std::make_unique<HomeController>(*f->context);
        home->setNavigator(&f->navigator);
    }
};

// Runs on a QCoreApplication: the controller, the models and the holders need an event loop but
// neither a window nor a display.
QTEST_GUILESS_MAIN(TestHomeController)
#include "tst_homecontroller.moc"
