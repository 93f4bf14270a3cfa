// SPDX-License-Identifier: MIT
// The main page's parts on their own: each moves its values and signals exactly those
// that changed, so a view bound to one value is not re-evaluated for another.
#include "i18n/catalogue/AppTranslations.h"
#include "i18n/sections/HomeTexts.h"
#include "library/HomeLibrary.h"
#include "library/HomeQuery.h"
#include "library/ReorderSession.h"
#include "library/rules/HomeBars.h"
#include "library/rules/HomeNavigation.h"
#include "library/rules/ItemSelection.h"
#include "tests/library/LibraryFixture.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace lw;
using lw::test::StateFixture;

namespace {

// The one id fills both id fields, and text and time are fixed, so two prompts differ just by what
// a test passes in. A value for `deleted` puts the prompt in the trash: libraryCountsAndLoadState
// counts such a one in trashCount() and not in liveCount().
PromptEntry partPrompt(const QString& id, const QString& category, const QString& title,
                       std::optional<DateTime> deleted = std::nullopt) {
    return PromptEntry{id,     id, title, u"Text"_s, category, StateFixture::at(u"2024-05-01T00:00:00Z"_s),
                       deleted};
}

// Id and name are what the tests compare; the other values stay at zero or unset because no check
// reads them.
PromptCategory partCategory(const QString& id, const QString& name) {
    return PromptCategory{id, id, name, 0, 0, std::nullopt};
}

// Every signal of `object` by name, counted.
class SignalLog {
  public:
    // Counting starts here, so whatever the object sent before the log was made is not reported.
    // Make the log before the first change to be checked.
    explicit SignalLog(QObject* object) {
        const QMetaObject* meta = object->metaObject();
        // methodOffset() skips the methods inherited from the base class; counting from 0 would
        // bring in QObject's own signals, such as objectNameChanged.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            // The meta-object lists slots and invokable methods next to signals, and a spy can be
            // set on signals alone.
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal)
                m_spies.emplace_back(QString::fromLatin1(method.name()),
                                     std::make_unique<QSignalSpy>(object, method));
        }
    }
    // The names of the signals sent since the last call, sorted.
    QStringList take() {
        // A name goes in once however often its signal was sent. Three group changes between two
        // calls give a single groupsChanged, so a test that needs the number of emissions uses a
        // QSignalSpy of its own.
        QStringList names;
        for (auto& [name, spy] : m_spies) {
            if (!spy->isEmpty())
                names.append(name);
            // Without this the next take() would report the same signals again.
            spy->clear();
        }
        // The spies stand in the order of declaration. Sorting frees the tests from that order,
        // but every expected list must then be written alphabetically.
        names.sort();
        return names;
    }

  private:
    // A QSignalSpy is a QObject and can be neither copied nor moved, so the vector holds pointers
    // that it can move as it grows.
    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> m_spies;
};

// The id serves as the category's name too.
ReorderGroup partGroup(const QString& id, QList<PromptEntry> prompts) {
    return ReorderGroup{partCategory(id, id), std::move(prompts)};
}

} // namespace

// Each test builds its own parts on the stack and shares nothing with the others, so they can run
// alone or in any order.
class TestHomeParts : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // `change` is the case number in the switch of the test below, so a new row needs a case
    // there, unless it is to change nothing. The expected names are in alphabetical order, as
    // take() returns them.
    void navigationSignalsWhatItsMoveChanged_data() {
        QTest::addColumn<int>("change");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("tab") << 0 << QStringList{u"tabChanged"_s};
        // The close mode depends on the tab as well as on the trash view: going to Settings
        // changes it, going to Categories in the row above does not.
        QTest::newRow("to the settings tab") << 1 << QStringList{u"closeModeChanged"_s, u"tabChanged"_s};
        QTest::newRow("select mode") << 2 << QStringList{u"modeChanged"_s};
        QTest::newRow("trash") << 3 << QStringList{u"closeModeChanged"_s, u"trashViewChanged"_s};
        QTest::newRow("category filter") << 4 << QStringList{u"categoryFilterIdChanged"_s};
        QTest::newRow("search typed") << 5 << QStringList{u"searchTextChanged"_s};
        // 6 falls to the default case, so an equal state is applied, which must send nothing.
        QTest::newRow("nothing") << 6 << QStringList{};
    }
    void navigationSignalsWhatItsMoveChanged() {
        QFETCH(int, change);
        QFETCH(QStringList, expected);
        HomeNavigation nav;
        SignalLog log(&nav);
        // apply() takes a whole state, not a difference. Starting from the current one keeps the
        // other fields equal, so the signals come from the one field set below.
        HomeNavigation::State next = nav.state();
        switch (change) {
        case 0:
            next.tab = HomeTab::Categories;
            break;
        case 1:
            next.tab = HomeTab::Settings;
            break;
        case 2:
            next.mode = HomeTabMode::Select;
            break;
        case 3:
            next.trashView = true;
            break;
        case 4:
            next.categoryFilterId = u"A"_s;
            break;
        case 5:
            next.searchText = u"w"_s;
            break;
        default:
            break;
        }
        nav.apply(next);
        QCOMPARE(log.take(), expected);
    }

    // Back leaves the innermost state first, down to the plain prompt list.
    void backLeavesTheInnermostStateFirst() {
        using Step = HomeNavigation::LeaveStep;
        using S = HomeNavigation::State;
        // Everything that can be left is on at once. The cases then take it away layer by layer:
        // the mode first, then the tab, the trash view or category filter, and last the search.
        // The layers further out stay on, which shows that the inner one wins.
        const S all{HomeTab::Categories, HomeTab::Prompts, HomeTabMode::Select, true, std::nullopt, true, {}};
        const QList<std::pair<S, Step>> cases{
            {all, Step::ExitSelect},
            {S{all.tab, all.previousTab, HomeTabMode::Reorder, true, std::nullopt, true, {}},
             Step::CancelReorder},
            {S{all.tab, all.previousTab, HomeTabMode::View, true, std::nullopt, true, {}}, Step::PreviousTab},
            {S{HomeTab::Settings, HomeTab::Settings, HomeTabMode::View, true, std::nullopt, true, {}},
             Step::PromptsTab},
            {S{HomeTab::Prompts, HomeTab::Prompts, HomeTabMode::View, true, std::nullopt, true, {}},
             Step::ClearFilter},
            {S{HomeTab::Prompts, HomeTab::Prompts, HomeTabMode::View, false, u"A"_s, true, {}},
             Step::ClearFilter},
            {S{HomeTab::Prompts, HomeTab::Prompts, HomeTabMode::View, false, std::nullopt, true, {}},
             Step::CloseSearch},
            {S{}, Step::None},
        };
        // One object can serve all cases because each apply() replaces the whole state, leaving
        // nothing over from the case before.
        HomeNavigation nav;
        for (const auto& [state, expected] : cases) {
            nav.apply(state);
            QCOMPARE(int(nav.leaveStep()), int(expected));
            // The page may be popped just when no step is left; otherwise Back would leave the
            // page with a mode or filter still on.
            QCOMPARE(nav.popAllowed(), expected == Step::None);
        }
    }

    // The same key means different things by state: Escape hides the window from the plain page
    // but closes the search when that is open.
    void keysOnThePage() {
        HomeNavigation nav;
        using Step = HomeNavigation::KeyStep;
        QCOMPARE(int(nav.keyStep(Qt::Key_W, u"w"_s, Qt::NoModifier, true, false)), int(Step::OpenSearch));
        // With Control held the letter is a shortcut, not typing, so it must not open the search.
        QCOMPARE(int(nav.keyStep(Qt::Key_W, u"w"_s, Qt::ControlModifier, true, false)),
                 int(Step::NotHandled));
        QCOMPARE(int(nav.keyStep(Qt::Key_Escape, {}, Qt::NoModifier, true, false)), int(Step::HideWindow));
        HomeNavigation::State s = nav.state();
        s.searchOpen = true;
        nav.apply(s);
        QCOMPARE(int(nav.keyStep(Qt::Key_Escape, {}, Qt::NoModifier, true, false)), int(Step::CloseSearch));
        // The search text is still empty here, so Backspace has nothing to delete and closes the
        // search.
        QCOMPARE(int(nav.keyStep(Qt::Key_Backspace, {}, Qt::NoModifier, true, false)),
                 int(Step::CloseSearch));
        QCOMPARE(int(nav.itemKeyStep(u"a"_s, Qt::Key_Space, Qt::NoModifier)),
                 int(HomeNavigation::ItemKeyStep::LongPress));
    }

    // The running count of `changed` is the point: 2 after the two adds, 3 after invert(), 4 after
    // selectAll(), 5 after the first clear(). Calls that leave the ids as they were add nothing.
    void selectionKeepsTheOrderOfChoosingAndSignalsChangesOnly() {
        ItemSelection selection;
        QSignalSpy changed(&selection, &ItemSelection::idsChanged);
        QVERIFY(selection.add(u"b"_s));
        QVERIFY(selection.add(u"a"_s));
        // A duplicate is refused and keeps its first place, so the order stays b, a.
        QVERIFY(!selection.add(u"b"_s));
        QCOMPARE(selection.ids(), (QStringList{u"b"_s, u"a"_s}));
        QCOMPARE(changed.size(), 2);
        // An absent id and a list equal to the present one are both no change.
        selection.remove(u"zz"_s);
        selection.set({u"b"_s, u"a"_s});
        QCOMPARE(changed.size(), 2);
        // invert() and selectAll() take their ids from this function. With b and a chosen out of
        // a, b, c, inverting leaves c.
        selection.setSelectable([] { return QStringList{u"a"_s, u"b"_s, u"c"_s}; });
        selection.invert();
        QCOMPARE(selection.ids(), QStringList{u"c"_s});
        selection.selectAll();
        QCOMPARE(selection.count(), 3);
        QCOMPARE(changed.size(), 4);
        selection.clear();
        selection.clear();
        QCOMPARE(changed.size(), 5);
        QVERIFY(selection.isEmpty());
    }

    void reorderSessionMovesWithinItsGroupsAndEndsItsDrag() {
        ReorderSession session;
        SignalLog log(&session);
        // Before begin() there are no groups to move, and a drag cannot start. The log is not read
        // until after begin(), so its first check also proves that these refused calls sent
        // nothing.
        QVERIFY(!session.moveGroup(0, 1));
        session.dragStarted();
        QVERIFY(!session.dragging());
        // The number returned marks this run of the session; compactAfterFrame() is given it back
        // later to tell whether the run it was scheduled for is still on.
        const int generation = session.begin(
            {partGroup(u"A"_s, {partPrompt(u"a1"_s, u"A"_s, u"x"_s), partPrompt(u"a2"_s, u"A"_s, u"y"_s)}),
             partGroup(u"B"_s, {})},
            false);
        QCOMPARE(log.take(), (QStringList{u"activeChanged"_s, u"groupsChanged"_s}));
        // Two groups have the indices 0 and 1, so 2 is out of range. A move onto its own place is
        // refused as well, and neither sends a signal.
        QVERIFY(!session.moveGroup(0, 2));
        QVERIFY(!session.movePrompt(u"A"_s, 0, 0));
        QCOMPARE(log.take(), QStringList{});
        QVERIFY(session.movePrompt(u"A"_s, 0, 1));
        QCOMPARE(session.groups()->first().prompts.first().id, u"a2"_s);
        QVERIFY(session.moveGroup(1, 0));
        QCOMPARE(session.categoryOrder(), (QStringList{u"B"_s, u"A"_s}));
        session.toggleGroup(u"A"_s);
        QVERIFY(session.collapsedIds().contains(u"A"_s));
        // Moving a prompt, moving a group and collapsing one all report through groupsChanged,
        // which take() lists once.
        QCOMPARE(log.take(), QStringList{u"groupsChanged"_s});
        QVERIFY(session.compactAfterFrame(generation));
        session.dragStarted();
        QCOMPARE(log.take(), (QStringList{u"compactChanged"_s, u"draggingChanged"_s}));
        // The drag is still going on and the list is compact, so end() has to reset both along
        // with the session itself.
        session.end();
        QVERIFY(!session.dragging() && !session.compact() && !session.active());
        QCOMPARE(log.take(), (QStringList{u"activeChanged"_s, u"compactChanged"_s, u"draggingChanged"_s,
                                          u"groupsChanged"_s}));
        // A step scheduled for the ended session does nothing.
        QVERIFY(!session.compactAfterFrame(generation));
    }

    void barsFollowTheScrollingAndTheirSettings() {
        HomeBars bars;
        SignalLog log(&bars);
        bars.setContext(HomeBars::Context{true, true, true, true, false, false, true});
        // bottomShown and topHidden are missing because their values did not change: the bottom
        // bar counts as shown from the start.
        QCOMPARE(log.take(), (QStringList{u"bottomVisibleChanged"_s, u"desktopChanged"_s,
                                          u"floatingTopChanged"_s, u"pullToSyncChanged"_s}));
        QVERIFY(bars.bottomVisible() && !bars.stripVisible());
        // Scrolling on hides both bars; the strip stands in for the bottom one.
        bars.scrolled(300, false, false, 1);
        QVERIFY(!bars.bottomShown() && bars.topHidden() && bars.stripVisible() && !bars.bottomVisible());
        // The log is read after the second scroll, so it covers the move to 300 and the one to
        // 400.
        bars.scrolled(400, false, false, 1);
        QCOMPARE(log.take(), (QStringList{u"bottomShownChanged"_s, u"bottomVisibleChanged"_s,
                                          u"stripVisibleChanged"_s, u"topHiddenChanged"_s}));
        // Back a little: the bottom bar comes back, the top one with a scroll back.
        bars.scrolled(350, false, false, -1);
        QVERIFY(bars.bottomShown() && !bars.topHidden());
        // Hidden once more, so that the next context has a bar to bring back; had it been shown
        // already, the check after it would prove nothing.
        bars.scrolled(500, false, false, 1);
        QVERIFY(!bars.bottomShown());
        // A bar that does not hide on scroll is always shown.
        bars.setContext(HomeBars::Context{true, false, true, true, false, false, true});
        QVERIFY(bars.bottomShown() && bars.bottomVisible() && !bars.stripVisible());
        // Under the first context a scroll like this hid the bar.
        bars.scrolled(900, false, false, 1);
        QVERIFY(bars.bottomShown());
        // Off the plain list no bar is laid out.
        bars.setContext(HomeBars::Context{false, true, false, false, false, false, true});
        QVERIFY(!bars.bottomVisible() && !bars.stripVisible());
        // Drops what the context changes above sent, so the last check sees just the two calls
        // that follow, which repeat what already holds.
        log.take();
        bars.showBottom();
        bars.setContext(HomeBars::Context{false, true, false, false, false, false, true});
        QCOMPARE(log.take(), QStringList{});
    }

    void libraryCountsAndLoadState() {
        HomeLibrary library;
        SignalLog log(&library);
        CategoriesState categories;
        categories.loaded = true;
        categories.categories = {partCategory(u"A"_s, u"Work"_s)};
        PromptsState prompts;
        // The prompts are not loaded yet. loadChanged is sent because the categories are, but
        // loaded() waits for both.
        library.set(categories, prompts);
        QCOMPARE(log.take(), (QStringList{u"contentChanged"_s, u"loadChanged"_s}));
        QVERIFY(!library.loaded());
        prompts.loaded = true;
        prompts.prompts = {
            partPrompt(u"a1"_s, u"A"_s, u"One"_s),
            partPrompt(u"t1"_s, u"A"_s, u"Two"_s, StateFixture::at(u"2024-06-01T00:00:00Z"_s))};
        library.set(categories, prompts);
        QCOMPARE(log.take(), (QStringList{u"contentChanged"_s, u"loadChanged"_s}));
        QCOMPARE(library.liveCount(), 1);
        QCOMPARE(library.trashCount(), 1);
        // One category makes three entries, so two of them do not come from a category.
        QCOMPARE(library.filterEntries().size(), 3);
        QVERIFY(library.hasLivePrompt(u"a1"_s) && !library.hasLivePrompt(u"t1"_s));
        // The same library again: nothing to say.
        library.set(categories, prompts);
        QCOMPARE(log.take(), QStringList{});
    }

    void queryTextsFollowTheListAndTheFilter() {
        TranslationSettings translations;
        const AppTranslations& texts = *translations.currentTranslations();
        HomeLibrary library;
        CategoriesState categories;
        categories.loaded = true;
        categories.categories = {partCategory(u"A"_s, u"Work"_s)};
        PromptsState prompts;
        prompts.loaded = true;
        prompts.prompts = {partPrompt(u"a1"_s, u"A"_s, u"Alpha"_s), partPrompt(u"a2"_s, u"A"_s, u"Beta"_s)};
        library.set(categories, prompts);
        // Built from the library's prepared data, so the library is filled first.
        HomeQuery query(library.prepared());
        const PromptFilter inA{false, u"A"_s, {}};
        // The second argument holds the collapsed prompts: one of two is not all, both are.
        query.refilter(inA, {u"a1"_s});
        QVERIFY(!query.allCollapsed());
        query.refilter(inA, {u"a1"_s, u"a2"_s});
        QVERIFY(query.allCollapsed());
        // search() and refilter() set what is looked for, and update() then brings the texts in
        // line with it. Case is ignored: "alp" finds Alpha and not Beta.
        query.search(u"alp"_s);
        query.update(HomeQuery::Context{inA, true, true}, texts);
        QCOMPARE(query.visible().size(), 1);
        QCOMPARE(query.filterPosition(), 1);
        QCOMPARE(query.filterCategoryName(), u"Work"_s);
        QCOMPARE(query.hint(), texts.home().searchInCategory(u"Work"_s));
        QCOMPARE(query.emptyTextKey(), QString());
        // Made after the first update, so they count what the second one changes: the empty text,
        // but not the hint, since the category is the same.
        QSignalSpy empty(&query, &HomeQuery::emptyTextKeyChanged);
        QSignalSpy hint(&query, &HomeQuery::hintChanged);
        query.search(u"zzz"_s);
        query.update(HomeQuery::Context{inA, true, true}, texts);
        QCOMPARE(query.emptyTextKey(), u"libraryNoMatchingItemsIn"_s);
        QCOMPARE(empty.size(), 1);
        QCOMPARE(hint.size(), 0);
        // No prompt passes this filter even without a search, so the text is the one for no items,
        // not the one for no matches.
        query.refilter(PromptFilter{true, std::nullopt, {}}, {});
        query.search({});
        query.update(HomeQuery::Context{PromptFilter{true, std::nullopt, {}}, true, false}, texts);
        QCOMPARE(query.emptyTextKey(), u"libraryNoItems"_s);
        QCOMPARE(query.hint(), texts.text(u"librarySearch"_s));
        QVERIFY(query.beforeSearchEmpty());
        // Still loading: no empty text yet.
        query.update(HomeQuery::Context{PromptFilter{true, std::nullopt, {}}, false, false}, texts);
        QCOMPARE(query.emptyTextKey(), QString());
    }
};

// These parts need no window, so the test runs on a QCoreApplication and without a display.
QTEST_GUILESS_MAIN(TestHomeParts)
#include "tst_homeparts.moc"
