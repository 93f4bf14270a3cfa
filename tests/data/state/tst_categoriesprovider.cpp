// SPDX-License-Identifier: MIT
#include "data/state/CategoriesProvider.h"
#include "data/state/PromptListOrdering.h"
#include "data/state/PromptsProvider.h"
#include "tests/data/state/StateFixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace lw;
using lw::test::awaitTask;
using lw::test::StateFixture;

namespace {

// Checks how the category holder turns table rows into published state and dispatched actions into
// row changes. Each test seeds rows through the fixture, calls build() to start a holder and wait
// for its first list, dispatches actions, and then compares the stored rows, the holder's state
// and its log lines. Rows are read straight from the table, so they are current once an action's
// task is done, while the holder's state may follow later and is often waited for. Rows that the
// first list must contain have to be inserted before build().
PromptCategory category(const QString& id, const QString& origin = {}) {
    return PromptCategory{id,          origin.isEmpty() ? id : origin, u"Name "_s + id, 0x445566, 0xF002,
                          std::nullopt};
}

QStringList idsOf(const QList<PromptCategory>& categories) {
    QStringList ids;
    for (const auto& c : categories)
        ids.append(c.id);
    return ids;
}

} // namespace

class TestCategoriesProvider : public QObject {
    Q_OBJECT

  private:
    // Declared before the holder, which is built on the fixture's database, preferences, service
    // and catalog, so that it also outlives the holder on plain destruction.
    std::unique_ptr<StateFixture> f;
    std::unique_ptr<CategoriesProvider> holder;

    // Called by each test and not by init(), so that a test can add rows of its own before the
    // first list is read.
    void build() {
        holder = std::make_unique<CategoriesProvider>(f->preferences, *f->db, *f->service, f->catalog);
        QTRY_VERIFY(holder->state().loaded);
    }

    // Reads the table itself, not the holder's state. Looking up an id that is missing gives a
    // default row, so a test for absence has to ask contains().
    QHash<QString, PromptCategoryLocal> localRows() {
        QHash<QString, PromptCategoryLocal> byId;
        for (const auto& row : f->rows<PromptCategoriesLocalTable>())
            byId.insert(row.id, row);
        return byId;
    }

  private Q_SLOTS:
    // The gap between 0 and 4 tells counting from the highest place apart from counting rows: the
    // next new category gets 5, not 2.
    void init() {
        f = std::make_unique<StateFixture>();
        f->insertCategory<PromptCategoriesLocalCompanion>(u"a"_s, u"device-1"_s, 0);
        f->insertCategory<PromptCategoriesLocalCompanion>(u"b"_s, u"device-1"_s, 4);
    }

    void cleanup() {
        // The holder goes first, while the database and service it was built on still exist.
        holder.reset();
        f.reset();
    }

    void firstRowListIsLogged() {
        build();
        // Comparing the whole list also proves that the first load logs a single line. With
        // nothing held before, both rows count as added.
        QCOMPARE(f->messages(u"CategoriesProvider"_s),
                 QStringList{u"Category rows update: {source: local, userId: device-1, prevRowCount: 0, "
                             u"nextRowCount: 2, addedCount: 2, "
                             u"removedCount: 0, replaceDispatched: true, addedPreview: [a, b]}"_s});
    }

    void quickUpsertsGetConsecutiveSortOrders() {
        build();
        // Both are dispatched before either is awaited, so the second must take the first one's
        // claimed place into account: the highest stored place is 4, hence 5 and then 6.
        auto first = holder->dispatch(UpsertCategoryAction{category(u"n1"_s), false});
        auto second = holder->dispatch(UpsertCategoryAction{category(u"n2"_s), false});
        awaitTask(std::move(first));
        awaitTask(std::move(second));
        QCOMPARE(localRows().value(u"n1"_s).sortOrder, 5.0);
        QCOMPARE(localRows().value(u"n2"_s).sortOrder, 6.0);
        // an existing category keeps its place and creation time
        const DateTime created = localRows().value(u"a"_s).createdAt;
        // The holder should know the two new rows before an existing one is saved again.
        QTRY_COMPARE(holder->state().categories.size(), 4);
        awaitTask(holder->dispatch(UpsertCategoryAction{category(u"a"_s), true}));
        QCOMPARE(localRows().value(u"a"_s).sortOrder, 0.0);
        QCOMPARE(localRows().value(u"a"_s).createdAt, created);
    }

    void failedUpsertRestoresPendingAndLogs() {
        build();
        // The trigger makes each insert into the local table fail inside SQLite, so the error
        // travels the whole way from the statement through the action's task.
        awaitTask(f->sync->execute(
            u"CREATE TRIGGER refuse BEFORE INSERT ON prompt_categories_local BEGIN SELECT RAISE(ABORT, 'refused'); END"_s));
        // Drops the lines of the first load, so that the exact comparison below sees the failure
        // alone.
        f->logs.clear();
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 awaitTask(holder->dispatch(UpsertCategoryAction{category(u"x"_s), false})));
        // A place claimed for a row that was never stored must be given back, or later categories
        // would be numbered after it.
        QVERIFY(holder->pendingSortOrders().isEmpty());
        QCOMPARE(f->messages(u"CategoriesProvider"_s),
                 QStringList{u"Failed to upsert category x (useLocal: true, reassignSortOrder: false)"_s});
        f->logs.clear();
        // A failing batch gives back the places of both categories and logs one line for the
        // batch, not one for each category.
        QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(holder->dispatch(UpsertCategoriesAction{
                                                     {category(u"y"_s), category(u"z"_s)}, true, true})));
        QVERIFY(holder->pendingSortOrders().isEmpty());
        QCOMPARE(
            f->messages(u"CategoriesProvider"_s),
            QStringList{
                u"Failed to upsert categories batch (count: 2, useLocal: true, reassignSortOrder: true)"_s});
    }

    // As with prompts: a rename keeps the stored place, which a download may have
    // changed after the holder last read it.
    void renameKeepsTheStoredPlace() {
        build();
        PromptCategory renamed = holder->state().categories.last();
        QCOMPARE(renamed.id, u"b"_s);
        PromptCategoriesLocalCompanion moved;
        // Differs from the 4 that the holder read at the start, so writing back the remembered
        // place would show.
        moved.sortOrder = 9.0;
        awaitTask(f->db->update(idEquals(u"b"_s), moved));
        renamed.name = u"Renamed"_s;
        awaitTask(holder->dispatch(UpsertCategoryAction{renamed, false}));
        QCOMPARE(localRows().value(u"b"_s).name, u"Renamed"_s);
        QCOMPARE(localRows().value(u"b"_s).sortOrder, 9.0);
    }

    void sampleLinkedCategoryIsStoredEmptyUntilEdited() {
        // The fixture stores the name "Category s", yet the record shows the catalog's name: the
        // sample origin decides. Place 9 puts the row last.
        f->insertCategory<PromptCategoriesLocalCompanion>(u"s"_s, u"device-1"_s, 9, std::nullopt,
                                                          u"sample:writing"_s);
        build();
        const PromptCategory shown = holder->state().categories.last();
        QCOMPARE(shown.name, u"Writing"_s);
        // Saved without a change, the name still equals the catalog's, so an empty name is stored
        // and the row goes on following the interface language.
        awaitTask(holder->dispatch(UpsertCategoryAction{shown, false}));
        QCOMPARE(localRows().value(u"s"_s).name, QString());
        QCOMPARE(localRows().value(u"s"_s).originId, u"sample:writing"_s);

        f->catalog.german = true;
        // Changing the catalog's language tells the holder nothing. The records are made again
        // here, and the state is new on return, with no wait.
        holder->remapCategoryRows();
        QCOMPARE(holder->state().categories.last().name, u"Schreiben"_s);

        PromptCategory renamed = holder->state().categories.last();
        renamed.name = u"Mine"_s;
        awaitTask(holder->dispatch(UpsertCategoryAction{renamed, false}));
        QCOMPARE(localRows().value(u"s"_s).name, u"Mine"_s);
        // With its sample origin kept, the row would show the catalog's name again in place of the
        // user's, so an edit also cuts that link.
        QVERIFY(!localRows().value(u"s"_s).originId.startsWith(u"sample:"_s));
    }

    void togglingSyncLogsAndReloads() {
        // By place alone the order would be k (1), m (5). Naming m as merged must bring it to the
        // front, so the two rules give different lists.
        f->insertCategory<PromptCategoriesCompanion>(u"m"_s, u"user-a"_s, 5);
        f->insertCategory<PromptCategoriesCompanion>(u"k"_s, u"user-a"_s, 1);
        build();
        // Attached after the first load, so that it counts only the states of the switch.
        QSignalSpy spy(holder.get(), &CategoriesProvider::stateChanged);
        f->service->mergedCategories = {u"m"_s};
        f->logs.clear();
        f->service->setSyncEnabled(true);
        // A switch publishes twice: first an unloaded state, so that the old source's rows are not
        // taken for the new one's, then the loaded list.
        QTRY_COMPARE(spy.count(), 2);
        QVERIFY(!spy.at(0).at(0).value<CategoriesState>().loaded);
        QCOMPARE(idsOf(spy.at(1).at(0).value<CategoriesState>().categories), (QStringList{u"m"_s, u"k"_s}));
        const QStringList messages = f->messages(u"CategoriesProvider"_s);
        QCOMPARE(messages.at(0),
                 u"Category data source changed: local -> sync, userId=user-a, reason=sync enabled"_s);
        QVERIFY2(messages.at(1).contains(u"mergeLocalCount: 1, replaceDispatched: true"_s),
                 qPrintable(messages.at(1)));
    }

    void restoreAndPurge() {
        const DateTime trashed = StateFixture::at(u"2024-02-01T00:00:00Z"_s);
        // t1 is alone with its origin, while t2 shares one with the live t3. Restoring both may
        // bring back t1 only, since an origin has at most one live row.
        f->insertCategory<PromptCategoriesLocalCompanion>(u"t1"_s, u"device-1"_s, 5, trashed, u"same"_s);
        f->insertCategory<PromptCategoriesLocalCompanion>(u"t2"_s, u"device-1"_s, 6, trashed, u"taken"_s);
        f->insertCategory<PromptCategoriesLocalCompanion>(u"t3"_s, u"device-1"_s, 7, std::nullopt,
                                                          u"taken"_s);
        build();
        awaitTask(holder->dispatch(
            RestoreCategoriesAction{[](const PromptCategory& c) { return c.whenDeleted.has_value(); }}));
        QVERIFY(!localRows().value(u"t1"_s).deletedAt);
        QVERIFY(localRows().value(u"t2"_s).deletedAt); // a live row of its origin exists
        // Index 2 is t1: the places are a 0, b 4, t1 5.
        QTRY_VERIFY(!holder->state().categories.at(2).whenDeleted);

        const QSet<QString> inUse{u"a"_s};
        // After the restore t2 is the one category still in the trash, and it is not in use, so it
        // goes; a, b, t1 and t3 remain.
        awaitTask(holder->dispatch(PurgeCategoriesAction{
            [inUse](const PromptCategory& c) { return isUnusedTrashedCategory(c, inUse); }}));
        QVERIFY(!localRows().contains(u"t2"_s));
        QCOMPARE(localRows().size(), 4);
    }

    void reorderWritesOnlyMovedRows() {
        build();
        const DateTime aUpdated = localRows().value(u"a"_s).updatedAt;
        // The update time is read beforehand because an unchanged place alone would not show that
        // the row was left unwritten.
        awaitTask(holder->dispatch(ReorderCategoriesAction{{u"a"_s, u"b"_s}}));
        QCOMPARE(localRows().value(u"b"_s).sortOrder, 4.0); // same order: nothing written
        // Ids left out follow in their current order, so this means b, a. Moving b is enough: it
        // gets the first place minus one, 0 - 1 = -1.
        awaitTask(holder->dispatch(ReorderCategoriesAction{{u"b"_s}}));
        // b goes in front of a; a keeps its place and is not written
        QCOMPARE(localRows().value(u"b"_s).sortOrder, -1.0);
        QCOMPARE(localRows().value(u"a"_s).sortOrder, 0.0);
        QCOMPARE(localRows().value(u"a"_s).updatedAt, aUpdated);
        QTRY_COMPARE(idsOf(holder->state().categories), (QStringList{u"b"_s, u"a"_s}));
    }

    // Category deletion runs on the prompt holder: a category with live prompts goes to
    // the trash with them, one without is deleted with its trashed prompts.
    void deleteCategories() {
        const DateTime earlier = StateFixture::at(u"2024-01-01T00:00:00Z"_s);
        // Category a holds a live and a trashed prompt, b only a trashed one, so the two take
        // different paths below.
        f->insertPrompt<PromptEntriesLocalCompanion>(u"live"_s, u"device-1"_s, 0, std::nullopt, {}, u"a"_s);
        f->insertPrompt<PromptEntriesLocalCompanion>(u"old"_s, u"device-1"_s, 1, earlier, {}, u"a"_s);
        f->insertPrompt<PromptEntriesLocalCompanion>(u"gone"_s, u"device-1"_s, 2, earlier, {}, u"b"_s);
        f->preferences.values.insert(u"prompt_inputs_old"_s, u"{}"_s);
        PromptsProvider prompts(f->preferences, *f->db, *f->service, f->catalog);
        QTRY_COMPARE(prompts.state().prompts.size(), 3);
        const DateTime time = StateFixture::at(u"2024-08-01T00:00:00Z"_s);
        // The empty id is mixed in to show that it does not disturb the handling of the other two.
        awaitTask(prompts.dispatch(DeleteCategoriesAction{{u"a"_s, u"b"_s, QString()}, time}));
        QCOMPARE(localRows().value(u"a"_s).deletedAt, std::optional<DateTime>(time));
        QVERIFY(!localRows().contains(u"b"_s));
        QHash<QString, PromptEntryLocal> rows;
        for (const auto& row : f->rows<PromptEntriesLocalTable>())
            rows.insert(row.id, row);
        QCOMPARE(rows.value(u"live"_s).deletedAt, std::optional<DateTime>(time));
        // A prompt that was already in the trash keeps its own deletion time and does not take
        // that of the category.
        QCOMPARE(rows.value(u"old"_s).deletedAt, std::optional<DateTime>(earlier));
        QVERIFY(!rows.contains(u"gone"_s));
        // The remembered inputs go although the prompt's row stays in the trash.
        QVERIFY(!f->preferences.values.contains(u"prompt_inputs_old"_s));
    }
};

// No GUI is needed, so a core application runs the event loop. The moc include below is required
// because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestCategoriesProvider)
#include "tst_categoriesprovider.moc"
