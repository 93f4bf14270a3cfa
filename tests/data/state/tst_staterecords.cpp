// SPDX-License-Identifier: MIT
#include "data/state/PromptListOrdering.h"
#include "data/state/RecordMappingError.h"
#include "data/state/SortOrderRules.h"
#include "engine/Errors.h"

#include <QJsonObject>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace lw;

namespace {

DateTime t(qint64 seconds) {
    return DateTime::fromMicrosecondsSinceEpoch(seconds * 1000000);
}

// A map that decodes, without a whenDeleted key. The data rows change one key each in a copy.
QVariantMap categoryMap() {
    return {{u"id"_s, u"c"_s}, {u"originId"_s, u"c"_s}, {u"name"_s, u"N"_s}, {u"color"_s, 1}, {u"icon"_s, 2}};
}

QStringList promptIds(const QList<PromptEntry>& prompts) {
    QStringList ids;
    for (const auto& p : prompts)
        ids.append(p.id);
    return ids;
}

} // namespace

// The slots call free functions on values they build themselves and share no state, so each can
// run alone.
class TestStateRecords : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // whenDeleted may be null or absent; a missing icon, a null name or a text as color must be
    // refused, not replaced by a default.
    void categoryMapDecoding_data() {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<bool>("valid");
        QVariantMap withoutIcon = categoryMap();
        withoutIcon.remove(u"icon"_s);
        QVariantMap nullName = categoryMap();
        nullName.insert(u"name"_s, QVariant());
        QVariantMap nullDeleted = categoryMap();
        nullDeleted.insert(u"whenDeleted"_s, QVariant());
        QVariantMap textColor = categoryMap();
        textColor.insert(u"color"_s, u"red"_s);
        QTest::newRow("complete") << categoryMap() << true;
        QTest::newRow("null whenDeleted") << nullDeleted << true;
        QTest::newRow("missing icon") << withoutIcon << false;
        QTest::newRow("null name") << nullName << false;
        QTest::newRow("color as text") << textColor << false;
    }

    void categoryMapDecoding() {
        QFETCH(QVariantMap, map);
        QFETCH(bool, valid);
        // The import reads the parsed JSON object itself: it must decode, or fail, as its map form does.
        const QJsonObject object = QJsonObject::fromVariantMap(map);
        if (valid) {
            const PromptCategory c = promptCategoryFromMap(map);
            QVERIFY(!c.whenDeleted);
            QCOMPARE(promptCategoryFromMap(promptCategoryToMap(c)), c);
            QCOMPARE(promptCategoryFromJson(object), c);
        } else {
            QString mapFailure;
            // Handlers are tried in order. Were RecordMappingError derived from FormatError, the
            // first handler would take it and fail the test, so the two types must stay apart.
            try {
                (void)promptCategoryFromMap(map);
                QFAIL("decoded");
            } catch (const FormatError&) {
                QFAIL("a mapping failure must not be a format error");
            } catch (const RecordMappingError& e) {
                mapFailure = e.message();
            }
            try {
                (void)promptCategoryFromJson(object);
                QFAIL("decoded from JSON");
            } catch (const FormatError&) {
                QFAIL("a mapping failure must not be a format error");
            } catch (const RecordMappingError& e) {
                // The same broken key must give the same message on both paths, so the text cannot
                // depend on whether a map or a JSON object was read.
                QCOMPARE(e.message(), mapFailure);
            }
        }
    }

    void entryTimesFromTextAndNumber() {
        // One time is a number, the other a text. Zero is the epoch in whatever unit the number
        // counts.
        QVariantMap map{{u"id"_s, u"p"_s},
                        {u"originId"_s, u"p"_s},
                        {u"title"_s, u"T"_s},
                        {u"prompt"_s, u"P"_s},
                        {u"categoryId"_s, u"c"_s},
                        {u"timestamp"_s, 0},
                        {u"whenDeleted"_s, u"2024-03-01T08:15:30.000Z"_s}};
        const PromptEntry e = promptEntryFromMap(map);
        QCOMPARE(promptEntryFromJson(QJsonObject::fromVariantMap(map)), e);
        QCOMPARE(e.timestamp.microsecondsSinceEpoch(), 0);
        QVERIFY(!e.timestamp.isUtc());
        QVERIFY(e.whenDeleted->isUtc());
        // A time that is not UTC is still written as UTC text, so the output does not vary with
        // the machine's time zone.
        QCOMPARE(promptEntryToMap(e).value(u"timestamp"_s).toString(), u"1970-01-01T00:00:00.000Z"_s);
        // equal by instant whatever the zone kind
        PromptEntry utc = e;
        utc.timestamp = e.timestamp.toUtc();
        QCOMPARE(utc, e);
        // Equal entries must hash alike, or a QSet could hold both.
        QCOMPARE(qHash(utc), qHash(e));
    }

    void copyWithClearsWhenDeletedOnlyWhenAsked() {
        const PromptEntry e{u"p"_s, u"p"_s, u"T"_s, u"P"_s, u"c"_s, t(1), t(2)};
        // A field left out of the changes keeps its value, so t(2) stays. Below, whenDeleted is
        // named with an empty optional, which clears it.
        QCOMPARE(promptEntryCopyWith(e, {.title = u"New"_s}).whenDeleted, std::optional<DateTime>(t(2)));
        QVERIFY(!promptEntryCopyWith(e, {.whenDeleted = std::optional<DateTime>()}).whenDeleted);
    }

    // The new row goes one step past stored and pending values taken together: largest plus 1 at
    // the bottom, smallest minus 1 on top, 0 when there are none. With 0, 1 and 5 that is 6 or -1.
    void nextSortOrder_data() {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QVariantMap>("pending");
        QTest::addColumn<bool>("newOnTop");
        QTest::addColumn<double>("expected");
        QTest::newRow("nothing known") << QVariantMap() << QVariantMap() << true << 0.0;
        QTest::newRow("pending counts, bottom")
            << QVariantMap{{u"a"_s, 0.0}, {u"b"_s, 1.0}} << QVariantMap{{u"c"_s, 5.0}} << false << 6.0;
        QTest::newRow("pending counts, top")
            << QVariantMap{{u"a"_s, 0.0}, {u"b"_s, 1.0}} << QVariantMap{{u"c"_s, 5.0}} << true << -1.0;
        // A pending value hides the stored one of the same id: only -2 counts, giving -1. Counting
        // the stored 3 as well would give 4.
        QTest::newRow("pending replaces stored")
            << QVariantMap{{u"a"_s, 3.0}} << QVariantMap{{u"a"_s, -2.0}} << false << -1.0;
    }

    void nextSortOrder() {
        QFETCH(QVariantMap, stored);
        QFETCH(QVariantMap, pending);
        QFETCH(bool, newOnTop);
        QFETCH(double, expected);
        auto toHash = [](const QVariantMap& map) {
            QHash<QString, double> hash;
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                hash.insert(it.key(), it.value().toDouble());
            return hash;
        };
        QCOMPARE(sortorder::next(toHash(stored), toHash(pending), newOnTop), expected);
    }

    // A reorder writes only the rows that moved: the longest run whose stored values
    // already rise in the new order keeps them; the others go between their neighbours.
    void reorderWritesOnlyTheMovedRows_data() {
        QTest::addColumn<QStringList>("current");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QVariantMap>("expected"); // id -> new value
        const QStringList abcd{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
        const QVariantMap even{{u"a"_s, 0}, {u"b"_s, 1}, {u"c"_s, 2}, {u"d"_s, 3}};
        // Ids not listed follow the listed ones in their current order: c alone means c, a, b, d.
        // The run a, b, d stays and c gets 0 - 1.
        QTest::newRow("to the front") << abcd << QStringList{u"c"_s} << even << QVariantMap{{u"c"_s, -1.0}};
        QTest::newRow("to the end") << abcd << QStringList{u"b"_s, u"c"_s, u"d"_s, u"a"_s} << even
                                    << QVariantMap{{u"a"_s, 4.0}};
        // In a, d, b, c the values 0, 1, 2 of a, b, c still rise, so d takes the middle of 0 and
        // 1.
        QTest::newRow("between two") << abcd << QStringList{u"a"_s, u"d"_s, u"b"_s, u"c"_s} << even
                                     << QVariantMap{{u"d"_s, 0.5}};
        QTest::newRow("two between two")
            << abcd << QStringList{u"a"_s, u"c"_s, u"d"_s, u"b"_s} << even << QVariantMap{{u"b"_s, 4.0}};
        // The runs a, c, d and b, c, d are equally long. The expected result keeps the latter,
        // fractions included, and puts a one below the 0 of b.
        QTest::newRow("uneven values stay")
            << QStringList{u"b"_s, u"a"_s, u"c"_s, u"d"_s} << QStringList{u"a"_s, u"b"_s}
            << QVariantMap{{u"a"_s, 1}, {u"b"_s, 0}, {u"c"_s, 2.00000005}, {u"d"_s, 3.0000002}}
            << QVariantMap{{u"a"_s, -1.0}};
        QTest::newRow("no stored values") << QStringList{u"a"_s, u"b"_s} << QStringList{u"b"_s}
                                          << QVariantMap{} << QVariantMap{{u"b"_s, 0.0}, {u"a"_s, 1.0}};
        // With a and b kept, c would have to fit between 0 and 0.0000005. That gap is too small,
        // so a, c, b become 0, 1, 2; a already holds 0 and is not written.
        QTest::newRow("no room left: all renumbered")
            << QStringList{u"a"_s, u"b"_s, u"c"_s} << QStringList{u"a"_s, u"c"_s, u"b"_s}
            << QVariantMap{{u"a"_s, 0}, {u"b"_s, 0.0000005}, {u"c"_s, 0.0000006}}
            << QVariantMap{{u"b"_s, 2.0}, {u"c"_s, 1.0}};
    }
    void reorderWritesOnlyTheMovedRows() {
        QFETCH(QStringList, current);
        QFETCH(QStringList, ids);
        QFETCH(QVariantMap, stored);
        QFETCH(QVariantMap, expected);
        QHash<QString, double> values;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            values.insert(it.key(), it.value().toDouble());
        const auto changes = sortorder::reorderChanges(current, ids, values);
        QVERIFY(changes);
        QVariantMap written;
        for (const auto& [id, value] : *changes)
            written.insert(id, value);
        QCOMPARE(written, expected);
        // Moving a to the front of a, b changes nothing, so there is no result at all, even in the
        // data row where a is stored as 1 and b as 0.
        QVERIFY(!sortorder::reorderChanges({u"a"_s, u"b"_s}, {u"a"_s}, values));
    }

    void trashOrder() {
        const QList<PromptCategory> categories{{u"c1"_s, u"c1"_s, u""_s, 0, 0, std::nullopt},
                                               {u"c2"_s, u"c2"_s, u""_s, 0, 0, t(50)}};
        const QList<PromptEntry> prompts{{u"live"_s, u""_s, u""_s, u""_s, u"c1"_s, t(0), std::nullopt},
                                         {u"inLive"_s, u""_s, u""_s, u""_s, u"c1"_s, t(0), t(100)},
                                         {u"orphan"_s, u""_s, u""_s, u""_s, u"zz"_s, t(0), t(100)},
                                         {u"inTrashed"_s, u""_s, u""_s, u""_s, u"c2"_s, t(0), t(100)},
                                         {u"newest"_s, u""_s, u""_s, u""_s, u"c1"_s, t(0), t(200)}};
        // The latest deletion comes first. Three prompts tie at t(100): the one in c2, itself
        // trashed, leads, then the one in live c1, then the one whose category zz is not in the
        // list. The live prompt is left out.
        QCOMPARE(promptIds(trashedPromptsInOrder(categories, prompts)),
                 (QStringList{u"newest"_s, u"inTrashed"_s, u"inLive"_s, u"orphan"_s}));
    }

    void grouping() {
        const QList<PromptCategory> categories{{u"A"_s, u""_s, u""_s, 0, 0, std::nullopt},
                                               {u"B"_s, u""_s, u""_s, 0, 0, std::nullopt}};
        const QList<PromptEntry> prompts{{u"b1"_s, u""_s, u""_s, u""_s, u"B"_s, t(0), std::nullopt},
                                         {u"a1"_s, u""_s, u""_s, u""_s, u"A"_s, t(0), std::nullopt},
                                         {u"c1"_s, u""_s, u""_s, u""_s, u"C"_s, t(0), std::nullopt},
                                         {u"a2"_s, u""_s, u""_s, u""_s, u"A"_s, t(0), std::nullopt}};
        // Groups follow the category list, so A precedes B although b1 is first in the input.
        // Within a group the input order holds, and a prompt of the unlisted C goes last instead
        // of being dropped.
        QCOMPARE(promptIds(groupPromptsByCategoryOrder(categories, prompts)),
                 (QStringList{u"a1"_s, u"a2"_s, u"b1"_s, u"c1"_s}));
    }
};

QTEST_GUILESS_MAIN(TestStateRecords)
#include "tst_staterecords.moc"
