// SPDX-License-Identifier: MIT
// Watches patch their last list after small writes instead of reading every row again.
// A random sequence of writes of every kind (single statements and transactions, rows
// added, moved in the order, moved in and out of the filters, removed, written by the
// sync client, emptied tables, larger changes, rolled-back ones) must leave every
// watch with exactly the list a full read gives, row for row and in order.
#include "data/AppDatabase.h"
#include "data/AppSchema.h"
#include "tests/support/AwaitTask.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <random>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace lw;
using lw::test::awaitTask;

namespace {

// LW_WATCH_SEED replays another sequence.
constexpr quint32 defaultSeed = 20261216;
// Each step is one write, or one transaction, followed by a full read for every watch, so the
// running time grows with this number and with the size of the tables.
constexpr int writeCount = 1000;
// Per table: init() fills the synced and the local one with this many each.
constexpr int initialRows = 120;

using Write = std::function<QCoro::Task<>(DatabaseSession&)>;

// Titles and ids that order differently as UTF-16 units and as code points, with
// case and accents, empty and long.
const QStringList texts{u"alpha"_s,
                        u"Alpha"_s,
                        u"\u00e9mile"_s,
                        u"emile"_s,
                        u"\U0001F600 smile"_s,
                        u"\uE000 private"_s,
                        u"\uFFFD"_s,
                        u""_s,
                        u"zeta"_s,
                        u"Zeta \u2713"_s,
                        u"a"_s.repeated(40),
                        u"\u00c3\u00a9"_s,
                        u"\U00010400 deseret"_s,
                        u"b"_s,
                        u"\uFB01 ligature"_s};
// The watches filter on single users and categories, so a change of either column moves rows in
// and out of their lists.
const QStringList users{u"u1"_s, u"u2"_s};
const QStringList categories{u"c0"_s, u"c1"_s, u"c2"_s, u"c3"_s};
// Few values, so rows tie on the first keys and the id decides.
const QList<double> sortOrders{0, 1, 1, 1.5, 2, 3, -1, 1e9};

// Holds a watch and what it takes to check it: the filter and order for running the same query as
// a full read, and the list delivered last. The watch's callback writes through a plain pointer to
// this object, so it must keep its address while the subscription lives; that is why the lists
// store it behind a unique_ptr.
template <typename Table> struct WatchedList {
    QString name;
    Filter filter;
    QList<OrderingTerm> order;
    QList<typename Table::Row> last;
    int deliveries = 0;
    // Declared last so that it is destroyed first, while the members its callback writes to still
    // exist.
    std::unique_ptr<WatchSubscription> subscription;
};

// Meant for lists already known to differ. It compares row by row up to the shorter length; if all
// of those match, the lengths must differ and the last line reports them. For equal lists it would
// still return a text, such as "delivered 3 rows, read 3".
template <typename Row> QString firstDifference(const QList<Row>& delivered, const QList<Row>& fresh) {
    for (qsizetype i = 0; i < std::min(delivered.size(), fresh.size()); ++i) {
        if (!(delivered[i] == fresh[i]))
            return u"row %1: delivered %2, read %3"_s.arg(i).arg(delivered[i].toString(),
                                                                 fresh[i].toString());
    }
    return u"delivered %1 rows, read %2"_s.arg(delivered.size()).arg(fresh.size());
}

} // namespace

// Each step draws a write from m_random, runs it to its end and lets mismatch() compare every
// watch with a fresh select. The draws are made while a write is being built, not while it runs,
// so the timing of the database does not change the sequence a seed gives.
class TestWatchEquivalence : public QObject {
    Q_OBJECT

  private:
    // Declared before the databases so that the folder is removed only after they are gone.
    QTemporaryDir m_dir;
    // m_db is built on a reference to this object, so it must be created first and destroyed last.
    std::unique_ptr<SyncDatabase> m_sync;
    std::unique_ptr<AppDatabase> m_db;
    quint32 m_seed = defaultSeed;
    std::mt19937 m_random;
    int m_nextId = 0;
    // What the writes of the current step were, for the failure message.
    QStringList m_done;
    std::vector<std::unique_ptr<WatchedList<PromptEntriesTable>>> m_synced;
    std::vector<std::unique_ptr<WatchedList<PromptEntriesLocalTable>>> m_local;

    // Gives 0 to bound - 1, so bound must be at least 1. How the distribution uses the generator
    // is left to the standard library, so a seed replays the same sequence only with the same one.
    int below(int bound) { return int(std::uniform_int_distribution<int>(0, bound - 1)(m_random)); }
    // The list must not be empty. The result refers into it, so with a temporary list it has to be
    // used or copied within the same expression, as newId() does.
    template <typename T> const T& pick(const QList<T>& values) {
        return values.at(below(int(values.size())));
    }

    QString newId() {
        // Ids of different lengths and scripts, so the id order is not the insert order.
        const int n = m_nextId++;
        // 7919 and 10007 are different primes, so the number runs through 10007 different values
        // before one repeats: n = 1 gives 7919, n = 2 gives 15838 - 10007 = 5831. Ids up to there
        // are unique whatever prefix is drawn, and each ends in a digit.
        return pick(QStringList{u"e"_s, u"E"_s, u"\u00e9"_s, u"\U0001F600"_s, u""_s}) +
               QString::number((n * 7919) % 10007);
    }

    // Draws one of 3 days, 5 seconds and 4 microsecond values, 60 times in all. The microsecond
    // part is padded to six digits, so 2 becomes .000002; times that differ only there would look
    // equal to code comparing milliseconds.
    DateTime someTime() {
        // Microseconds, so times tie rarely but may.
        return DateTimeTextConverter::fromText(u"2024-03-0%1T08:15:%2.%3Z"_s.arg(1 + below(3))
                                                   .arg(10 + below(5))
                                                   .arg(below(4), 6, 10, QChar(u'0')));
    }

    // Both entry companions have the same field names, so one template fills either. Every
    // required field is set; deletedAt is set in one row of four and lastModifiedBy in one of
    // three, and stays absent otherwise, which gives the filter and the orders on these columns
    // both kinds of rows.
    template <typename Companion> Companion newRow() {
        Companion c;
        c.id = newId();
        c.userId = pick(users);
        c.originId = u"origin"_s;
        c.categoryId = pick(categories);
        c.title = pick(texts);
        c.prompt = u"Prompt {{x}}"_s;
        c.sortOrder = pick(sortOrders);
        if (below(4) == 0)
            c.deletedAt = someTime();
        if (below(3) == 0)
            c.lastModifiedBy = pick(texts);
        return c.copyWithTimes(someTime(), someTime());
    }

    // Changes one or two columns: the order's keys, the filters' columns, or others.
    template <typename Companion> Companion change() {
        Companion c;
        // 5 and 6 both reach the default branch, so the change that moves a row in the order and
        // between categories at once comes twice as often as each other case.
        switch (below(7)) {
        case 0:
            c.sortOrder = pick(sortOrders);
            break;
        case 1:
            c.userId = pick(users);
            break;
        case 2:
            c.categoryId = pick(categories);
            break;
        case 3:
            c.title = pick(texts);
            break;
        case 4:
            // Taking a row out of the trash needs a present NULL; an absent field would leave the
            // old time in the column.
            if (below(2) == 0)
                c.deletedAt = someTime();
            else
                c.deletedAt = Value<DateTime>::null();
            break;
        case 5:
            c.lastModifiedBy = below(2) == 0 ? Value<QString>(pick(texts)) : Value<QString>::null();
            c.updatedAt = someTime();
            break;
        default:
            c.sortOrder = pick(sortOrders);
            c.categoryId = pick(categories);
            break;
        }
        return c;
    }

    // Ordered by id, so the same rows always give the same list and pick() finds the same id again
    // for the same seed.
    template <typename Table> QStringList ids() {
        QStringList list;
        for (const auto& row : awaitTask(m_db->select<Table>(Filter(), {OrderingTerm::asc(u"id"_s)})))
            list.append(row.id);
        return list;
    }

    // A statement of the table layer on a random row of Table: insert, change, delete,
    // delete by a filter, a small batch, or a change of no row.
    template <typename Table, typename Companion> Write layerWrite() {
        // The ids are read now, when the write is built, and not when it runs. Within a
        // transaction every write is therefore built from the state before it, and a later one may
        // aim at a row that an earlier one has removed; it then matches nothing, which is a case
        // worth having.
        const QStringList existing = ids<Table>();
        const QString id = existing.isEmpty() ? newId() : pick(existing);
        // Four of the ten numbers, 6 to 9, fall to the default and update one row; inserts take
        // two and the other kinds one each.
        const int kind = below(10);
        m_done.append(u"%1 %2 (%3)"_s.arg(Table::tableName()).arg(kind).arg(id));
        switch (kind) {
        case 0:
        case 1: {
            const Companion row = newRow<Companion>();
            return [row](DatabaseSession& s) -> QCoro::Task<> { co_await s.insert(row); };
        }
        case 2: {
            return [id](DatabaseSession& s) -> QCoro::Task<> { co_await s.deleteWhere<Table>(idEquals(id)); };
        }
        case 3: {
            // With 4 categories and 8 entries in sortOrders this matches about 120 / 4 / 8, so
            // some 4 rows of a freshly filled table, and at times none.
            const Filter filter = Filter::equals(u"category_id"_s, pick(categories)) &&
                                  Filter::equals(u"sort_order"_s, pick(sortOrders));
            return [filter](DatabaseSession& s) -> QCoro::Task<> { co_await s.deleteWhere<Table>(filter); };
        }
        case 4: {
            QList<Companion> rows;
            // The size is drawn once, in the initialiser: 1 to 12 rows.
            for (int i = 1 + below(12); i > 0; --i)
                rows.append(newRow<Companion>());
            // Made outside the coroutine; see SqlExecutor.h.
            const std::function<void(Batch&)> build = [rows](Batch& batch) {
                for (const auto& row : rows)
                    batch.insert(row);
            };
            return [build](DatabaseSession& s) -> QCoro::Task<> { co_await s.batch(build); };
        }
        case 5: {
            // Generated ids end in a digit, so none can equal the text used below. The statement
            // runs but changes no row, and the watches must keep their lists.
            const Companion values = change<Companion>();
            return [values](DatabaseSession& s) -> QCoro::Task<> {
                co_await s.update(idEquals(u"no such row"_s), values);
            };
        }
        default: {
            const Companion values = change<Companion>();
            return [id, values](DatabaseSession& s) -> QCoro::Task<> {
                co_await s.update(idEquals(id), values);
            };
        }
        }
    }

    Write anyLayerWrite() {
        return below(2) == 0 ? layerWrite<PromptEntriesTable, PromptEntriesCompanion>()
                             : layerWrite<PromptEntriesLocalTable, PromptEntriesLocalCompanion>();
    }

    // Writes past the table layer: the sync client's downloads (new rows, replaced and
    // removed ones), a changed id, a change of many rows, an emptied table.
    void rareWrite() {
        // Unlike layerWrite(), which returns a write for the caller to run, each case here runs
        // its own statements to the end before it returns.
        const int kind = below(5);
        m_done.append(u"rare %1"_s.arg(kind));
        switch (kind) {
        case 0: {
            const QStringList existing = ids<PromptEntriesTable>();
            QList<DownloadedRow> rows;
            for (int i = 1 + below(4); i > 0; --i) {
                // || binds tighter than ?:, so a new id is taken when the table is empty or in
                // half of the other cases. The same existing id may be picked twice within one
                // download.
                const QString id = existing.isEmpty() || below(2) == 0 ? newId() : pick(existing);
                if (below(4) == 0) {
                    // A row without data is a removal. With a new id it removes a row that was
                    // never there.
                    rows.append({u"prompt_entries"_s, id, std::nullopt});
                    continue;
                }
                // Times in other text forms than the layer writes.
                QVariantMap data{
                    {u"user_id"_s, pick(users)},
                    {u"origin_id"_s, u"o"_s},
                    {u"category_id"_s, pick(categories)},
                    {u"title"_s, pick(texts)},
                    {u"prompt"_s, u"p"_s},
                    {u"created_at"_s, pick(QStringList{u"2024-03-01T08:15:30Z"_s, u"2024-03-01T08:15:30.5Z"_s,
                                                       u"2024-03-02 08:15:30.000Z"_s})},
                    {u"updated_at"_s, u"2024-03-01T08:15:30.000Z"_s},
                    {u"sort_order"_s, pick(sortOrders)}};
                rows.append({u"prompt_entries"_s, id, data});
            }
            awaitTask(m_sync->applyDownloadedRows(rows));
            break;
        }
        case 1: {
            const QStringList existing = ids<PromptEntriesLocalTable>();
            // To a watch this is one row gone and another one come, though a single UPDATE did it.
            // The braces evaluate from left to right, so the new id is drawn before the old one.
            if (!existing.isEmpty())
                awaitTask(m_sync->execute(u"UPDATE prompt_entries_local SET id = ? WHERE id = ?"_s,
                                          {newId(), pick(existing)}));
            break;
        }
        case 2: {
            const QString table = below(2) == 0 ? u"prompt_entries"_s : u"prompt_entries_local"_s;
            // Touches the rows of one of two users, about half the table, in one statement. All of
            // them shift by the same amount, so their order among themselves holds while they move
            // past the other user's rows.
            awaitTask(m_sync->execute(
                u"UPDATE %1 SET sort_order = sort_order + 1 WHERE user_id = ?"_s.arg(table), {pick(users)}));
            break;
        }
        case 3: {
            // Without a WHERE and without triggers, SQLite empties the table without
            // reporting its rows.
            awaitTask(m_db->deleteWhere<PromptEntriesLocalTable>(Filter()));
            // Filled again so that the later steps have local rows to change.
            fill<PromptEntriesLocalCompanion>(40);
            break;
        }
        default: {
            // Two to five writes, built before the transaction starts.
            QList<Write> writes;
            for (int i = 2 + below(4); i > 0; --i)
                writes.append(anyLayerWrite());
            // A transaction that fails changes nothing.
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(m_db->transaction(
                                                             [writes](DatabaseSession& s) -> QCoro::Task<> {
                                                                 for (const auto& write : writes)
                                                                     co_await write(s);
                                                                 // Thrown after the writes have run, so there are
                                                                 // real changes to undo. The watches must still equal
                                                                 // a full read afterwards, with nothing of the writes
                                                                 // left in their lists.
                                                                 throw std::runtime_error("rolled back");
                                                             })));
            break;
        }
        }
    }

    // Makes all rows first and inserts them as one batch. init() calls it before there are
    // watches; rareWrite() calls it while they are active, where it is one larger change.
    template <typename Companion> void fill(int count) {
        QList<Companion> rows;
        for (int i = 0; i < count; ++i)
            rows.append(newRow<Companion>());
        awaitTask(m_db->batch([rows](Batch& batch) {
            for (const auto& row : rows)
                batch.insert(row);
        }));
    }

    // Sets up seven watches on one table, which differ in filter, in sort direction and in how
    // ties are settled. It runs once per table, and the table's name goes into the watch's name so
    // that a failure tells the two apart.
    template <typename Table> void addWatches(std::vector<std::unique_ptr<WatchedList<Table>>>& lists) {
        using Row = typename Table::Row;
        const auto add = [&](const QString& name, Filter filter, QList<OrderingTerm> order) {
            auto list = std::make_unique<WatchedList<Table>>();
            list->name = Table::tableName() + u": "_s + name;
            list->filter = filter;
            list->order = order;
            // Taken before the unique_ptr moves into the vector. The move, and any later growth of
            // the vector, leaves the object itself where it is, so the pointer stays good.
            WatchedList<Table>* target = list.get();
            list->subscription = m_db->watch<Table>(filter, order, [target](QList<Row> rows) {
                target->last = std::move(rows);
                ++target->deliveries;
            });
            lists.push_back(std::move(list));
        };
        // sort_order and created_at both tie, so the id as last key is what makes the order
        // complete.
        add(u"the stores' list"_s, userIdEquals(u"u1"_s),
            {OrderingTerm::asc(u"sort_order"_s), OrderingTerm::asc(u"created_at"_s),
             OrderingTerm::asc(u"id"_s)});
        // SQLite compares text by its bytes by default, which for UTF-8 is code point order. A
        // patch that compared UTF-16 units would put U+1F600, stored as D83D DE00, before U+E000
        // and so differ from the full read.
        add(u"titles of a category"_s, userIdEquals(u"u1"_s) && Filter::equals(u"category_id"_s, u"c1"_s),
            {OrderingTerm::desc(u"title"_s), OrderingTerm::asc(u"id"_s)});
        // SQLite treats NULL as smaller than any value, so ascending order puts the rows that are
        // not deleted first.
        add(u"all rows, NULLs first"_s, Filter(),
            {OrderingTerm::asc(u"deleted_at"_s), OrderingTerm::desc(u"sort_order"_s),
             OrderingTerm::desc(u"id"_s)});
        add(u"trashed"_s, Filter::isNotNull(u"deleted_at"_s),
            {OrderingTerm::desc(u"updated_at"_s), OrderingTerm::asc(u"id"_s)});
        add(u"two categories by editor"_s, Filter::inList(u"category_id"_s, {u"c0"_s, u"c2"_s}),
            {OrderingTerm::asc(u"last_modified_by"_s), OrderingTerm::desc(u"id"_s)});
        // The id alone; and an order that leaves ties, which is always read in full.
        add(u"by id"_s, Filter::equals(u"user_id"_s, u"u2"_s), {OrderingTerm::asc(u"id"_s)});
        add(u"by category and title, ties"_s, Filter(),
            {OrderingTerm::asc(u"category_id"_s), OrderingTerm::asc(u"title"_s)});
    }

    // Empty when every list equals a full read. Waits for the watches' re-runs the last
    // write started (they were queued before the full reads, so a delivery that never
    // comes is a wrong one).
    template <typename Table>
    QString mismatch(const std::vector<std::unique_ptr<WatchedList<Table>>>& lists) {
        for (const auto& list : lists) {
            auto fresh = awaitTask(m_db->select<Table>(list->filter, list->order));
            // True only when the id neither leads nor ends the order, so that ties can remain; of
            // the orders in addWatches() that is the one by category and title. Every other list
            // is compared position by position.
            if (!list->order.isEmpty() && list->order.last().column != u"id"_s &&
                list->order.first().column != u"id"_s) {
                // Ties may come in any order; compare them as sets of rows.
                const auto sorted = [](QList<typename Table::Row> rows) {
                    // Ids are unique in a table, so sorting by them gives equal sets of rows the
                    // same sequence. The lambda takes its list by value and leaves the delivered
                    // one as it was.
                    std::sort(rows.begin(), rows.end(),
                              [](const auto& a, const auto& b) { return a.id < b.id; });
                    return rows;
                };
                QDeadlineTimer deadline(5000);
                while (sorted(list->last) != sorted(fresh) && !deadline.hasExpired())
                    QTest::qWait(2);
                if (sorted(list->last) != sorted(fresh))
                    return list->name + u": "_s + firstDifference(sorted(list->last), sorted(fresh));
                continue;
            }
            QDeadlineTimer deadline(5000);
            // qWait() runs the event loop, without which no delivery could arrive. The loop ends
            // as soon as the lists agree, so a watch the write did not touch costs no wait, and
            // only a wrong or missing delivery uses up the five seconds.
            while (list->last != fresh && !deadline.hasExpired())
                QTest::qWait(2);
            if (list->last != fresh)
                return list->name + u": "_s + firstDifference(list->last, fresh);
        }
        return {};
    }

  private Q_SLOTS:
    void init() {
        // A value that does not parse as an int is read as 0, and the run then uses seed 0. The
        // seed in use is part of the failure message.
        if (qEnvironmentVariableIsSet("LW_WATCH_SEED"))
            m_seed = quint32(qEnvironmentVariableIntValue("LW_WATCH_SEED"));
        m_random.seed(m_seed);
        m_sync = std::make_unique<SyncDatabase>(m_dir.filePath(u"lantern_wise.db"_s), syncSchema(),
                                                syncDatabaseOptions());
        // The sync database has to be open before the application database is set up on top of it.
        awaitTask(m_sync->open());
        m_db = std::make_unique<AppDatabase>(*m_sync);
        awaitTask(m_db->open());
        fill<PromptEntriesCompanion>(initialRows);
        fill<PromptEntriesLocalCompanion>(initialRows);
    }

    // The order matters: the watches end first, since their callbacks write into the lists being
    // destroyed; then the database they belong to; then the sync database under that one.
    void cleanup() {
        m_synced.clear();
        m_local.clear();
        m_db.reset();
        m_sync.reset();
    }

    void watchesEqualFullReadsAfterEveryWrite() {
        addWatches(m_synced);
        addWatches(m_local);
        // Waits, with the event loop running, until each watch has delivered its first list.
        // Before that it has no list to patch, and the first steps would only test the initial
        // read.
        QTRY_VERIFY(
            std::all_of(m_synced.begin(), m_synced.end(), [](const auto& l) { return l->deliveries > 0; }));
        QTRY_VERIFY(
            std::all_of(m_local.begin(), m_local.end(), [](const auto& l) { return l->deliveries > 0; }));

        for (int step = 0; step < writeCount; ++step) {
            // Of 20 values, 12 give a single write, 6 a transaction and 2 a rare write: 60, 30 and
            // 10 percent.
            const int kind = below(20);
            m_done.clear();
            if (kind < 12) {
                // Kept in a variable on purpose: the coroutine reads its captures from the lambda
                // stored in write, so that object must live until the task has ended.
                const Write write = anyLayerWrite();
                awaitTask(write(*m_db));
            } else if (kind < 18) {
                QList<Write> writes;
                // Two to six writes, possibly on both tables, committed together.
                for (int i = 2 + below(5); i > 0; --i)
                    writes.append(anyLayerWrite());
                awaitTask(m_db->transaction([writes](DatabaseSession& s) -> QCoro::Task<> {
                    // Taken by reference from the captured list, which stays alive across each
                    // co_await, so the captures of every write remain valid while it runs.
                    for (const auto& write : writes)
                        co_await write(s);
                }));
            } else {
                rareWrite();
            }
            // Checked after every step, so a wrong list is reported with the write that caused it
            // and not with a later one.
            QString difference = mismatch(m_synced);
            if (difference.isEmpty())
                difference = mismatch(m_local);
            // The last two texts go into one arg() call, which replaces both markers at once; in a
            // chain, a percent sign and digit inside the first text would be taken for a marker.
            QVERIFY2(difference.isEmpty(),
                     qPrintable(u"seed %1 (LW_WATCH_SEED), write %2 (%3): %4"_s.arg(m_seed).arg(step).arg(
                         m_done.join(u", "_s), difference)));
        }
    }
};

QTEST_GUILESS_MAIN(TestWatchEquivalence)
#include "tst_watchequivalence.moc"
