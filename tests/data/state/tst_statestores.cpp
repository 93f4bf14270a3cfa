// SPDX-License-Identifier: MIT
#include "data/Filter.h"
#include "data/NowUtc.h"
#include "data/state/CategoryStore.h"
#include "data/state/ImportProgress.h"
#include "data/state/ImportWrite.h"
#include "data/state/PromptStore.h"
#include "data/state/RestorableRows.h"
#include "tests/data/state/StateFixture.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace lw;
using lw::test::awaitTask;
using lw::test::StateFixture;

namespace {

// The lists are taken by value so that they live in the coroutine frame while it is suspended.
// Session and catalog are only referred to and must outlive the import.
QCoro::Task<> importInSession(DatabaseSession& session, const SampleCatalog* catalog,
                              QList<PromptCategory> categories, QList<PromptEntry> prompts, DateTime now,
                              std::shared_ptr<ImportProgress> progress) {
    co_await writeImportedRows(session, *catalog, std::move(categories), std::move(prompts), false,
                               u"device-1"_s, u"device-1"_s, now, std::move(progress));
}

std::function<QCoro::Task<>(DatabaseSession&)>
importBody(const SampleCatalog& catalog, QList<PromptCategory> categories, QList<PromptEntry> prompts,
           DateTime now, std::shared_ptr<ImportProgress> progress = nullptr) {
    // The lambda is not a coroutine itself: the captures of a coroutine lambda die with the lambda
    // object, while importInSession keeps copies in its own frame. The catalog is captured by
    // address, so the caller's object must live until the transaction ends.
    return [=, catalog = &catalog](DatabaseSession& s) {
        return importInSession(s, catalog, categories, prompts, now, progress);
    };
}

// Without an origin the id doubles as one. The category c1 is named whether or not the import
// holds it, and the fixed time lets a test tell createdAt from the time of the import.
PromptEntry entry(const QString& id, const QString& origin = {}) {
    return PromptEntry{id,           origin.isEmpty() ? id : origin,
                       u"T "_s + id, u"P "_s + id,
                       u"c1"_s,      StateFixture::at(u"2023-01-02T03:04:05.678Z"_s),
                       std::nullopt};
}

// A trashed prompt row of device-1 in c1.
PromptEntriesLocalCompanion trashedRow(const QString& id, const QString& origin, const DateTime& updatedAt,
                                       const DateTime& deletedAt, double sortOrder) {
    PromptEntriesLocalCompanion c;
    c.id = id;
    c.userId = u"device-1"_s;
    c.originId = origin;
    c.categoryId = u"c1"_s;
    c.title = u"t"_s;
    c.prompt = u"p"_s;
    c.createdAt = updatedAt;
    c.updatedAt = updatedAt;
    c.deletedAt = deletedAt;
    c.sortOrder = sortOrder;
    return c;
}

} // namespace

// Tests put rows in through the fixture, a batch or an import, run the store call with awaitTask
// and read the tables back. Expected totals count only rows the test itself made, so init and
// cleanup build and drop the fixture around every test function and data row.
class TestStateStores : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<StateFixture> f;

  private Q_SLOTS:
    void init() { f = std::make_unique<StateFixture>(); }
    void cleanup() { f.reset(); }

    void importReplacesTheUsersRows() {
        for (int i = 0; i < 5; ++i)
            f->insertCategory<PromptCategoriesLocalCompanion>(u"old-c%1"_s.arg(i), u"device-1"_s, i);
        for (int i = 0; i < 20; ++i)
            f->insertPrompt<PromptEntriesLocalCompanion>(u"old-p%1"_s.arg(i), u"device-1"_s, i);
        // Two rows that the import must leave alone: one of another user in the same table, one of
        // the same user in the other prompt table.
        f->insertPrompt<PromptEntriesLocalCompanion>(u"other"_s, u"someone-else"_s, 0);
        f->insertPrompt<PromptEntriesCompanion>(u"synced"_s, u"device-1"_s, 0);

        // The single microsecond makes the comparisons with now fail if storing cuts times to
        // milliseconds.
        const DateTime now = StateFixture::at(u"2024-07-01T00:00:00.000001Z"_s);
        // 10:00 at +02:00 is 08:00 UTC; the stored value must be the same instant, but held as
        // UTC.
        const DateTime trashed = StateFixture::at(u"2024-06-30T10:00:00+02:00"_s);
        QList<PromptCategory> categories{
            {u"c1"_s, u"c1"_s, u"One"_s, 1, 2, std::nullopt},
            {u"c2"_s, u"sample:writing"_s, u"Writing"_s, 0x2196F3, 0xF03EA, std::nullopt},
            {u"c3"_s, u"c3"_s, u"Three"_s, 3, 4, trashed}};
        QList<PromptEntry> prompts{entry(u"p1"_s), entry(u"p2"_s, u"sample:writing.quick_proofread"_s),
                                   entry(u"p3"_s), entry(u"p4"_s)};
        prompts[3].whenDeleted = trashed;
        awaitTask(f->db->transaction(importBody(f->catalog, categories, prompts, now)));

        const auto storedCategories = f->rows<PromptCategoriesLocalTable>();
        QCOMPARE(storedCategories.size(), 3);
        QCOMPARE(storedCategories[0].sortOrder, 0.0);
        QCOMPARE(storedCategories[2].sortOrder, 2.0);
        // For the sample origin the row holds no name and color 0, although the import passed
        // both. QString() equals an empty string, so null and empty both pass.
        QCOMPARE(storedCategories[1].name, QString());
        QCOMPARE(storedCategories[1].color, 0);
        QCOMPARE(storedCategories[0].createdAt, now);
        QCOMPARE(storedCategories[2].deletedAt->instant(), trashed.instant());
        QVERIFY(storedCategories[2].deletedAt->isUtc());

        QList<PromptEntryLocal> storedPrompts;
        for (const auto& row : f->rows<PromptEntriesLocalTable>()) {
            if (row.userId == u"device-1"_s)
                storedPrompts.append(row);
        }
        QCOMPARE(storedPrompts.size(), 4);
        QCOMPARE(storedPrompts[3].sortOrder, 3.0);
        // An imported prompt keeps its own time as createdAt and takes now as updatedAt. A
        // category brings no such time, so its createdAt is now.
        QCOMPARE(storedPrompts[0].createdAt, StateFixture::at(u"2023-01-02T03:04:05.678Z"_s));
        QCOMPARE(storedPrompts[0].updatedAt, now);
        QCOMPARE(storedPrompts[1].title, QString());
        QCOMPARE(storedPrompts[0].lastModifiedBy, u"device-1"_s);
        QCOMPARE(f->rows<PromptEntriesLocalTable>().size(), 5);
        QCOMPARE(f->rows<PromptEntriesTable>().size(), 1);
    }

    // The second dup fails on its id, and the transaction must then undo whatever the import had
    // already deleted or inserted. Whole rows are compared, not counts, so a changed column would
    // show too.
    void importWithADuplicateIdChangesNothing() {
        f->insertCategory<PromptCategoriesLocalCompanion>(u"keep"_s, u"device-1"_s, 0);
        f->insertPrompt<PromptEntriesLocalCompanion>(u"kept"_s, u"device-1"_s, 0);
        const auto categoriesBefore = f->rows<PromptCategoriesLocalTable>();
        const auto promptsBefore = f->rows<PromptEntriesLocalTable>();
        const QList<PromptEntry> prompts{entry(u"dup"_s), entry(u"dup"_s)};
        QVERIFY_THROWS_EXCEPTION(
            std::exception, awaitTask(f->db->transaction(importBody(f->catalog, {}, prompts, nowUtc()))));
        QCOMPARE(f->rows<PromptCategoriesLocalTable>(), categoriesBefore);
        QCOMPARE(f->rows<PromptEntriesLocalTable>(), promptsBefore);
    }

    // The progress bar of an import reaches the end of the writing step once every row is
    // in: single inserts and inserts joined into one statement are both counted, by row.
    void importCountsEveryRowWritten_data() {
        QTest::addColumn<int>("prompts");
        QTest::newRow("one of each") << 1;
        QTest::newRow("joined inserts") << 1500;
    }
    void importCountsEveryRowWritten() {
        QFETCH(int, prompts);
        QList<PromptEntry> entries;
        for (int i = 0; i < prompts; ++i)
            entries.append(entry(u"p%1"_s.arg(i)));
        const QList<PromptCategory> categories{{u"c1"_s, u"c1"_s, u"One"_s, 1, 2, std::nullopt}};
        auto progress = std::make_shared<ImportProgress>();
        awaitTask(f->db->transaction(importBody(f->catalog, categories, entries, nowUtc(), progress)));
        QCOMPARE(f->rows<PromptEntriesLocalTable>().size(), prompts);
        // Gives the fraction at which the writing step ends, without fixing a number here: one
        // unit of work, one done. The import must reach the same point with 2 or 1501 rows.
        ImportProgress writtenInFull;
        writtenInFull.begin(ImportProgress::Step::Writing, 1);
        writtenInFull.advance();
        QCOMPARE(progress->fraction(), writtenInFull.fraction());
        QVERIFY(progress->fraction() > 0.5 && progress->fraction() < 1);
    }

    // The test for a live row of the same origin looks that origin up instead of reading
    // every row of the user: 4,000 of 53,000 trashed once took minutes.
    void restoreLooksUpTheOriginByIndex_data() {
        QTest::addColumn<QString>("table");
        for (const char* table :
             {"prompt_entries", "prompt_entries_local", "prompt_categories", "prompt_categories_local"})
            QTest::newRow(table) << QString::fromLatin1(table);
    }

    void restoreLooksUpTheOriginByIndex() {
        QFETCH(QString, table);
        // The whole id list is bound as one JSON text, so the query has a single parameter.
        QVariantList params{jsonArrayText({u"a"_s, u"b"_s})};
        // EXPLAIN QUERY PLAN does not run the query; SQLite returns one row per step with its text
        // in the detail column. The tables can therefore stay empty.
        const QList<QVariantMap> plan = awaitTask(
            f->db->customSelect(u"EXPLAIN QUERY PLAN "_s + restoreCandidateQuery(table, true), params));
        QStringList steps;
        for (const QVariantMap& step : plan)
            steps.append(step.value(u"detail"_s).toString());
        // Keeps the steps that mention active, so an index used elsewhere in the plan cannot
        // satisfy the check. Having no such step also fails, since the joined text is then empty.
        const QString active = steps.filter(u"active"_s).join(u"; "_s);
        QVERIFY2(active.contains(u"INDEX %1__user_origin"_s.arg(table)), qPrintable(steps.join(u"; "_s)));
    }

    void restoringFourThousandOfFiftyThreeThousandTrashed() {
        const DateTime at = StateFixture::at(u"2024-03-01T08:00:00Z"_s);
        QStringList selected;
        awaitTask(f->db->batch([&](Batch& batch) {
            for (int i = 0; i < 53000; ++i) {
                const PromptEntriesLocalCompanion c =
                    trashedRow(u"p%1"_s.arg(i, 5, 10, QChar(u'0')), u"o%1"_s.arg(i), at, at, double(i));
                batch.insert(c);
                // 53,000 rows hold 4,077 multiples of 13, so the size test is what stops at 4,000.
                // The selected rows lie spread over the table: p00000, p00013, p00026 and on.
                if (i % 13 == 0 && selected.size() < 4000)
                    selected.append(c.id.value());
            }
        }));
        // A live copy of one selected origin keeps that trashed row where it is.
        f->insertPrompt<PromptEntriesLocalCompanion>(u"live"_s, u"device-1"_s, 0, std::nullopt, u"o13"_s);
        QCOMPARE(selected.size(), 4000);

        awaitTask(PromptStore::restorePromptsByIds(*f->db, true, selected, u"device-1"_s));
        QSet<QString> live;
        const QList<QVariantMap> rows = awaitTask(f->db->customSelect(
            u"SELECT id FROM prompt_entries_local WHERE deleted_at IS NULL AND id <> 'live'"_s, {}));
        for (const QVariantMap& row : rows)
            live.insert(row.value(u"id"_s).toString());
        // 4,000 selected less p00013, whose origin o13 is live already.
        QCOMPARE(live.size(), 3999);
        QVERIFY(!live.contains(u"p00013"_s));
        QVERIFY(live.contains(u"p00026"_s));
    }

    // Rows i and i + 1000 share an origin, far apart in the asked-for list. Of each pair the one updated last
    // comes back, by instant: a time text with microsecond digits beats the same second without them. The
    // 500 rows after them are alone with their origins and all come back beside them.
    void restoringTwoThousandRestoresEachOriginOnce() {
        const DateTime deleted = StateFixture::at(u"2024-02-01T00:00:00Z"_s);
        const DateTime older = StateFixture::at(u"2024-03-01T08:00:00Z"_s);
        // Half a millisecond after older. As plain text the older time would sort last, because Z
        // comes after a point and after digits; comparing instants picks this one.
        const DateTime newer = StateFixture::at(u"2024-03-01T08:00:00.000500Z"_s);
        QStringList ids;
        awaitTask(f->db->batch([&](Batch& batch) {
            for (int i = 0; i < 2500; ++i) {
                PromptEntriesLocalCompanion c;
                c.id = u"p%1"_s.arg(i, 4, 10, QChar(u'0'));
                c.userId = u"device-1"_s;
                // p0007 and p1007 both get o7, while p2000 to p2499 have an origin each.
                c.originId = i < 2000 ? u"o%1"_s.arg(i % 1000) : u"alone%1"_s.arg(i);
                c.categoryId = u"c1"_s;
                c.title = u"t"_s;
                c.prompt = u"p"_s;
                c.createdAt = older;
                c.updatedAt = i >= 1000 ? newer : older;
                c.deletedAt = deleted;
                c.sortOrder = double(i);
                batch.insert(c);
                ids.append(c.id.value());
            }
        }));
        // One origin already has a live row: its trashed rows stay.
        f->insertPrompt<PromptEntriesLocalCompanion>(u"live"_s, u"device-1"_s, 0, std::nullopt, u"o7"_s);

        const QSet<QString> restorable = awaitTask(PromptStore::selectRestorablePromptIds(*f->db, true, ids));
        // 1,000 shared origins give one row each, except o7, which is live; the 500 single rows
        // all count.
        QCOMPARE(restorable.size(), 999 + 500);
        QVERIFY(restorable.contains(u"p2000"_s));
        QVERIFY(restorable.contains(u"p2499"_s));
        QVERIFY(restorable.contains(u"p1000"_s));
        QVERIFY(!restorable.contains(u"p0000"_s));
        // p1007 is the newer of its pair, yet the live row of o7 keeps both in the trash.
        QVERIFY(!restorable.contains(u"p1007"_s));

        // Gets the full list, not the selection above, so the restore must itself pick one row per
        // origin.
        awaitTask(PromptStore::restorePromptsByIds(*f->db, true, ids, u"device-1"_s));
        QHash<QString, int> liveByOrigin;
        for (const auto& row : f->rows<PromptEntriesLocalTable>()) {
            if (!row.deletedAt)
                ++liveByOrigin[row.originId];
        }
        // o7 is counted here through the row inserted live, hence 1,000 and not 999. A second live
        // row of an origin would raise its count above 1.
        QCOMPARE(liveByOrigin.size(), 1000 + 500);
        for (auto it = liveByOrigin.cbegin(); it != liveByOrigin.cend(); ++it)
            QCOMPARE(it.value(), 1);
    }

    // 1,500 ids exceed 999, a common SQLite limit for bound variables, so one placeholder per id
    // in a single statement would fail there.
    void trashAndDeleteRunPastTheVariableLimit() {
        QStringList ids;
        awaitTask(f->db->batch([&](Batch& batch) {
            for (int i = 0; i < 1500; ++i) {
                PromptCategoriesLocalCompanion c;
                c.id = u"c%1"_s.arg(i);
                c.userId = u"device-1"_s;
                c.originId = c.id.value();
                c.name = u"n"_s;
                c.color = 0;
                c.icon = 0;
                c.createdAt = nowUtc();
                c.updatedAt = nowUtc();
                c.sortOrder = double(i);
                batch.insert(c);
                ids.append(c.id.value());
            }
        }));
        const DateTime time = StateFixture::at(u"2024-04-01T00:00:00Z"_s);
        awaitTask(CategoryStore::markCategoriesDeleted(*f->db, true, ids, time, u"device-1"_s));
        for (const auto& row : f->rows<PromptCategoriesLocalTable>())
            QCOMPARE(row.deletedAt, std::optional<DateTime>(time));
        QCOMPARE(awaitTask(CategoryStore::deleteCategoriesByIds(*f->db, true, ids)), 1500);
    }

    // 4,000 selected of 5,000: the id list is one bound value, so trash and delete touch
    // exactly the selected rows and leave the rest as they were.
    void trashAndDeleteFourThousandPromptsAtOnce() {
        const DateTime at = StateFixture::at(u"2024-03-01T08:00:00Z"_s);
        QStringList selected;
        awaitTask(f->db->batch([&](Batch& batch) {
            for (int i = 0; i < 5000; ++i) {
                PromptEntriesLocalCompanion c =
                    trashedRow(u"p%1"_s.arg(i, 4, 10, QChar(u'0')), u"o%1"_s.arg(i), at, at, double(i));
                // trashedRow sets a deletion time; these rows must start live, or the check after
                // trashing could not tell the selected from the rest.
                c.deletedAt = std::nullopt;
                batch.insert(c);
                // Leaves out every fifth row, 1,000 of 5,000, so rows to keep lie between the
                // selected ones.
                if (i % 5 != 0)
                    selected.append(c.id.value());
            }
        }));
        QCOMPARE(selected.size(), 4000);
        QCOMPARE(Filter::inList(u"id"_s, selected).params().size(), 1);

        const DateTime time = StateFixture::at(u"2024-04-01T00:00:00Z"_s);
        awaitTask(PromptStore::trashPromptsByIds(*f->db, true, selected, time, u"device-1"_s));
        const QSet<QString> chosen(selected.cbegin(), selected.cend());
        int trashed = 0;
        for (const auto& row : f->rows<PromptEntriesLocalTable>()) {
            // Checked both ways: selected rows must be trashed and the others must not. The total
            // below also catches missing rows, which this loop would not see.
            QCOMPARE(row.deletedAt.has_value(), chosen.contains(row.id));
            trashed += row.deletedAt.has_value() ? 1 : 0;
        }
        QCOMPARE(trashed, 4000);

        QCOMPARE(awaitTask(PromptStore::deletePromptsByIds(*f->db, true, selected)), 4000);
        const auto left = f->rows<PromptEntriesLocalTable>();
        QCOMPARE(left.size(), 1000);
        for (const auto& row : left)
            QVERIFY(!chosen.contains(row.id));
    }
};

QTEST_GUILESS_MAIN(TestStateStores)
#include "tst_statestores.moc"
