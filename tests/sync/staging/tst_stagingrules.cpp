// SPDX-License-Identifier: MIT
// The pure rules of staging and merging: number text of fingerprints, the fingerprint
// encoding, stored snapshot maps and their diff, which of two rows wins, counterpart
// lookup and the placement of new sort orders.
#include "db/SqliteConnection.h"
#include "engine/time/DateTimeTextConverter.h"
#include "sync/staging/EcmaNumberText.h"
#include "sync/staging/LocalStagingSnapshot.h"
#include "sync/staging/RowFingerprint.h"
#include "sync/staging/RowRules.h"
#include "sync/staging/SortOrderNormalizer.h"
#include "sync/staging/StagingSnapshotStore.h"

#include <QTemporaryDir>
#include <QTest>

#include <limits>

// Exercises the staging functions with small hand-built rows, maps and sort entries and compares
// the results with literal expectations. Qt Test runs a slot once per row of the table filled by
// the slot with the same name plus _data, and QFETCH reads each column by its name, so names and
// types must agree between the two. The helpers keep the cases short by filling in the fields that
// a case does not care about. Tests share no state and may run in any order; only the statement
// test opens a database, inside a temporary directory of its own.
Q_DECLARE_METATYPE(std::optional<lw::Row>)
Q_DECLARE_METATYPE(std::optional<double>)

using namespace lw;
using namespace Qt::Literals::StringLiterals;

namespace {

// Omitted arguments become null values under keys that are still present, so a row built without
// deletedAt counts as live rather than as a row lacking the column.
Row row(const QString& id, const QVariant& updatedAt, const QVariant& deletedAt = {},
        const QVariant& origin = {}) {
    return Row{
        {u"id"_s, id}, {u"updated_at"_s, updatedAt}, {u"deleted_at"_s, deletedAt}, {u"origin_id"_s, origin}};
}

// The default createdAt is the same for each entry, so two entries with equal sort orders and no
// explicit time are also tied on time and can only be told apart by id.
SortEntry entry(const QString& id, double sortOrder,
                const QString& createdAt = u"2024-01-01T00:00:00.000Z"_s) {
    return SortEntry{id, std::nullopt, sortOrder, DateTimeTextConverter::fromText(createdAt)};
}

// Reduces a list to its order, which lets a test check that a call rearranged the entries in
// place.
QStringList ids(const QList<SortEntry>& entries) {
    QStringList out;
    for (const auto& e : entries)
        out << e.id;
    return out;
}

} // namespace

class TestStagingRules : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // The cases sit on both sides of each format switch: plain digits are used from 1e-6 up to
    // just below 1e21, and an exponent outside that range. Digits are the fewest that read back as
    // the same double, and negative zero loses its sign.
    void numberText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 2.0 << u"2"_s;
        QTest::newRow("zero") << 0.0 << u"0"_s;
        QTest::newRow("negative zero") << -0.0 << u"0"_s;
        QTest::newRow("fraction") << 0.25 << u"0.25"_s;
        // The sum is not the double nearest to 0.3, so shortening it to 0.3 would give the same
        // text to two different values.
        QTest::newRow("shortest round trip") << 0.1 + 0.2 << u"0.30000000000000004"_s;
        QTest::newRow("negative") << -3.5 << u"-3.5"_s;
        QTest::newRow("smallest plain") << 1e-6 << u"0.000001"_s;
        QTest::newRow("first exponent below") << 1e-7 << u"1e-7"_s;
        QTest::newRow("digits below") << 1.5e-7 << u"1.5e-7"_s;
        QTest::newRow("largest plain") << 1e20 << u"100000000000000000000"_s;
        // Seventeen significant digits are padded with four zeros to reach the 21 places of the
        // plain form; the zeros are not digits that the double distinguishes.
        QTest::newRow("plain with digits") << 123456789012345680000.0 << u"123456789012345680000"_s;
        QTest::newRow("first exponent above") << 1e21 << u"1e+21"_s;
        QTest::newRow("digits above") << 1.5e21 << u"1.5e+21"_s;
        QTest::newRow("negative exponent form") << -2.5e-8 << u"-2.5e-8"_s;
        QTest::newRow("max") << std::numeric_limits<double>::max() << u"1.7976931348623157e+308"_s;
        QTest::newRow("denormal") << 5e-324 << u"5e-324"_s;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << u"Infinity"_s;
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << u"NaN"_s;
    }
    void numberText() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(ecmaNumberText(value), text);
    }

    // The encoding keeps the stored type visible: integer 42 is written as 42, but the real 2.0
    // keeps its .0, unlike the bare 2 that ecmaNumberText gives. Dropping the .0 would change the
    // fingerprint of each row that holds a whole real.
    void fingerprintValues_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("null") << QVariant() << QByteArray("null");
        QTest::newRow("integer") << QVariant(qint64(42)) << QByteArray("42");
        QTest::newRow("negative integer") << QVariant(qint64(-7)) << QByteArray("-7");
        QTest::newRow("whole real") << QVariant(2.0) << QByteArray("2.0");
        QTest::newRow("zero real") << QVariant(0.0) << QByteArray("0.0");
        QTest::newRow("real fraction") << QVariant(0.25) << QByteArray("0.25");
        QTest::newRow("tiny real") << QVariant(1e-7) << QByteArray("1e-7");
        QTest::newRow("huge real") << QVariant(1e21) << QByteArray("1e+21");
        QTest::newRow("escapes") << QVariant(u"a\"b\\c\n\t\r\b\f"_s)
                                 << QByteArray("\"a\\\"b\\\\c\\n\\t\\r\\b\\f\"");
        QTest::newRow("other control")
            << QVariant(QString(QChar(0x01)) + QChar(0x1f)) << QByteArray("\"\\u0001\\u001f\"");
        QTest::newRow("non-ascii unescaped") << QVariant(u"Grüße ✓"_s) << QByteArray("\"Grüße ✓\"");
        // The value is 2^64 - 1, beyond the range of qint64, and is expected as a quoted string
        // instead of a number.
        QTest::newRow("huge unsigned")
            << QVariant(qulonglong(18446744073709551615ull)) << QByteArray("\"18446744073709551615\"");
    }
    void fingerprintValues() {
        QFETCH(QVariant, value);
        QFETCH(QByteArray, json);
        // A single column is encoded, so the expected text is that value wrapped in the brackets
        // of a one-element array.
        QCOMPARE(fingerprintJson(Row{{u"v"_s, value}}, {u"v"_s}), "[" + json + "]");
    }

    // user_id is not part of the digest; a missing column reads as null.
    void fingerprintIgnoresUser() {
        Row a{{u"id"_s, u"c1"_s},
              {u"user_id"_s, u"account"_s},
              {u"name"_s, u"Work"_s},
              {u"color"_s, qint64(42)},
              {u"sort_order"_s, 2.0}};
        Row b = a;
        b[u"user_id"_s] = u"device"_s;
        QCOMPARE(rowFingerprint(a, categoryFingerprintColumns()),
                 rowFingerprint(b, categoryFingerprintColumns()));
        // Positions come from the column list and not from the row, so a column the row lacks
        // still takes its place as null. Skipping it would shift the later values and let
        // different rows encode alike.
        QCOMPARE(fingerprintJson(a, categoryFingerprintColumns()),
                 QByteArray("[\"c1\",null,\"Work\",42,null,null,null,null,2.0,null]"));
        QCOMPARE(rowFingerprint(a, categoryFingerprintColumns()).size(), 64);
    }

    // The snapshot reads its rows straight from the statement; what it records per row
    // is what the fingerprint of the row's values and the row rules give.
    void rowPrintsFromTheStatementEqualThoseFromValues() {
        // Runs the same select through two paths: RowPrints reads the cursor directly, while the
        // loop below rebuilds the three maps from Row values. The inserted rows are chosen for
        // inputs where the two could drift apart, such as escapes, blobs, odd ids and unreadable
        // times.
        QTemporaryDir dir;
        SqliteConnection db(dir.filePath(u"prints.db"_s));
        const QStringList& columns = promptFingerprintColumns();
        // The columns have no declared type, so SQLite applies no conversion and keeps what was
        // bound: 2.0 stays real and 7 stays an integer. With typed columns the mixed values below
        // could change before they are read.
        db.exec(
            u"CREATE TABLE t (id, origin_id, category_id, title, prompt, created_at, updated_at, deleted_at, sort_order, last_modified_by)"_s);
        const QString insert = u"INSERT INTO t VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
        const QString at = u"2024-05-02T10:00:00Z"_s;
        db.execute(insert, {u"p1"_s,
                            u"o1"_s,
                            u"c1"_s,
                            u"Title \"q\" \\ \t"_s,
                            u"Grüße ✓ {{x}}"_s,
                            at,
                            at,
                            {},
                            2.0,
                            u"dev"_s});
        // The empty origin must leave p2 out of the origin map, and the +02:00 offset checks that
        // times are converted to UTC and not copied as text.
        db.execute(insert, {u"p2"_s,
                            u""_s,
                            qint64(7),
                            QString(QChar(0x01)),
                            u"x"_s,
                            at,
                            u"2024-05-02T12:00:00.5+02:00"_s,
                            at,
                            0.25,
                            {}});
        // The time cannot be parsed, so p3 gets a fingerprint but no entry among the times. The
        // integer 3 stands where other rows hold a real.
        db.execute(insert,
                   {u"p3"_s, {}, {}, QByteArray("blob\xff"), u"y"_s, at, u"not a time"_s, {}, qint64(3), {}});
        // This row and the next must leave no trace in the maps: an empty id and a numeric id both
        // count as having no usable id.
        db.execute(insert, {u""_s, u"o4"_s, {}, u"no id"_s, u"z"_s, at, at, {}, 1.0, {}});
        db.execute(insert, {qint64(5), u"o5"_s, {}, u"number id"_s, u"z"_s, at, at, {}, 1.0, {}});
        // Malformed UTF-8 reads as its QString would.
        db.exec(
            u"INSERT INTO t VALUES ('p6', 'o6', NULL, CAST(x'41ff42' AS TEXT), 'w', NULL, 1714644000, NULL, 1e21, NULL)"_s);
        // Columns are selected in the order of the list given to RowPrints, so cursor positions
        // and column names line up.
        const QString select = u"SELECT "_s + columns.join(u", "_s) + u" FROM t"_s;
        RowPrints prints(columns);
        db.forEachRow(select, {}, [&prints](const SqlCursor& cursor) { prints.add(cursor); });
        const QueryResult rows = db.select(select);
        OrderedTextMap fingerprints;
        OrderedTextMap updatedAts;
        OrderedTextMap origins;
        for (qsizetype i = 0; i < rows.rows.size(); ++i) {
            const Row values = rows.rowMap(i);
            // Rows without a non-empty text id are skipped before anything is recorded, so the
            // time and origin maps never hold an id that has no fingerprint.
            const auto id = nonEmptyText(values.value(u"id"_s));
            if (!id)
                continue;
            fingerprints.insert(*id, rowFingerprint(values, columns));
            // An unreadable or missing time only omits this entry; the fingerprint above is
            // already stored.
            if (const auto time = parseRowTime(values.value(u"updated_at"_s)))
                updatedAts.insert(*id, utcTimeText(*time));
            if (const auto origin = nonEmptyText(values.value(u"origin_id"_s)))
                origins.insert(*id, *origin);
        }
        // Literal ids are checked as well as the two paths against each other, since both could
        // otherwise make the same mistake and still agree.
        QCOMPARE(prints.fingerprints.keys(), (QStringList{u"p1"_s, u"p2"_s, u"p3"_s, u"p6"_s}));
        QCOMPARE(prints.fingerprints, fingerprints);
        QCOMPARE(prints.updatedAts, updatedAts);
        // 12:00:00.5 at +02:00 is 10:00:00.500 in UTC, with the fraction filled out to
        // milliseconds.
        QCOMPARE(prints.updatedAts.value(u"p2"_s), u"2024-05-02T10:00:00.500Z"_s);
        QCOMPARE(prints.originIds, origins);
        QCOMPARE(prints.originIds.keys(), (QStringList{u"p1"_s, u"p6"_s}));
    }

    // Entries must come back in the order of the text, although QJsonObject keeps its keys sorted,
    // so b before a shows that the order was taken from the text itself. The later cases place a
    // name where a plain search would find it too early.
    void decodeSnapshotMap_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pairs");
        QTest::newRow("object in text order")
            << u"{\"b\":\"1\",\"a\":\"2\"}"_s << QStringList{u"b=1"_s, u"a=2"_s};
        // Values that are not strings become their JSON text, so null arrives as the four letters
        // and not as an empty value.
        QTest::newRow("number and null") << u"{\"a\":12,\"b\":null}"_s << QStringList{u"a=12"_s, u"b=null"_s};
        QTest::newRow("a name inside a value")
            << u"{\"b\":\"x\\\"a\\\":\",\"a\":\"2\"}"_s << QStringList{u"b=x\"a\":"_s, u"a=2"_s};
        // The inner a belongs to the value of c, which is kept whole as JSON text; only the outer
        // a is an entry.
        QTest::newRow("nested name") << u"{\"c\":{\"a\":\"1\"},\"a\":\"2\"}"_s
                                     << QStringList{u"c={\"a\":\"1\"}"_s, u"a=2"_s};
        QTest::newRow("escaped name")
            << u"{\"q\\\"\":\"1\",\"a\":\"2\"}"_s << QStringList{u"q\"=1"_s, u"a=2"_s};
        // Input that is not a complete JSON object gives an empty map, whether it is an array, cut
        // off or empty.
        QTest::newRow("array") << u"[1,2]"_s << QStringList{};
        QTest::newRow("broken") << u"{\"a\":"_s << QStringList{};
        QTest::newRow("empty") << QString() << QStringList{};
    }
    void decodeSnapshotMap() {
        QFETCH(QString, text);
        QFETCH(QStringList, pairs);
        QStringList got;
        // The map is held in a local because a temporary would be destroyed before the loop body
        // runs if entries() returns a reference into it.
        const OrderedTextMap decoded = StagingSnapshotStore::decodeSnapshotMap(text);
        for (const auto& [k, v] : decoded.entries())
            got << k + u"="_s + v;
        QCOMPARE(got, pairs);
    }

    // Inserting z before a shows that encoding keeps insertion order instead of sorting, and the
    // quote in the second name must survive both directions.
    void snapshotMapRoundTrip() {
        OrderedTextMap map;
        map.insert(u"z"_s, u"1"_s);
        map.insert(u"a\"q"_s, u"two"_s);
        const QString text = StagingSnapshotStore::encodeSnapshotMap(map);
        QCOMPARE(text, u"{\"z\":\"1\",\"a\\\"q\":\"two\"}"_s);
        QCOMPARE(StagingSnapshotStore::decodeSnapshotMap(text), map);
    }

    // Changes in current order, deletions in stored order with their stored time and
    // origin; ids only in the stored time or origin maps never count as deleted.
    void diffSnapshot() {
        // One id per outcome: keep has equal fingerprints, edit goes from f2 to f2b, new exists
        // only in current and gone only in stored.
        LocalStagingSnapshot stored;
        stored.categoryFingerprints.insert(u"keep"_s, u"f1"_s);
        stored.categoryFingerprints.insert(u"edit"_s, u"f2"_s);
        stored.categoryFingerprints.insert(u"gone"_s, u"f3"_s);
        stored.categoryUpdatedAts.insert(u"gone"_s, u"2024-01-01T00:00:00.000Z"_s);
        stored.categoryOriginIds.insert(u"gone"_s, u"o3"_s);
        stored.promptUpdatedAts.insert(u"only-time"_s, u"2024-01-01T00:00:00.000Z"_s);
        LocalStagingSnapshot current;
        // Inserted in a different order from the stored map, so the expected list new, edit can
        // only come from the order of the current map.
        current.categoryFingerprints.insert(u"new"_s, u"f9"_s);
        current.categoryFingerprints.insert(u"edit"_s, u"f2b"_s);
        current.categoryFingerprints.insert(u"keep"_s, u"f1"_s);
        const LocalStagingDiff diff = diffStagingSnapshot(stored, current);
        QCOMPARE(diff.changedCategoryIds, (QStringList{u"new"_s, u"edit"_s}));
        QCOMPARE(diff.deletedCategoryIds, QStringList{u"gone"_s});
        QCOMPARE(diff.deletedCategoryUpdatedAts.value(u"gone"_s), u"2024-01-01T00:00:00.000Z"_s);
        QCOMPARE(diff.deletedCategoryOriginIds.value(u"gone"_s), u"o3"_s);
        QVERIFY(diff.deletedPromptIds.isEmpty());
        QVERIFY(diff.hasChanges());
        QVERIFY(!diffStagingSnapshot(current, current).hasChanges());
    }

    // The rules apply in turn: later updated_at, then live over deleted, then smaller id. In the
    // cases decided by time or deletion the ids point the other way, so a rule that is skipped
    // changes the result.
    void preferRow_data() {
        QTest::addColumn<Row>("candidate");
        QTest::addColumn<Row>("current");
        QTest::addColumn<bool>("prefer");
        const QString t1 = u"2024-01-01T00:00:00.000Z"_s;
        const QString t2 = u"2024-01-02T00:00:00.000Z"_s;
        QTest::newRow("later wins") << row(u"b"_s, t2) << row(u"a"_s, t1) << true;
        QTest::newRow("earlier loses") << row(u"a"_s, t1) << row(u"b"_s, t2) << false;
        QTest::newRow("live beats deleted") << row(u"b"_s, t1) << row(u"a"_s, t1, t1) << true;
        QTest::newRow("deleted loses to live") << row(u"a"_s, t1, t1) << row(u"b"_s, t1) << false;
        QTest::newRow("smaller id") << row(u"a"_s, t1) << row(u"b"_s, t1) << true;
        QTest::newRow("larger id") << row(u"b"_s, t1) << row(u"a"_s, t1) << false;
        QTest::newRow("missing times, live wins") << row(u"z"_s, {}) << row(u"a"_s, {}, t1) << true;
        QTest::newRow("missing times, smaller id") << row(u"a"_s, {}) << row(u"z"_s, {}) << true;
        // The same instant written without a zone (local time, UTC in this test) is
        // not later: the current row stays although the candidate's id is smaller.
        QTest::newRow("zone kinds differ") << row(u"a"_s, t1.chopped(1)) << row(u"b"_s, t1) << false;
    }
    void preferRow() {
        QFETCH(Row, candidate);
        QFETCH(Row, current);
        QFETCH(bool, prefer);
        // The lw:: prefix is required, because inside the class the plain name finds this test
        // slot, which takes no arguments.
        QCOMPARE(lw::preferRow(candidate, current), prefer);
    }

    // An origin match under another id wins even when the staged id exists remotely.
    void resolveTarget() {
        // The origin index leads from an origin id to the remote row carrying it, so o1 leads to
        // r1 even though s1 is itself a key in byId.
        const RowsById byId{{u"s1"_s, row(u"s1"_s, {})}};
        const OriginIndex byOrigin{{u"o1"_s, row(u"r1"_s, {}, {}, u"o1"_s)},
                                   {u"o2"_s, row(u"s2"_s, {}, {}, u"o2"_s)}};
        QCOMPARE(resolveTargetId(row(u"s1"_s, {}, {}, u"o1"_s), byId, byOrigin),
                 std::optional<QString>(u"r1"_s));
        // No remote row has origin o9, so the lookup falls back to the staged id.
        QCOMPARE(resolveTargetId(row(u"s1"_s, {}, {}, u"o9"_s), byId, byOrigin),
                 std::optional<QString>(u"s1"_s));
        // The origin match carries the staged id itself, and s2 is found although byId does not
        // hold it.
        QCOMPARE(resolveTargetId(row(u"s2"_s, {}, {}, u"o2"_s), byId, byOrigin),
                 std::optional<QString>(u"s2"_s));
        // Neither origin nor id matches, and the empty result says that there is no counterpart.
        QCOMPARE(resolveTargetId(row(u"s3"_s, {}, {}, {}), byId, byOrigin), std::nullopt);
    }

    // New values are spaced by one and end one below the base, so they start at base minus count:
    // 5 - 3 gives 2, 3, 4, and -0.5 - 2 gives -2.5, -1.5. Without a base they count up from 0.
    void assignNewSortOrders_data() {
        QTest::addColumn<std::optional<double>>("base");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<double>>("values");
        QTest::newRow("base 5") << std::optional<double>(5) << 3 << QList<double>{2, 3, 4};
        QTest::newRow("no base") << std::optional<double>() << 3 << QList<double>{0, 1, 2};
        QTest::newRow("fractional base") << std::optional<double>(-0.5) << 2 << QList<double>{-2.5, -1.5};
    }
    void assignNewSortOrders() {
        QFETCH(std::optional<double>, base);
        QFETCH(int, count);
        QFETCH(QList<double>, values);
        // Given out of order; equal sort orders fall back to createdAt, then id.
        QList<SortEntry> entries{entry(u"c"_s, 7, u"2024-01-03T00:00:00.000Z"_s), entry(u"b"_s, 7),
                                 entry(u"a"_s, 7)};
        // With a count of 2 only c and b remain, so b comes first by its earlier createdAt; with
        // 3, a and b tie on time and a wins by id.
        entries = entries.mid(0, count);
        // The call also sorts entries in place, which is why reading the result in list order
        // below gives ascending values.
        const auto assigned = lw::assignNewSortOrders(entries, base);
        QList<double> got;
        for (const SortEntry& e : entries)
            got << assigned.value(e.id);
        QCOMPARE(got, values);
        QCOMPARE(ids(entries).first(), count == 3 ? u"a"_s : u"b"_s);
    }

    // 1801 items in chunks of 900 split into 900, 900 and 1, and an empty list yields no chunks
    // instead of one empty chunk.
    void chunksAndPreview() {
        QList<int> items(1801);
        const auto chunks = chunkList(items, 900);
        QCOMPARE(chunks.size(), 3);
        QCOMPARE(chunks.last().size(), 1);
        QVERIFY(chunkList(QList<int>{}, 100).isEmpty());
        QList<SortEntry> seven;
        // Sort orders run from 7 down to 1, so the minimum and maximum cannot simply be taken from
        // the first and last entries.
        for (int i = 0; i < 7; ++i)
            seven << entry(QString::number(i), 7 - i);
        Diagnostics log;
        addSortPreview(log, u"x"_s, seven);
        const QString text = log.toString();
        QVERIFY(text.contains(u"xMinSortOrder: 1"_s));
        QVERIFY(text.contains(u"xMaxSortOrder: 7"_s));
        // The count is case-sensitive, so the capital S in xMinSortOrder and xMaxSortOrder keeps
        // those out. The five hits are the previewed entries, out of seven given.
        QCOMPARE(text.count(u"sortOrder"_s), 5);
    }

    // Only order 1 occurs in both lists. The count covers the entries there, l2, r1 and r2, while
    // the preview has one item for the shared value; 0 and 5 occur on one side only.
    void collisions() {
        const auto stats = SortOrderNormalizer::computeSortCollisions(
            {entry(u"l1"_s, 0), entry(u"l2"_s, 1)},
            {entry(u"r1"_s, 1), entry(u"r2"_s, 1), entry(u"r3"_s, 5)});
        QCOMPARE(stats.count, 3);
        QCOMPARE(stats.preview.size(), 1);
        // With one side empty nothing can collide.
        QCOMPARE(SortOrderNormalizer::computeSortCollisions({}, {entry(u"r"_s, 0)}).count, 0);
    }
};

// Starts the tests with a core application and no GUI, so no display is needed. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestStagingRules)
#include "tst_stagingrules.moc"
