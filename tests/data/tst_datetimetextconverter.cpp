// SPDX-License-Identifier: MIT
#include "data/DatabaseFile.h"
#include "engine/text/IdGenerator.h"
#include "engine/time/DateTimeFormatError.h"
#include "engine/time/DateTimeTextConverter.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace lw;

namespace {

// Checks the conversion between DateTime values and ISO 8601 text in both directions, and beside
// it the generated ids and the database path. Each data-driven test pairs a _data slot, which
// fills a table of named rows, with the slot of the same name that Qt Test runs once per row.
// Expected instants come from utc(), which adds up calendar parts without touching the converter
// under test; micros is added to the whole seconds, so 120000 means .120. The local-time rows hold
// only while the process runs two hours east of UTC.
DateTime utc(int y, unsigned m, unsigned d, int hh, int mm, int ss, qint64 micros = 0) {
    using namespace std::chrono;
    // The conversion to sys_days counts days from 1970-01-01 in UTC, so no time zone enters. It
    // does not refuse a day past the month's end: 30 February 2024 would become 1 March, so
    // callers must pass real dates.
    const sys_days day = year_month_day{year{y}, month{m}, std::chrono::day{d}};
    return DateTime(day + hours(hh) + minutes(mm) + seconds(ss) + microseconds(micros));
}

} // namespace

// Runs with TZ=LWT-2: local time is two hours east of UTC all year.
class TestDateTimeTextConverter : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Column names and types must match the QFETCH calls in toText(); Qt Test looks them up at run
    // time, not when compiling.
    void toText_data() {
        QTest::addColumn<DateTime>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero microseconds: three digits")
            << utc(2024, 3, 1, 8, 15, 30) << u"2024-03-01T08:15:30.000Z"_s;
        QTest::newRow("microseconds: six digits")
            << utc(2024, 3, 1, 8, 15, 30, 123456) << u"2024-03-01T08:15:30.123456Z"_s;
        QTest::newRow("milliseconds only")
            << utc(2024, 3, 1, 8, 15, 30, 120000) << u"2024-03-01T08:15:30.120Z"_s;
        QTest::newRow("local time two hours east")
            << utc(2024, 3, 1, 8, 15, 30).toLocal() << u"2024-03-01T08:15:30.000Z"_s;
        // 23:30 UTC is already 01:30 on 1 March on the local clock, so formatting the local fields
        // would get the date wrong as well as the hour.
        QTest::newRow("local time crossing midnight")
            << utc(2024, 2, 29, 23, 30, 0).toLocal() << u"2024-02-29T23:30:00.000Z"_s;
        // Needs rounding down: -1 microsecond is second -1 plus 999999 microseconds. Truncating
        // toward zero would give second 0 and a negative fraction.
        QTest::newRow("before the epoch")
            << DateTime::fromMicrosecondsSinceEpoch(-1) << u"1969-12-31T23:59:59.999999Z"_s;
        QTest::newRow("small year padded") << utc(5, 1, 2, 3, 4, 5) << u"0005-01-02T03:04:05.000Z"_s;
    }

    void toText() {
        QFETCH(DateTime, time);
        QFETCH(QString, text);
        QCOMPARE(DateTimeTextConverter::toText(time), text);
    }

    void localWallTimeIsStoredAsUtc() {
        // 10:15:30 on the wall clock of a zone two hours east.
        const QDateTime wall(QDate(2024, 3, 1), QTime(10, 15, 30), Qt::LocalTime);
        const QString text = DateTimeTextConverter::toText(DateTime::fromQDateTime(wall));
        QCOMPARE(text, u"2024-03-01T08:15:30.000Z"_s);
        const DateTime back = DateTimeTextConverter::fromText(text);
        QVERIFY(back.isUtc());
        // Compared in milliseconds because QDateTime holds nothing finer.
        QCOMPARE(back.millisecondsSinceEpoch(), wall.toMSecsSinceEpoch());
    }

    void fromText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<DateTime>("expected");
        const DateTime base = utc(2024, 3, 1, 8, 15, 30);
        const DateTime millis = utc(2024, 3, 1, 8, 15, 30, 123000);
        QTest::newRow("canonical") << u"2024-03-01T08:15:30.000Z"_s << base;
        QTest::newRow("microseconds")
            << u"2024-03-01T08:15:30.123456Z"_s << utc(2024, 3, 1, 8, 15, 30, 123456);
        QTest::newRow("no fraction") << u"2024-03-01T08:15:30Z"_s << base;
        QTest::newRow("blank instead of T") << u"2024-03-01 08:15:30.123Z"_s << millis;
        QTest::newRow("offset +02:00") << u"2024-03-01T10:15:30.123+02:00"_s << millis;
        // The offset is subtracted, so a negative one moves the time forward: 06:45:30 plus 1:30
        // is 08:15:30 UTC.
        QTest::newRow("offset -0130") << u"2024-03-01T06:45:30-0130"_s << base;
        QTest::newRow("offset +02") << u"2024-03-01T10:15:30+02"_s << base;
        // The seventh digit is cut off, not rounded; rounding .1234567 would give 123457.
        QTest::newRow("more than six fraction digits")
            << u"2024-03-01T08:15:30.1234567Z"_s << utc(2024, 3, 1, 8, 15, 30, 123456);
        QTest::newRow("basic format") << u"20240301T081530Z"_s << base;
        QTest::newRow("no zone is local time") << u"2024-03-01T10:15:30"_s << base.toLocal();
        // Local midnight on 1 March is 22:00 UTC the day before, which is 29 February in a leap
        // year.
        QTest::newRow("date only is local midnight")
            << u"2024-03-01"_s << utc(2024, 2, 29, 22, 0, 0).toLocal();
    }

    void fromText() {
        QFETCH(QString, text);
        QFETCH(DateTime, expected);
        const DateTime parsed = DateTimeTextConverter::fromText(text);
        // Comparing the text first makes a failure print both times in readable form.
        QCOMPARE(parsed.toString(), expected.toString());
        QCOMPARE(parsed, expected);
    }

    void refusesInvalidText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("words") << u"yesterday"_s;
        QTest::newRow("month 13") << u"2024-13-01T00:00:00Z"_s;
        QTest::newRow("30 February") << u"2024-02-30T00:00:00Z"_s;
        QTest::newRow("hour 25") << u"2024-03-01T25:00:00Z"_s;
        QTest::newRow("empty fraction") << u"2024-03-01T08:15:30.Z"_s;
        QTest::newRow("trailing text") << u"2024-03-01T08:15:30Zjunk"_s;
        QTest::newRow("mixed separators") << u"2024-0301"_s;
    }

    void refusesInvalidText() {
        QFETCH(QString, text);
        // Both entry points must refuse the same text: tryFromText() by an empty result,
        // fromText() by throwing.
        QVERIFY(!DateTimeTextConverter::tryFromText(text));
        QVERIFY_THROWS_EXCEPTION(DateTimeFormatError, (void)DateTimeTextConverter::fromText(text));
    }

    void nullAwareForm() {
        QVERIFY(!DateTimeTextConverter::toSql(std::nullopt).isValid());
        QVERIFY(!DateTimeTextConverter::fromSql(QVariant()));
        // Five microseconds need the six-digit form; a round trip through milliseconds would lose
        // them.
        const DateTime time = utc(2024, 3, 1, 8, 15, 30, 5);
        QCOMPARE(DateTimeTextConverter::fromSql(DateTimeTextConverter::toSql(time)),
                 std::optional<DateTime>(time));
    }

    void idsAreLowerCaseVersion4() {
        // The third group must start with the version digit 4 and the fourth with 8, 9, a or b,
        // the variant bits. Upper-case hex digits do not match.
        static const QRegularExpression pattern(
            u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s);
        // A repeated id would be stored once, so 200 entries after 200 draws mean no duplicates.
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            const QString id = idGenerator().v4();
            QVERIFY2(pattern.match(id).hasMatch(), qPrintable(id));
            seen.insert(id);
        }
        QCOMPARE(seen.size(), 200);
    }

    void databaseFileLivesInAppData() {
        // Must come before the path is asked for: test mode moves the standard locations away from
        // the user's real data, for databaseFilePath() and for the expected value alike.
        QStandardPaths::setTestModeEnabled(true);
        const QString path = databaseFilePath();
        QCOMPARE(QFileInfo(path).fileName(), u"lantern_wise.db"_s);
        QCOMPARE(QFileInfo(path).absolutePath(),
                 QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        // Nothing in this test creates the folder, so asking for the path has to leave it in
        // place.
        QVERIFY(QFileInfo(path).absoluteDir().exists());
    }
};

QTEST_GUILESS_MAIN(TestDateTimeTextConverter)
#include "tst_datetimetextconverter.moc"
