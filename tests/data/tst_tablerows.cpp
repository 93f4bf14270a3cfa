// SPDX-License-Identifier: MIT
#include "data/AppSchema.h"
#include "data/Tables.h"
#include "engine/time/DateTimeTextConverter.h"

#include <QTest>

#include <concepts>

using namespace Qt::Literals::StringLiterals;
using namespace lw;

// A synced row and its local-only twin are different types, never equal.
static_assert(!std::equality_comparable_with<PromptCategoryRow, PromptCategoryLocal>);
// The concept turns false when == between the two types does not compile, so a shared comparison
// added later stops the build here.
static_assert(!std::equality_comparable_with<PromptEntryRow, PromptEntryLocal>);
// Only the type identity matters for companions: a call such as insert(companion) names no table,
// so the type alone must tell the two apart.
static_assert(!std::is_same_v<PromptCategoriesCompanion, PromptCategoriesLocalCompanion>);

namespace {

// Builds the column map of one valid category row. With a prefix each key becomes prefix, dot,
// column, so "t" gives "t.name"; without one the dot is dropped too. The invalid QVariant under
// deleted_at stands for SQL NULL. Tests that need a bad row overwrite one entry of this map.
QVariantMap categoryValues(const QString& prefix = {}) {
    const QString p = prefix.isEmpty() ? QString() : prefix + u'.';
    return {{p + u"id"_s, u"c1"_s},
            {p + u"user_id"_s, u"u1"_s},
            {p + u"origin_id"_s, u"o1"_s},
            {p + u"name"_s, u"Work"_s},
            {p + u"color"_s, qint64(0x112233)},
            {p + u"icon"_s, qint64(0xe001)},
            {p + u"created_at"_s, u"2024-03-01T08:15:30.000Z"_s},
            {p + u"updated_at"_s, u"2024-03-01T08:15:30.123456Z"_s},
            {p + u"deleted_at"_s, QVariant()},
            {p + u"sort_order"_s, 2.0},
            {p + u"last_modified_by"_s, u"device"_s}};
}

// Sets the fields with which an insert passes the integrity check and leaves id, the times,
// deletedAt and lastModifiedBy absent. The rows of checkIntegrity_data() start from it and change
// only what they are about.
PromptCategoriesCompanion completeCategory() {
    PromptCategoriesCompanion c;
    c.userId = u"u1"_s;
    c.originId = u"o1"_s;
    c.name = u"Work"_s;
    c.color = 1;
    c.icon = 2;
    c.sortOrder = 0.0;
    return c;
}

} // namespace

// Tests rows, companions and table definitions without opening a database: rows are mapped from
// the maps of categoryValues(), and companions are only turned into columns, text or lists of
// issues.
class TestTableRows : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void mapRowReadsEveryColumn() {
        const PromptCategoryRow row = PromptCategoriesTable::mapRow(categoryValues());
        QCOMPARE(row.name, u"Work"_s);
        QCOMPARE(row.color, 0x112233);
        // The remainder keeps the fraction of the second, so .123456 must arrive as 123456 with no
        // digit lost in the mapping.
        QCOMPARE(row.updatedAt.microsecondsSinceEpoch() % 1000000, 123456);
        QVERIFY(!row.deletedAt);
        QCOMPARE(row.lastModifiedBy, std::optional<QString>(u"device"_s));
        QVERIFY2(row.toString().startsWith(u"PromptCategory(id: c1, userId: u1, "_s),
                 qPrintable(row.toString()));
        // The text form is fixed at this end too: a whole double keeps its .0 and an empty
        // optional prints as null.
        QVERIFY2(row.toString().contains(u", deletedAt: null, sortOrder: 2.0, lastModifiedBy: device)"_s),
                 qPrintable(row.toString()));
    }

    void mapRowWithPrefixReadsPrefixedKeys() {
        const PromptCategoryRow row = PromptCategoriesTable::mapRow(categoryValues(u"t"_s), u"t"_s);
        QCOMPARE(row.sortOrder, 2.0);
        // The bare column names are not read under a prefix.
        QVERIFY_THROWS_EXCEPTION(RowMappingError,
                                 (void)PromptCategoriesTable::mapRow(categoryValues(), u"t"_s));
    }

    void mapRowRefuses_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("NULL name") << u"name"_s << QVariant() << u"column name is NULL"_s;
        QTest::newRow("NULL sort order") << u"sort_order"_s << QVariant() << u"column sort_order is NULL"_s;
        QTest::newRow("bad time text")
            << u"created_at"_s << QVariant(u"soon"_s) << u"invalid time text \"soon\""_s;
    }

    void mapRowRefuses() {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        QVariantMap values = categoryValues();
        // insert() replaces the value under an existing key, so exactly one column of an otherwise
        // valid row is spoiled and the refusal can have no other cause.
        values.insert(column, value);
        try {
            (void)PromptCategoriesTable::mapRow(values);
            QFAIL("mapped");
        } catch (const RowMappingError& e) {
            // Only RowMappingError is caught, so bad time text must arrive as that type as well;
            // the converter's own DateTimeFormatError would pass this handler and fail the test.
            // The message may hold more than the expected part.
            QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
        }
    }

    void equalityAndHash() {
        const PromptCategoryRow a = PromptCategoriesTable::mapRow(categoryValues());
        PromptCategoryRow b = a;
        QCOMPARE(a, b);
        // Equal rows must hash alike, or a QHash or QSet could hold the same row twice.
        QCOMPARE(qHash(a), qHash(b));
        b.sortOrder = 1.5;
        QVERIFY(a != b);
        PromptCategoryRow c = a;
        // NaN is unequal to itself, so a row holding it is not even equal to itself. Code that
        // waits for two lists of rows to become equal would never finish on such a row.
        c.sortOrder = std::nan("");
        QVERIFY(!(c == c));
        PromptCategoryRow d = a;
        d.createdAt = d.createdAt.toLocal(); // same instant, other zone kind
        // Row equality follows DateTime equality, which looks at the zone kind as well as the
        // instant.
        QVERIFY(a != d);
    }

    // Both times lie less than a millisecond from a boundary. Rounding down gives 0 for 999
    // microseconds and -1 for -1 microsecond; truncating toward zero would give 0 for both, so the
    // second row tells the two apart.
    void toJsonRoundsTimesDown_data() {
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<qint64>("millis");
        QTest::newRow("999 microseconds after the epoch") << u"1970-01-01T00:00:00.000999Z"_s << qint64(0);
        QTest::newRow("1 microsecond before the epoch") << u"1969-12-31T23:59:59.999999Z"_s << qint64(-1);
    }

    void toJsonRoundsTimesDown() {
        QFETCH(QString, createdAt);
        QFETCH(qint64, millis);
        QVariantMap values = categoryValues();
        values.insert(u"created_at"_s, createdAt);
        const QJsonObject json = PromptCategoriesTable::mapRow(values).toJson();
        QCOMPARE(json.value(u"createdAt"_s).toInteger(), millis);
        // isNull() is false for a missing key, which reads as undefined, so the key must be
        // present and hold a JSON null.
        QVERIFY(json.value(u"deletedAt"_s).isNull());
        QCOMPARE(json.value(u"sortOrder"_s).toDouble(), 2.0);
        QCOMPARE(json.value(u"color"_s).toInteger(), 0x112233);
    }

    void companionWritesOnlyPresentFields() {
        PromptCategoriesCompanion c;
        c.id = u"x"_s;
        c.updatedAt = DateTimeTextConverter::fromText(u"2024-03-01T08:15:30Z"_s);
        // Assigning nullopt makes the field present with NULL, which is a third state beside a
        // value and absent. A present NULL is written to the column; an absent field leaves the
        // column out of the list.
        c.deletedAt = std::nullopt;
        const QList<ColumnValue> columns = c.toColumns();
        QCOMPARE(columns.size(), 3);
        QCOMPARE(columns[0], (ColumnValue{u"id"_s, u"x"_s}));
        // The companion already yields storage text: the time was read without a fraction and
        // comes out in the canonical form with .000.
        QCOMPARE(columns[1], (ColumnValue{u"updated_at"_s, u"2024-03-01T08:15:30.000Z"_s}));
        QCOMPARE(columns[2].column, u"deleted_at"_s);
        QVERIFY(!columns[2].value.isValid());
        QVERIFY2(
            c.toString().startsWith(u"PromptCategoriesCompanion(id: Value(x), userId: Value.absent(), "_s),
            qPrintable(c.toString()));
        QVERIFY2(
            c.toString().endsWith(
                u"deletedAt: Value(null), sortOrder: Value.absent(), lastModifiedBy: Value.absent(), rowid: Value.absent())"_s),
            qPrintable(c.toString()));
    }

    void copyWithTimesKeepsOtherStates() {
        PromptEntriesLocalCompanion c;
        c.title = u"T"_s;
        // The two times differ by one microsecond, so swapped arguments or rounding to
        // milliseconds would show.
        const DateTime created = DateTime::fromMicrosecondsSinceEpoch(1);
        const DateTime updated = DateTime::fromMicrosecondsSinceEpoch(2);
        const PromptEntriesLocalCompanion copy = c.copyWithTimes(created, updated);
        QCOMPARE(copy.createdAt, Value<DateTime>(created));
        QCOMPARE(copy.updatedAt, Value<DateTime>(updated));
        QCOMPARE(copy.title, Value<QString>(u"T"_s));
        QVERIFY(copy.prompt.isAbsent());
        QVERIFY(copy.deletedAt.isAbsent());
        QVERIFY(copy.rowid.isAbsent());
    }

    void checkIntegrity_data() {
        QTest::addColumn<PromptCategoriesCompanion>("companion");
        QTest::addColumn<bool>("inserting");
        QTest::addColumn<QString>("report"); // empty: accepted

        // Used for two rows below. As an insert it is refused with one issue for each missing
        // field; as an update it passes, since an absent field there means that the column stays
        // as it is.
        PromptCategoriesCompanion missing = completeCategory();
        missing.userId = Value<QString>::absent();
        missing.sortOrder = Value<double>::absent();
        QTest::newRow("insert without userId and sortOrder")
            << missing << true
            << u"Invalid data for prompt_categories: userId: a required value is missing; sortOrder: a required value is missing"_s;
        QTest::newRow("update may leave fields out") << missing << false << QString();

        // Present with NULL is not the same as absent: it is refused even for an update, because
        // it would overwrite the name.
        PromptCategoriesCompanion nullName = completeCategory();
        nullName.name = std::nullopt;
        QTest::newRow("NULL name")
            << nullName << false
            << u"Invalid data for prompt_categories: name: the column is not nullable and has no default"_s;

        // The same NULL is accepted here because these two columns are nullable.
        PromptCategoriesCompanion nullDeleted = completeCategory();
        nullDeleted.deletedAt = std::nullopt;
        nullDeleted.lastModifiedBy = std::nullopt;
        QTest::newRow("NULL deletedAt and lastModifiedBy") << nullDeleted << true << QString();
        QTest::newRow("no times and no id") << completeCategory() << true << QString();

        PromptCategoriesCompanion nullTime = completeCategory();
        nullTime.createdAt = std::nullopt;
        QTest::newRow("time columns are not examined") << nullTime << true << QString();
    }

    void checkIntegrity() {
        QFETCH(PromptCategoriesCompanion, companion);
        QFETCH(bool, inserting);
        QFETCH(QString, report);
        const auto issues = PromptCategoriesTable::checkIntegrity(companion, inserting);
        // An empty list of issues is mapped to an empty string by hand, so that accepted rows can
        // use QString() as their report. Otherwise the full message is compared, which fixes the
        // order of the issues and the separators as well.
        QCOMPARE(issues.isEmpty() ? QString()
                                  : InvalidDataError::message(PromptCategoriesTable::tableName(), issues),
                 report);
    }

    void entryInsertReportsItsOwnRequiredFields() {
        // An empty companion leaves out everything, so the issues list exactly the fields an
        // insert must supply; id, the times and the nullable fields must not turn up.
        const auto issues = PromptEntriesTable::checkIntegrity(PromptEntriesCompanion{}, true);
        QStringList fields;
        for (const auto& issue : issues)
            fields.append(issue.field);
        QCOMPARE(fields, (QStringList{u"userId"_s, u"originId"_s, u"categoryId"_s, u"title"_s, u"prompt"_s,
                                      u"sortOrder"_s}));
    }

    void syncSchemaDescribesTheFourTables() {
        const SyncSchema& schema = syncSchema();
        QStringList names;
        for (const auto& table : schema.tables) {
            names.append(table.name);
            // Eleven columns per table less the id, which the schema leaves out, as the next check
            // confirms.
            QCOMPARE(table.columns.size(), 10);
            QVERIFY(!table.column(u"id"_s));
            QCOMPARE(table.localOnly, table.name.endsWith(u"_local"_s));
            QCOMPARE(table.maxColumns, 1999);
            // The prefix also matches prompt_entries_local, so both entry tables have five indexes
            // and both category tables three.
            QCOMPARE(table.indexes.size(), table.name.startsWith(u"prompt_entries"_s) ? 5 : 3);
        }
        // The order is part of the check: tables[3] below is prompt_entries_local only because of
        // it.
        QCOMPARE(names, (QStringList{u"prompt_categories"_s, u"prompt_categories_local"_s,
                                     u"prompt_entries"_s, u"prompt_entries_local"_s}));
        QCOMPARE(schema.tables[3].indexes[2].name, u"user_category"_s);
        QCOMPARE(schema.tables[3].indexes[2].columns.size(), 2);
        schema.validate();
    }

    void definitionsCompareByTable() {
        // Two separately made definitions must count as the same one, since they stand for the
        // table and not for an object.
        QVERIFY(PromptCategoriesTable{} == PromptCategoriesTable{});
        QCOMPARE(qHash(PromptEntriesTable{}), qHash(PromptEntriesTable{}));
        // In the column order of categoryValues(), index 8 counted from 0 is deleted_at, which may
        // be NULL.
        QCOMPARE(PromptCategoriesTable::columns().at(8).nullable, true);
        QCOMPARE(PromptCategoriesTable::columns().at(8).tableName, u"prompt_categories"_s);
    }
};

QTEST_GUILESS_MAIN(TestTableRows)
#include "tst_tablerows.moc"
