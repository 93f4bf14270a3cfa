// SPDX-License-Identifier: MIT
#include "db/SyncSchema.h"
#include "db/SyncSchemaError.h"

#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace lw;

namespace {

// Checks schema validation by breaking one known-good schema in a single way per data row.
// validSchema() builds two tables that differ only in name and the local-only flag, so both carry
// the same columns and index. Each row pairs a mutation with a fragment of the expected error.
// validate() applies the mutation to a fresh schema, so no row sees another's changes.
SyncSchema validSchema() {
    SyncTable items;
    items.name = u"items"_s;
    items.columns = {{u"name"_s, SyncColumnType::Text, true}, {u"count"_s, SyncColumnType::Integer, false}};
    items.indexes = {{u"by_name"_s, {{u"name"_s, true}}}};
    SyncTable local = items;
    local.name = u"items_local"_s;
    local.localOnly = true;
    return SyncSchema{{items, local}};
}

using Mutation = std::function<void(SyncSchema&)>;

} // namespace

// Lets the test data table store the callable and QFETCH read it back by type.
Q_DECLARE_METATYPE(Mutation)

class TestSyncSchema : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void validate_data() {
        QTest::addColumn<Mutation>("mutate");
        QTest::addColumn<QString>("error"); // empty: accepted

        // The explicit Mutation wrapper matters: the row's stream operator takes the type from its
        // argument, and a bare lambda would not match the column's type.
        QTest::newRow("valid") << Mutation([](SyncSchema&) {}) << QString();
        QTest::newRow("same index name in two tables")
            << Mutation([](SyncSchema& s) { s.tables[1].indexes = s.tables[0].indexes; }) << QString();
        // Table 1 is items_local, so the clash is reported even though only one of the two is
        // local-only.
        QTest::newRow("duplicate table") << Mutation([](SyncSchema& s) { s.tables[1].name = u"items"_s; })
                                         << u"Duplicate table name: items"_s;
        QTest::newRow("custom id column") << Mutation([](SyncSchema& s) {
            s.tables[0].columns.append({u"id"_s, SyncColumnType::Text, true});
        }) << u"custom id columns are not supported"_s;
        QTest::newRow("invalid column name")
            << Mutation([](SyncSchema& s) { s.tables[0].columns[0].name = u"na me"_s; })
            << u"invalid characters in column name: na me"_s;
        QTest::newRow("quote in table name")
            << Mutation([](SyncSchema& s) { s.tables[0].name = u"items\"; DROP"_s; })
            << u"Invalid characters in table name"_s;
        QTest::newRow("reserved prefix")
            << Mutation([](SyncSchema& s) { s.tables[0].name = u"ps_crud"_s; }) << u"reserved"_s;
        QTest::newRow("duplicate column")
            << Mutation([](SyncSchema& s) { s.tables[0].columns[1].name = u"name"_s; })
            << u"duplicate column name: name"_s;
        QTest::newRow("duplicate index")
            << Mutation([](SyncSchema& s) { s.tables[0].indexes.append(s.tables[0].indexes[0]); })
            << u"duplicate index name: by_name"_s;
        QTest::newRow("index on unknown column")
            << Mutation([](SyncSchema& s) { s.tables[0].indexes[0].columns[0].name = u"nope"_s; })
            << u"unknown column nope"_s;
        // The table has two columns, name and count; the message quotes the limit of 1, not the 2
        // found.
        QTest::newRow("too many columns")
            << Mutation([](SyncSchema& s) { s.tables[0].maxColumns = 1; }) << u"more than 1 columns"_s;
        QTest::newRow("unsupported option")
            << Mutation([](SyncSchema& s) { s.tables[0].insertOnly = true; }) << u"does not support"_s;
    }

    void validate() {
        QFETCH(Mutation, mutate);
        QFETCH(QString, error);
        SyncSchema schema = validSchema();
        mutate(schema);
        try {
            schema.validate();
            // Reached only when nothing was thrown, so a row that expects an error fails here.
            QVERIFY2(error.isEmpty(), "schema was accepted");
        } catch (const SyncSchemaError& e) {
            const QString message = QString::fromUtf8(e.what());
            // Must come before the contains() check: every string contains the empty one, so an
            // unexpected rejection of a valid row would otherwise pass.
            QVERIFY2(!error.isEmpty(), qPrintable(message));
            QVERIFY2(message.contains(error), qPrintable(message));
        }
    }
};

QTEST_GUILESS_MAIN(TestSyncSchema)
#include "tst_syncschema.moc"
