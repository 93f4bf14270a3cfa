// SPDX-License-Identifier: MIT
#include "data/NowUtc.h"
#include "data/state/PromptUiPreferences.h"
#include "data/state/PromptsProvider.h"
#include "engine/text/IdGenerator.h"
#include "tests/data/state/StateFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace lw;
using lw::test::awaitTask;
using lw::test::idsOf;
using lw::test::StateFixture;

namespace {

// Checks the prompt holder from both sides: actions dispatched to it must change the right rows,
// and changes made in the tables must reach its published state. build() starts a holder on the
// rows seeded so far and waits for the first list, with a signal spy counting the states from then
// on. Tests clear the spy, act, and compare the rows, the state, the preferences and the log.
// Where the number of states matters, the fixture's drain() runs first, so that a late extra state
// is not missed. A table of row changes drives one test that compares a long-running holder with a
// fresh one.
PromptEntry newPrompt(const QString& id, const QString& categoryId = u"c1"_s) {
    return PromptEntry{id,
                       id,
                       u"Title "_s + id,
                       u"Text "_s + id,
                       categoryId,
                       StateFixture::at(u"2024-05-01T10:00:00Z"_s),
                       std::nullopt};
}

// A change made straight in the table, as another writer would make it.
struct RowChange {
    const char* name;
    // Returns when the write is done, not when the holder has seen it; the test drains afterwards.
    std::function<void(StateFixture&)> apply;
    // Whether the records change (and a new state goes out).
    bool publishes;
    // What the row list's log line tells of ids that came and went.
    QString logged;
};

// The callback fills in the columns to change, and those it leaves alone keep their stored values.
// The write goes past the holder, which learns of it only by reading the rows again.
template <typename Set> void updatePrompt(StateFixture& f, const QString& id, Set set) {
    PromptEntriesLocalCompanion c;
    set(c);
    awaitTask(f.db->update(idEquals(id), c));
}

// The changes expect prompts p1 to p5 at places 0 to 4. The list is built once, and test rows
// refer to its entries by index, so both functions of the test see the same order.
const std::vector<RowChange>& rowChanges() {
    using C = PromptEntriesLocalCompanion;
    // The number in a sort order change decides the outcome: p1 at 10 moves behind p5 and is
    // published, while p5 going from 4 to 4.5 stays last, so the visible list is the same and
    // nothing goes out.
    static const std::vector<RowChange> changes{
        {"title", [](StateFixture& f) { updatePrompt(f, u"p3"_s, [](C& c) { c.title = u"New title"_s; }); },
         true, u"addedCount: 0, removedCount: 0"_s},
        {"text", [](StateFixture& f) { updatePrompt(f, u"p2"_s, [](C& c) { c.prompt = u"New text"_s; }); },
         true, u"addedCount: 0, removedCount: 0"_s},
        {"category", [](StateFixture& f) { updatePrompt(f, u"p4"_s, [](C& c) { c.categoryId = u"c2"_s; }); },
         true, u"addedCount: 0, removedCount: 0"_s},
        {"trashed",
         [](StateFixture& f) {
             updatePrompt(f, u"p2"_s,
                          [](C& c) { c.deletedAt = StateFixture::at(u"2024-06-01T00:00:00Z"_s); });
         },
         true, u"addedCount: 0, removedCount: 0"_s},
        {"sort order only, and the row moves",
         [](StateFixture& f) { updatePrompt(f, u"p1"_s, [](C& c) { c.sortOrder = 10.0; }); }, true,
         u"addedCount: 0, removedCount: 0"_s},
        {"sort order only, and the row stays",
         [](StateFixture& f) { updatePrompt(f, u"p5"_s, [](C& c) { c.sortOrder = 4.5; }); },
         false,
         {}},
        {"update time only",
         [](StateFixture& f) {
             // The update time is not a difference a new state is published for, so this write
             // must pass without one.
             updatePrompt(f, u"p3"_s,
                          [](C& c) { c.updatedAt = StateFixture::at(u"2024-07-01T00:00:00Z"_s); });
         },
         false,
         {}},
        {"two rows swap places in one write",
         [](StateFixture& f) {
             // One transaction makes this one commit, so the holder has to publish once. With p2
             // at 3.5 and p4 at 0.5 the order becomes p1, p4, p3, p2, p5.
             awaitTask(f.db->transaction([](DatabaseSession& tx) -> QCoro::Task<> {
                 C later;
                 later.sortOrder = 3.5;
                 co_await tx.update(idEquals(u"p2"_s), later);
                 C first;
                 first.sortOrder = 0.5;
                 co_await tx.update(idEquals(u"p4"_s), first);
             }));
         },
         true, u"addedCount: 0, removedCount: 0"_s},
        {"a row goes from the middle",
         [](StateFixture& f) { awaitTask(f.db->deleteWhere<PromptEntriesLocalTable>(idEquals(u"p3"_s))); },
         true, u"addedCount: 0, removedCount: 1, replaceDispatched: true, removedPreview: [p3]"_s},
        {"a row comes in the middle",
         [](StateFixture& f) { f.insertPrompt<PromptEntriesLocalCompanion>(u"p6"_s, u"device-1"_s, 1.5); },
         true, u"addedCount: 1, removedCount: 0, replaceDispatched: true, addedPreview: [p6]"_s},
    };
    return changes;
}

} // namespace

class TestPromptsProvider : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<StateFixture> f;
    std::unique_ptr<PromptsProvider> holder;
    // Declared last, so it is destroyed before the holder it listens to.
    std::unique_ptr<QSignalSpy> spy;

    void build() {
        holder = std::make_unique<PromptsProvider>(f->preferences, *f->db, *f->service, f->catalog);
        // Attached before the first list is waited for, so the state of that load may be counted
        // too; tests that count clear the spy first.
        spy = std::make_unique<QSignalSpy>(holder.get(), &PromptsProvider::stateChanged);
        QTRY_VERIFY(holder->state().loaded);
    }

    // One new state for the write, and no second one once what the write set going has
    // run out.
    void expectOnePublish() {
        QTRY_COMPARE(spy->count(), 1);
        // Waiting for a count of one ends at the first state. Only after the drain does a second
        // look prove that no other followed.
        f->drain();
        QCOMPARE(spy->count(), 1);
        // Leaves the count at zero, so the check can be called after each step in turn.
        spy->clear();
    }

    // A missing id yields a default row from value(), so absence is checked with contains().
    QHash<QString, PromptEntryLocal> localRows() {
        QHash<QString, PromptEntryLocal> byId;
        for (const auto& row : f->rows<PromptEntriesLocalTable>())
            byId.insert(row.id, row);
        return byId;
    }

  private Q_SLOTS:
    // The local table gets three prompts and the synced one a single prompt under another user, so
    // the ids in the state tell which source the holder reads.
    void init() {
        f = std::make_unique<StateFixture>();
        f->insertPrompt<PromptEntriesLocalCompanion>(u"p1"_s, u"device-1"_s, 0);
        f->insertPrompt<PromptEntriesLocalCompanion>(u"p2"_s, u"device-1"_s, 1);
        f->insertPrompt<PromptEntriesLocalCompanion>(u"p3"_s, u"device-1"_s, 2);
        f->insertPrompt<PromptEntriesCompanion>(u"s1"_s, u"user-a"_s, 0);
    }

    void cleanup() {
        // Reverse order of creation: the spy before the holder, and the holder before the database
        // and service it was built on.
        spy.reset();
        holder.reset();
        f.reset();
    }

    // The steps build on one another: the prompt saved first is reordered and purged later, and
    // each step relies on the spy having been cleared by the one before.
    void eachWriteChangesRowsAndPublishesOnce() {
        build();
        QCOMPARE(idsOf(holder->state().prompts), (QStringList{u"p1"_s, u"p2"_s, u"p3"_s}));
        spy->clear();

        // save: a new prompt goes last and starts collapsed
        awaitTask(holder->dispatch(SavePromptAction{newPrompt(u"p4"_s), false, false}));
        expectOnePublish();
        // The highest place so far is 2, so the new prompt gets 3.
        QCOMPARE(localRows().value(u"p4"_s).sortOrder, 3.0);
        QCOMPARE(localRows().value(u"p4"_s).userId, u"device-1"_s);
        QCOMPARE(localRows().value(u"p4"_s).lastModifiedBy, u"device-1"_s);
        QCOMPARE(idsOf(holder->state().prompts).last(), u"p4"_s);
        QVERIFY(holder->state().collapsedIds.contains(u"p4"_s));
        // The collapsed flag is stored in the preferences as well as published in the state.
        QCOMPARE(f->preferences.readStringList(u"collapsed_prompt_ids"_s), QStringList{u"p4"_s});

        // trash
        const DateTime trashTime = StateFixture::at(u"2024-06-01T12:00:00.250000Z"_s);
        f->preferences.values.insert(u"prompt_inputs_p1"_s, u"{}"_s);
        // The second entry belongs to a prompt that stays live; it must survive the first one's
        // trashing.
        f->preferences.values.insert(u"prompt_inputs_p2"_s, u"{}"_s);
        awaitTask(holder->dispatch(
            TrashPromptsAction{[](const PromptEntry& p) { return p.id == u"p1"_s; }, trashTime}));
        expectOnePublish();
        QCOMPARE(localRows().value(u"p1"_s).deletedAt, std::optional<DateTime>(trashTime));
        // The row's update time is the given deletion time itself, with its fraction of a second,
        // not a second reading of the clock.
        QCOMPARE(localRows().value(u"p1"_s).updatedAt, trashTime);
        QVERIFY(holder->state().prompts.first().whenDeleted);
        QVERIFY(!f->preferences.values.contains(u"prompt_inputs_p1"_s));
        QVERIFY(f->preferences.values.contains(u"prompt_inputs_p2"_s));

        // restore
        awaitTask(holder->dispatch(
            TrashPromptsAction{[](const PromptEntry& p) { return p.id == u"p1"_s; }, std::nullopt}));
        expectOnePublish();
        QVERIFY(!localRows().value(u"p1"_s).deletedAt);
        // A restore carries no time of its own, so the row is stamped anew, later than when it was
        // trashed.
        QVERIFY(localRows().value(u"p1"_s).updatedAt > trashTime);
        QVERIFY(!holder->state().prompts.first().whenDeleted);

        // reorder: the named ids first, the rest in current order; only the moved row is
        // written (in front of the first), the others keep their places and times
        const DateTime p1Updated = localRows().value(u"p1"_s).updatedAt;
        // Noted before the reorder, to prove that rows which keep their relative order are not
        // written.
        const DateTime p4Updated = localRows().value(u"p4"_s).updatedAt;
        const double p1Place = localRows().value(u"p1"_s).sortOrder;
        // The unknown id is skipped. The named p3 and p1 lead, and p2 and p4 follow in their
        // current order.
        awaitTask(holder->dispatch(ReorderPromptsAction{{u"p3"_s, u"missing"_s, u"p1"_s}}));
        expectOnePublish();
        QCOMPARE(idsOf(holder->state().prompts), (QStringList{u"p3"_s, u"p1"_s, u"p2"_s, u"p4"_s}));
        // Setting p3 just in front of p1, at 0 - 1 = -1, gives the whole new order with one write.
        QCOMPARE(localRows().value(u"p3"_s).sortOrder, p1Place - 1);
        QCOMPARE(localRows().value(u"p1"_s).sortOrder, p1Place);
        QCOMPARE(localRows().value(u"p1"_s).updatedAt, p1Updated);
        QCOMPARE(localRows().value(u"p4"_s).updatedAt, p4Updated);

        // purge: the row, its collapsed flag and its inputs go
        f->preferences.values.insert(u"prompt_inputs_p4"_s, u"{}"_s);
        awaitTask(holder->dispatch(PurgePromptsAction{[](const PromptEntry& p) { return p.id == u"p4"_s; }}));
        expectOnePublish();
        QVERIFY(!localRows().contains(u"p4"_s));
        QVERIFY(!holder->state().collapsedIds.contains(u"p4"_s));
        // An empty list is stored; were the key gone, the read would give no value and the
        // comparison would fail.
        QCOMPARE(f->preferences.readStringList(u"collapsed_prompt_ids"_s), QStringList());
        QVERIFY(!f->preferences.values.contains(u"prompt_inputs_p4"_s));
    }

    void noMatchWritesNothing() {
        build();
        spy->clear();
        // Whole rows are compared at the end, so a write that touched nothing but an update time
        // would show as well.
        const auto before = f->rows<PromptEntriesLocalTable>();
        const PromptPredicate none = [](const PromptEntry&) { return false; };
        awaitTask(holder->dispatch(TrashPromptsAction{none, nowUtc()}));
        // Without a time the same action is a restore, so both directions are tried with a
        // predicate that matches nothing.
        awaitTask(holder->dispatch(TrashPromptsAction{none, std::nullopt}));
        awaitTask(holder->dispatch(PurgePromptsAction{none}));
        // This is the order the prompts already have, so there is no row to move.
        awaitTask(holder->dispatch(ReorderPromptsAction{{u"p1"_s, u"p2"_s, u"p3"_s}}));
        // A count of zero proves something only after any re-read that was set going has finished.
        f->drain();
        QCOMPARE(spy->count(), 0);
        QCOMPARE(f->rows<PromptEntriesLocalTable>(), before);
    }

    void togglingSyncSwitchesTheTablePair() {
        build();
        spy->clear();
        f->logs.clear();
        f->service->setSyncEnabled(true);
        // The switch publishes an unloaded, empty state at once and the new table's list after it,
        // so local prompts never pass for synced ones.
        QTRY_COMPARE(spy->count(), 2);
        const auto first = spy->at(0).at(0).value<PromptsState>();
        QVERIFY(!first.loaded);
        QVERIFY(first.prompts.isEmpty());
        const auto second = spy->at(1).at(0).value<PromptsState>();
        QVERIFY(second.loaded);
        QCOMPARE(idsOf(second.prompts), QStringList{u"s1"_s});
        // The first() and at(1) also fix the order: the change of source is logged before the rows
        // it brings.
        QCOMPARE(f->messages(u"PromptsProvider"_s).first(),
                 u"Prompt data source changed: local -> sync, userId=user-a, reason=sync enabled"_s);
        QCOMPARE(f->messages(u"PromptsProvider"_s).at(1),
                 u"Prompt rows update: {source: sync, userId: user-a, prevRowCount: 0, nextRowCount: 1, "
                 u"addedCount: 1, removedCount: 0, "
                 u"mergeLocalCount: 0, replaceDispatched: true, addedPreview: [s1]}"_s);

        // A second cue with nothing changed does nothing: the cue is handled (it is queued)
        // and what a switch would set going has run out before the count is read.
        Q_EMIT f->service->signedIn(true);
        // Delivers the queued cue; without this the drain could finish before the holder has
        // handled it.
        QCoreApplication::processEvents();
        f->drain();
        QCOMPARE(spy->count(), 2);

        // Writes now go to the synced table under the active user.
        awaitTask(holder->dispatch(SavePromptAction{newPrompt(u"n1"_s), false, true}));
        // The rows come sorted by place: s1 is at 0 and the new prompt goes behind it, so the last
        // one is the prompt just saved.
        const auto synced = f->rows<PromptEntriesTable>();
        QCOMPARE(synced.size(), 2);
        QCOMPARE(synced.last().userId, u"user-a"_s);
    }

    // Prompts merged from this device come first in sync mode, also when the records are
    // made again for a new interface language.
    void mergedPromptsStayFirstWhenRemapped() {
        // By place the order would be s1, s2, s3. Naming the last one as merged makes its move to
        // the front visible.
        f->insertPrompt<PromptEntriesCompanion>(u"s2"_s, u"user-a"_s, 1);
        f->insertPrompt<PromptEntriesCompanion>(u"s3"_s, u"user-a"_s, 2);
        f->service->mergedPrompts = {u"s3"_s};
        // Set before the holder exists, so it starts in sync mode and there is no switch to wait
        // for.
        f->service->enabled = true;
        build();
        const QStringList merged{u"s3"_s, u"s1"_s, u"s2"_s};
        QCOMPARE(idsOf(holder->state().prompts), merged);
        holder->remapPromptRows();
        // Compared without waiting: the records are made again within the call, and the merged
        // order has to be applied to them once more.
        QCOMPARE(idsOf(holder->state().prompts), merged);
    }

    void quickSavesGetConsecutiveSortOrders() {
        build();
        // Neither save is awaited before the other is dispatched, so the second must count from
        // the place claimed by the first: 2 is the highest stored, giving 3 and 4.
        auto first = holder->dispatch(SavePromptAction{newPrompt(u"a"_s), false, true});
        auto second = holder->dispatch(SavePromptAction{newPrompt(u"b"_s), false, true});
        awaitTask(std::move(first));
        awaitTask(std::move(second));
        QCOMPARE(localRows().value(u"a"_s).sortOrder, 3.0);
        QCOMPARE(localRows().value(u"b"_s).sortOrder, 4.0);
        // With the flag set the prompt goes on top: the lowest place is 0, so it gets -1.
        auto top = holder->dispatch(SavePromptAction{newPrompt(u"c"_s), true, true});
        awaitTask(std::move(top));
        QCOMPARE(localRows().value(u"c"_s).sortOrder, -1.0);
    }

    void failedSaveRestoresPendingAndLogs() {
        build();
        // The trigger refuses inserts at the database, after the holder has already claimed a
        // place for the new prompt.
        awaitTask(f->sync->execute(
            u"CREATE TRIGGER refuse_insert BEFORE INSERT ON prompt_entries_local BEGIN SELECT RAISE(ABORT, 'refused'); END"_s));
        // The comparison is with a snapshot, so it demands the earlier claims exactly as they
        // were, whatever they held.
        const auto pendingBefore = holder->pendingSortOrders();
        f->logs.clear();
        QVERIFY_THROWS_EXCEPTION(
            std::exception, awaitTask(holder->dispatch(SavePromptAction{newPrompt(u"x"_s), false, false})));
        QCOMPARE(holder->pendingSortOrders(), pendingBefore);
        // A save with these flags starts a new prompt collapsed, as the first step of the write
        // test shows. A failed one must not leave that flag behind for a prompt that does not
        // exist.
        QVERIFY(!holder->collapsedIds().contains(u"x"_s));
        // Takes the first warning, since the threshold lets lines of other levels through as well.
        const auto warning = std::find_if(f->logs.cbegin(), f->logs.cend(),
                                          [](const LogRecord& r) { return r.level == LogLevel::Warning; });
        QVERIFY(warning != f->logs.cend());
        QCOMPARE(warning->loggerName, u"PromptsProvider"_s);
        QCOMPARE(warning->message, u"Failed to upsert prompt x (useLocal: true, reassignSortOrder: false)"_s);
        // The presence of the error is checked before it is read. It has to carry the trigger's
        // own text, so that the log tells why the save failed.
        QVERIFY(warning->error && warning->error->contains(u"refused"_s));

        f->logs.clear();
        // A batch gives back the places of both prompts and is reported in one line with its
        // count.
        QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(holder->dispatch(SavePromptsAction{
                                                     {newPrompt(u"y"_s), newPrompt(u"z"_s)}, true, true})));
        QCOMPARE(holder->pendingSortOrders(), pendingBefore);
        QCOMPARE(
            f->messages(u"PromptsProvider"_s),
            QStringList{
                u"Failed to upsert prompts batch (count: 2, useLocal: true, reassignSortOrder: true)"_s});
    }

    void batchSavePlacesInListOrder() {
        build();
        awaitTask(holder->dispatch(
            SavePromptsAction{{newPrompt(u"a"_s), newPrompt(u"b"_s), newPrompt(u"p1"_s)}, true, false}));
        QCOMPARE(localRows().value(u"a"_s).sortOrder, -1.0);
        QCOMPARE(localRows().value(u"b"_s).sortOrder, -2.0);
        QCOMPARE(localRows().value(u"p1"_s).sortOrder, -3.0);
        // only the new ones start collapsed
        QCOMPARE(holder->collapsedIds(), (QStringList{u"a"_s, u"b"_s}));
    }

    // The old account's preferences cannot be removed: the switch still happens, and
    // writes carry the new account's id into the synced tables.
    void accountChangeSwitchesEvenWhenClearingFails() {
        // The holder starts in sync mode under the first account; the row of the second account
        // must not appear until the switch.
        f->service->enabled = true;
        f->insertPrompt<PromptEntriesCompanion>(u"b1"_s, u"user-b"_s, 0);
        build();
        QCOMPARE(idsOf(holder->state().prompts), QStringList{u"s1"_s});
        // The new id has to be in place before the cue, because the holder asks the preferences
        // for the active user when it handles the cue.
        f->preferences.activeUserId = u"user-b"_s;
        // Removing a preference now throws, which is what clearing the old account's settings runs
        // into.
        f->preferences.failRemovals = true;
        f->logs.clear();
        Q_EMIT f->service->signedIn(true);
        QTRY_COMPARE(idsOf(holder->state().prompts), QStringList{u"b1"_s});
        const QStringList messages = f->messages(u"PromptsProvider"_s);
        QCOMPARE(messages.at(0), u"Failed to clear prompt UI preferences"_s);
        // The source stays the synced tables, but the user is another one, and that alone is
        // reason enough to switch. The failure to clear is logged first.
        QCOMPARE(messages.at(1), u"Prompt data source changed: sync -> sync, userId=user-b, reason=auth"_s);
        awaitTask(holder->dispatch(SavePromptAction{newPrompt(u"n1"_s), false, true}));
        const auto synced = f->rows<PromptEntriesTable>();
        const auto saved = std::find_if(synced.cbegin(), synced.cend(),
                                        [](const PromptEntryRow& r) { return r.id == u"n1"_s; });
        QVERIFY(saved != synced.cend());
        QCOMPARE(saved->userId, u"user-b"_s);
    }

    void rowListsPruneCollapsedIdsAndInputs() {
        // The stored list names p1 twice and an id without a row: the duplicate and the dead id
        // both have to go, leaving p1 once.
        f->preferences.values.insert(u"collapsed_prompt_ids"_s, QStringList{u"p1"_s, u"gone"_s, u"p1"_s});
        f->preferences.values.insert(u"prompt_inputs_p2"_s, u"{}"_s);
        f->preferences.values.insert(u"prompt_inputs_gone"_s, u"{}"_s);
        build();
        QCOMPARE(holder->state().collapsedIds, QSet<QString>{u"p1"_s});
        // The state is already right when the list is loaded, while the cleaned preferences are
        // written afterwards, so the stored values are waited for.
        QTRY_COMPARE(f->preferences.readStringList(u"collapsed_prompt_ids"_s), QStringList{u"p1"_s});
        QTRY_VERIFY(!f->preferences.values.contains(u"prompt_inputs_gone"_s));
        // This prompt still has a row, so its inputs must outlive the pruning.
        QVERIFY(f->preferences.values.contains(u"prompt_inputs_p2"_s));
    }

    // Through the holder: one transaction, the category first, each origin at most once.
    // Editing only the title of a sample copy sends the title as the change: the
    // sample's texts that the copy now stores go first, stamped right after the row's
    // last write, so another device's earlier edit of the text still wins at the
    // account. The creation time never travels with an edit.
    void titleEditOfASampleCopyChangesOnlyTheTitle() {
        PromptEntriesCompanion copy;
        copy.id = u"sc"_s;
        copy.userId = u"user-a"_s;
        copy.originId = u"sample:writing.quick_proofread"_s;
        copy.categoryId = u"c1"_s;
        // Empty texts in a row with a sample origin mean that the catalog's texts are shown.
        copy.title = QString();
        copy.prompt = QString();
        copy.createdAt = StateFixture::at(u"2024-03-01T08:00:00Z"_s);
        copy.updatedAt = StateFixture::at(u"2024-03-02T08:00:00Z"_s);
        copy.sortOrder = 1.0;
        awaitTask(f->db->insert(copy));
        // As a download stores it: the same instants in the server's text form.
        awaitTask(f->sync->execute(
            u"UPDATE prompt_entries SET created_at = '2024-03-01T08:00:00+00:00' WHERE id = 'sc'"_s));
        // PowerSync records local writes in this table for upload. Emptied here, it will hold only
        // what the edit adds, not the seeding.
        awaitTask(f->sync->execute(u"DELETE FROM ps_crud"_s));
        build();
        // The copy belongs to the synced table, so the holder is switched to it after its first
        // local list.
        f->service->setSyncEnabled(true);
        // Being loaded is not enough, since the local list was loaded too. That one has three
        // prompts, while the synced one has two, s1 and the copy.
        QTRY_VERIFY(holder->state().loaded && holder->state().prompts.size() == 2);
        PromptEntry edited;
        for (const PromptEntry& prompt : holder->state().prompts) {
            if (prompt.id == u"sc"_s)
                edited = prompt;
        }
        // The row stores an empty text, so this one came from the catalog; the edit below then
        // saves a record that carries it.
        QCOMPARE(edited.prompt, u"Fix {{text}}"_s);
        edited.title = u"My proofread"_s;
        awaitTask(holder->dispatch(SavePromptAction{edited, false, true}));

        // Sorted by id, the entries come in the order they were written, which the checks on the
        // first and second patch depend on.
        const QueryResult queued = awaitTask(f->sync->getAll(u"SELECT data FROM ps_crud ORDER BY id"_s));
        QList<QJsonObject> patches;
        // Each entry is a JSON object whose inner "data" object holds the changed columns.
        for (const QVariantList& row : queued.rows)
            patches.append(
                QJsonDocument::fromJson(row.first().toString().toUtf8()).object().value("data").toObject());
        // One patch detaches the copy from its sample, the other carries the edit itself.
        QCOMPARE(patches.size(), 2);
        QStringList detached = patches[0].keys();
        detached.sort();
        // Both sample texts are written out, because after the origin changes the catalog no
        // longer supplies them. The creation time is not among the keys.
        QCOMPARE(detached, (QStringList{u"origin_id"_s, u"prompt"_s, u"title"_s, u"updated_at"_s}));
        QCOMPARE(patches[0].value("prompt").toString(), u"Fix {{text}}"_s);
        // The row was last written at 08:00:00 on that day, and one microsecond is added. The
        // stamp is newer than the row but older than a real edit made since.
        QCOMPARE(patches[0].value("updated_at").toString(), u"2024-03-02T08:00:00.000001Z"_s);
        // Every device gives this row the same new origin, from which a sign-in can tell
        // the sample it came from.
        QCOMPARE(patches[0].value("origin_id").toString(),
                 detachedSampleOrigin(u"sample:writing.quick_proofread"_s, u"sc"_s));
        QStringList changed = patches[1].keys();
        // Taken out of the comparison, so the check concerns the edited column and its time.
        changed.removeAll(u"last_modified_by"_s);
        changed.sort();
        QCOMPARE(changed, (QStringList{u"title"_s, u"updated_at"_s}));
        // The prompt text is absent from this second patch, so it cannot override an edit of the
        // text made elsewhere.
        QCOMPARE(patches[1].value("title").toString(), u"My proofread"_s);
    }

    // An edit keeps the row's stored place: the place the holder knows may be older than
    // one a download has just written (another device's reorder or import), and writing
    // it back with the edit's newer time would undo that move on every device.
    void editKeepsTheStoredPlace() {
        build();
        PromptEntry edited;
        for (const PromptEntry& prompt : holder->state().prompts) {
            if (prompt.id == u"p2"_s)
                edited = prompt;
        }
        QCOMPARE(edited.id, u"p2"_s);
        // Written as a download writes it; the holder has not seen it yet.
        updatePrompt(*f, u"p2"_s, [](PromptEntriesLocalCompanion& c) { c.sortOrder = 7.0; });
        edited.title = u"Edited"_s;
        // The record being saved was taken before the move, when the place was 1. The row must
        // come out with the new title and the moved place, 7.
        awaitTask(holder->dispatch(SavePromptAction{edited, false, true}));
        const PromptEntryLocal row = localRows().value(u"p2"_s);
        QCOMPARE(row.title, u"Edited"_s);
        QCOMPARE(row.sortOrder, 7.0);
    }

    // With 2000 rows over 1500 origins, o0 to o499 have two trashed rows each, i and i + 1500, and
    // the others have one. A restore may bring back one row for each origin.
    void restoringTwoThousandThroughTheHolder() {
        const DateTime deleted = StateFixture::at(u"2024-02-01T00:00:00Z"_s);
        // The prompts' category is in the trash as well; restoring them has to bring it back, or
        // they would be live without a live category.
        f->insertCategory<PromptCategoriesLocalCompanion>(u"c1"_s, u"device-1"_s, 0, deleted);
        // The rows are inserted as one batch before the holder is built, so its first list already
        // has them.
        awaitTask(f->db->batch([&](Batch& batch) {
            for (int i = 0; i < 2000; ++i) {
                PromptEntriesLocalCompanion c;
                // Padded to four digits, as in t0007. The leading t is what the predicate and the
                // checks below select by.
                c.id = u"t%1"_s.arg(i, 4, 10, QChar(u'0'));
                c.userId = u"device-1"_s;
                c.originId = u"o%1"_s.arg(i % 1500);
                c.categoryId = u"c1"_s;
                c.title = u"t"_s;
                c.prompt = u"p"_s;
                c.createdAt = deleted;
                // Each row is one microsecond newer than the one before, so two rows of an origin
                // never tie: t1500 is 1500 microseconds newer than t0000.
                c.updatedAt = DateTime::fromMicrosecondsSinceEpoch(deleted.microsecondsSinceEpoch() + i);
                c.deletedAt = deleted;
                c.sortOrder = double(10 + i);
                batch.insert(c);
            }
        }));
        build();
        // The 2000 rows and the three from init().
        QTRY_COMPARE(holder->state().prompts.size(), 2003);
        // Selects the trashed rows and leaves out p1 to p3, which were live all along.
        awaitTask(holder->dispatch(
            TrashPromptsAction{[](const PromptEntry& p) { return p.id.startsWith(u"t"_s); }, std::nullopt}));
        QHash<QString, QStringList> liveByOrigin;
        for (const auto& row : f->rows<PromptEntriesLocalTable>()) {
            if (!row.deletedAt && row.id.startsWith(u"t"_s))
                liveByOrigin[row.originId].append(row.id);
        }
        // One live row for each origin; the other 500 rows stay in the trash.
        QCOMPARE(liveByOrigin.size(), 1500);
        for (auto it = liveByOrigin.cbegin(); it != liveByOrigin.cend(); ++it)
            QCOMPARE(it.value().size(), 1);
        // of o0 the later row (t1500) came back
        QCOMPARE(liveByOrigin.value(u"o0"_s), QStringList{u"t1500"_s});
        // c1 is the only local category here, so the first row is the one that was trashed.
        QVERIFY(!f->rows<PromptCategoriesLocalTable>().first().deletedAt);
    }

    // A new row list keeps the records of the rows that did not change: what changed in a
    // row still reaches its record, the list's order and the known sort orders, as a holder
    // started afresh on the same rows has them.
    void rowChangesReachTheRecords_data() {
        // Holds an index into rowChanges(), because the entry itself, with its callback, is no
        // column type.
        QTest::addColumn<int>("change");
        // The holder reads the first list's sort orders only when a write asks for one:
        // the change comes before that, or after.
        QTest::addColumn<bool>("ordersRead");
        for (size_t i = 0; i < rowChanges().size(); ++i) {
            // Each of the ten changes is run both ways, which makes twenty rows, told apart by the
            // suffix in their names.
            for (const bool read : {false, true})
                QTest::addRow("%s%s", rowChanges()[i].name, read ? ", sort orders read before" : "")
                    << int(i) << read;
        }
    }

    void rowChangesReachTheRecords() {
        QFETCH(int, change);
        QFETCH(bool, ordersRead);
        const RowChange& c = rowChanges()[size_t(change)];
        // The changes refer to p4 and p5, which init() does not insert; they must be in the first
        // list, so they come before build().
        f->insertPrompt<PromptEntriesLocalCompanion>(u"p4"_s, u"device-1"_s, 3);
        f->insertPrompt<PromptEntriesLocalCompanion>(u"p5"_s, u"device-1"_s, 4);
        build();
        // The question itself matters: it makes the holder read the sort orders before the change
        // is applied.
        if (ordersRead)
            QCOMPARE(holder->knownPromptSortOrder(u"p4"_s), std::optional<double>(3));
        const QStringList before = idsOf(holder->state().prompts);
        spy->clear();
        f->logs.clear();
        c.apply(*f);
        // Some changes publish nothing, so there is no state to wait for; the drain gives an
        // unwanted one the time to appear.
        f->drain();
        QCOMPARE(spy->count(), c.publishes ? 1 : 0);

        const QStringList messages = f->messages(u"PromptsProvider"_s);
        if (c.publishes) {
            // One state goes with one log line, and a change without a state leaves the log empty.
            QCOMPARE(messages.size(), 1);
            QVERIFY2(messages.first().contains(c.logged), qPrintable(messages.first()));
        } else {
            QCOMPARE(messages, QStringList());
        }

        // This holder has read nothing before the change, so its list and records are the measure
        // for the one that kept its old records.
        PromptsProvider fresh(f->preferences, *f->db, *f->service, f->catalog);
        QTRY_VERIFY(fresh.state().loaded);
        QCOMPARE(idsOf(holder->state().prompts), idsOf(fresh.state().prompts));
        // Compares the records' contents as text, so a record wrongly kept from before the change
        // would show even where ids and order agree.
        for (qsizetype i = 0; i < fresh.state().prompts.size(); ++i)
            QCOMPARE(holder->state().prompts[i].toString(), fresh.state().prompts[i].toString());
        QStringList known;
        for (const auto& row : f->rows<PromptEntriesLocalTable>()) {
            // This has to hold even when no state went out: p5 moved from 4 to 4.5 looks the same
            // in the list, but a stale 4 would misplace the next prompt.
            QCOMPARE(holder->knownPromptSortOrder(row.id), std::optional<double>(row.sortOrder));
            known.append(row.id);
        }
        // An id whose row is gone, such as p3 in the deletion case, must be forgotten, or its
        // place would still count for new prompts.
        for (const QString& id : before) {
            if (!known.contains(id))
                QVERIFY(!holder->hasKnownPromptSortOrder(id));
        }
    }

    void collapseActionsPublishAtOnce() {
        build();
        spy->clear();
        awaitTask(holder->dispatch(SetPromptCollapsedAction{u"p2"_s, true}));
        // Compared without a wait: the state is out by the time the action has completed.
        QCOMPARE(spy->count(), 1);
        QVERIFY(holder->state().collapsedIds.contains(u"p2"_s));
        // A prompt that is already collapsed and an empty id are both no change, so the count
        // stays at one.
        awaitTask(holder->dispatch(SetPromptCollapsedAction{u"p2"_s, true}));
        awaitTask(holder->dispatch(SetPromptCollapsedAction{QString(), true}));
        QCOMPARE(spy->count(), 1);
        // Two ids in one action give one state, although p1 was not collapsed and only p2 really
        // changes.
        awaitTask(holder->dispatch(SetPromptsCollapsedAction{{u"p1"_s, u"p2"_s}, false}));
        QCOMPARE(spy->count(), 2);
        QVERIFY(holder->state().collapsedIds.isEmpty());
        QCOMPARE(f->preferences.readStringList(u"collapsed_prompt_ids"_s), QStringList());
    }
};

// Runs without a GUI; the core application supplies the event loop that the waits and queued
// signals need.
QTEST_GUILESS_MAIN(TestPromptsProvider)
#include "tst_promptsprovider.moc"
