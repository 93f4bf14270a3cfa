// SPDX-License-Identifier: MIT
#include "templatepages/inputs/DatePickerModel.h"
#include "templatepages/inputs/DateTimeInputModel.h"
#include "templatepages/inputs/TimePickerModel.h"
#include "templates/TemplateParser.h"
#include "tests/templatepages/BoundField.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace lw;

namespace {

// Exercises the template date/time input and its two picker models by calling the models directly
// and comparing text, dates and signal counts. The control tests build a one-field template
// through DateTimeControl, open a dialog with pick(), answer it by choosing, confirming or
// cancelling, and then check what was written and reported. A datetime passes through the stages
// "date" and "time" before the stage is empty again, and its value is written only after the
// second. The calendar and clock tests use DatePickerModel and TimePickerModel alone, calling
// reset() before they navigate, step or type. The clock is fixed at this moment so that rows
// falling back to "now" have a known answer.
const QDateTime kNow(QDate(2031, 7, 9), QTime(10, 42, 17));

// The control of a template's first field, with the reports it sent and a fixed clock.
struct DateTimeControl : test::BoundField<DateTimeInputModel> {
    // An omitted raw value and an empty one are different arguments: std::nullopt carries no
    // string, while a QString() from a data row becomes an optional holding an empty string. The
    // clock is handed to the base as a callback because this constructor's own body would run only
    // after the base is fully built.
    explicit DateTimeControl(const QString& templateText, const std::optional<QString>& raw = std::nullopt)
        : BoundField(templateText, raw,
                     [](DateTimeInputModel& model) { model.setClock([] { return kNow; }); }) {}

    // Returns a fresh copy, so a text saved before a step can be compared with a later call.
    [[nodiscard]] QString text() const { return raw(); }
};

} // namespace

// Qt Test finds the tests through the private slots. A slot ending in _data fills a table, and the
// slot with the same name without that suffix runs once for each row.
class TestDateTimeInput : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls this once before the first test. A default-constructed QLocale takes the
    // default in force at that moment, so the default has to be set before any model is created.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // --- the control

    void startRewritesAReadableValueSilently_data() {
        // The order of addColumn() calls fixes the order of the << values in each row, and QFETCH
        // looks a column up by this exact name. Changing one means changing all three.
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("shown");
        // ISO input is read even when the field has another pattern, then written in that pattern:
        // 2024-03-01 becomes 01.03.2024.
        QTest::newRow("ISO date in a custom pattern")
            << u"[A|date(dd.MM.yyyy)]"_s << u"2024-03-01"_s << u"01.03.2024"_s;
        // The offset is dropped, not converted: 14:30 UTC stays 14:30, whatever the time zone of
        // the machine running the test.
        QTest::newRow("ISO date-time with an offset")
            << u"[A|datetime]"_s << u"2024-03-01T14:30:00Z"_s << u"2024-03-01 14:30"_s;
        QTest::newRow("one-digit hour") << u"[When|time]"_s << u"9:05"_s << u"09:05"_s;
        QTest::newRow("surrounding blanks") << u"[A|date]"_s << u"  2024-12-31 "_s << u"2024-12-31"_s;
        QTest::newRow("already in the pattern")
            << u"[A|date(dd.MM.yyyy)]"_s << u"01.03.2024"_s << u"01.03.2024"_s;
        // Text that cannot be read as a date is kept as it is, so what a user wrote is not lost.
        QTest::newRow("unreadable words stay") << u"[A|date]"_s << u"next Friday"_s << u"next Friday"_s;
        // Hours end at 23, so 24:00 counts as unreadable and is not turned into 00:00.
        QTest::newRow("time out of range stays") << u"[When|time]"_s << u"24:00"_s << u"24:00"_s;
        QTest::newRow("empty stays empty") << u"[A|date]"_s << QString() << QString();
    }
    void startRewritesAReadableValueSilently() {
        QFETCH(QString, templateText);
        QFETCH(QString, raw);
        QFETCH(QString, shown);
        // Construction alone does the rewriting; no further call is made before the check.
        DateTimeControl c(templateText, raw);
        QCOMPARE(c.text(), shown);
        // Starting up is not an answer by the user, so a rewritten value must not be reported as
        // one.
        QVERIFY(c.reports.isEmpty());
    }

    void rebuildWithTheSameFieldLeavesTheValue() {
        DateTimeControl c(u"[A|date(dd.MM.yyyy)]"_s);
        // Written from outside after creation: a page rebuild does not rewrite it.
        c.field->controller->setTextCursorAtEnd(u"2024-03-01"_s);
        // The ISO text is readable and differs from the pattern, so a second rewrite here would
        // show up as 01.03.2024.
        c.model.refresh();
        QCOMPARE(c.text(), u"2024-03-01"_s);
        QVERIFY(c.reports.isEmpty());
    }

    // Columns that do not apply to a row hold fillers: a time row has an invalid QDate, a date row
    // has 0 and 0. The test never compares them, because it checks the day only at the date stage
    // and the hour and minute only at the time stage.
    void pickersStartAtTheValueOrNow_data() {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::newRow("date value") << u"[A|date]"_s << u"2024-02-29"_s << u"date"_s << QDate(2024, 2, 29)
                                    << 0 << 0;
        // Unreadable text gives the picker no starting point, so it opens at the fixed clock's
        // day, 2031-07-09.
        QTest::newRow("unreadable date: today")
            << u"[A|date]"_s << u"next Friday"_s << u"date"_s << kNow.date() << 0 << 0;
        QTest::newRow("empty datetime: now")
            << u"[A|datetime]"_s << QString() << u"date"_s << kNow.date() << 10 << 42;
        QTest::newRow("datetime value")
            << u"[A|datetime]"_s << u"2024-03-01 14:30"_s << u"date"_s << QDate(2024, 3, 1) << 14 << 30;
        QTest::newRow("unreadable time: now")
            << u"[When|time]"_s << u"soon"_s << u"time"_s << QDate() << 10 << 42;
        QTest::newRow("time value") << u"[When|time]"_s << u"7:15"_s << u"time"_s << QDate() << 7 << 15;
        // This date is readable but lies before the range, so the picker starts at the nearest
        // allowed day and not at today.
        QTest::newRow("before 1900: the first date")
            << u"[A|date]"_s << u"1850-06-01"_s << u"date"_s << QDate(1900, 1, 1) << 0 << 0;
    }
    void pickersStartAtTheValueOrNow() {
        QFETCH(QString, templateText);
        QFETCH(QString, raw);
        QFETCH(QString, stage);
        QFETCH(QDate, day);
        QFETCH(int, hour);
        QFETCH(int, minute);
        DateTimeControl c(templateText, raw);
        // Taken after construction because that may already have changed the raw value, as with
        // 7:15, which is shown as 07:15.
        const QString before = c.text();
        // A spy counts from the moment it is created, so the single signal expected below comes
        // from pick().
        QSignalSpy focus(&c.model, &FieldInputModel::focusRequested);
        c.model.pick();
        QCOMPARE(c.model.pickerStage(), stage);
        QVERIFY(c.model.pickerOpen());
        QCOMPARE(focus.count(), 1);
        if (stage == u"date") {
            QCOMPARE(c.model.datePicker()->selectedDate(), day);
            // Selection and keyboard focus start on the same day, so confirming at once takes the
            // day shown.
            QCOMPARE(c.model.datePicker()->focusedDate(), day);
            if (c.model.kind() == TemplateDateTimeKind::Datetime) {
                // Confirming the untouched date moves a datetime on to its time dialog. The text
                // comparison at the end also proves that this step alone writes nothing.
                c.model.confirmDate();
                QCOMPARE(c.model.pickerStage(), u"time"_s);
            }
        }
        // Asks the model and not the row's stage: time rows arrive here directly, datetime rows
        // only after the confirmation above.
        if (c.model.pickerStage() == u"time") {
            QCOMPARE(c.model.timePicker()->hour(), hour);
            QCOMPARE(c.model.timePicker()->minute(), minute);
        }
        c.model.cancelPicker();
        QCOMPARE(c.text(), before);
        QVERIFY(c.reports.isEmpty());
    }

    // An invalid day means the row has no date dialog, and an hour of -1 means it has no time
    // dialog.
    void choosingWritesInThePatternAndReports_data() {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QString>("written");
        QTest::newRow("date, default pattern")
            << u"[A|date]"_s << QDate(2024, 2, 29) << -1 << -1 << u"2024-02-29"_s;
        QTest::newRow("date, dd.MM.yyyy")
            << u"[A|date(dd.MM.yyyy)::2024-03-01]"_s << QDate(2024, 3, 5) << -1 << -1 << u"05.03.2024"_s;
        QTest::newRow("time") << u"[When|time]"_s << QDate() << 9 << 7 << u"09:07"_s;
        // chooseTime() takes the hour on a 24-hour scale whatever the pattern: 21 and 5 are
        // written as 9:05 PM.
        QTest::newRow("time, 12-hour pattern")
            << u"[When|time(h:mm a)]"_s << QDate() << 21 << 5 << u"9:05 PM"_s;
        // Midnight is a real answer, which is why the test asks for hour >= 0 and marks a missing
        // time with -1.
        QTest::newRow("datetime") << u"[A|datetime::2024-03-01T14:30:00Z]"_s << QDate(2024, 3, 2) << 0 << 0
                                  << u"2024-03-02 00:00"_s;
        // The upper limit applies to the day, not to the moment, so any minute of 2100-01-01 can
        // still be written.
        QTest::newRow("the last date")
            << u"[A|datetime]"_s << QDate(2100, 1, 1) << 23 << 59 << u"2100-01-01 23:59"_s;
    }
    void choosingWritesInThePatternAndReports() {
        QFETCH(QString, templateText);
        QFETCH(QDate, day);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(QString, written);
        DateTimeControl c(templateText);
        c.model.pick();
        if (day.isValid())
            c.model.chooseDate(day);
        if (hour >= 0) {
            QCOMPARE(c.model.pickerStage(), u"time"_s);
            // The hold on the window lasts through both dialogs of a datetime.
            QVERIFY(c.model.pickerOpen());
            c.model.chooseTime(hour, minute);
        }
        // An empty stage means that no dialog is open, whichever kind of field has just been
        // answered.
        QCOMPARE(c.model.pickerStage(), QString());
        QVERIFY(!c.model.pickerOpen());
        QCOMPARE(c.text(), written);
        // A datetime takes two answers but sends one report, holding the complete value.
        QCOMPARE(c.reports, QStringList{written});
    }

    // Unlike chooseDate() and chooseTime(), which are given the values, the confirm calls read
    // them from the picker models. The day goes from 1 to 2 March, and the minute from 30 by -31
    // to -1, which wraps to 59 while the hour stays 14.
    void confirmTakesThePickersValues() {
        DateTimeControl c(u"[A|datetime::2024-03-01 14:30]"_s);
        c.model.pick();
        c.model.datePicker()->handleKey(Qt::Key_Right, Qt::NoModifier);
        // The arrow key moves only the focus. Without this step the selection would still be 1
        // March.
        c.model.datePicker()->selectFocused();
        c.model.confirmDate();
        c.model.timePicker()->stepMinute(-31);
        c.model.confirmTime();
        // Minutes wrap without carrying into the hour.
        QCOMPARE(c.text(), u"2024-03-02 14:59"_s);
    }

    void cancellingEitherPickerChangesNothing_data() {
        QTest::addColumn<QString>("templateText");
        // True makes the test answer the date dialog first, so that the cancel falls in the time
        // dialog.
        QTest::addColumn<bool>("chooseDayFirst");
        QTest::newRow("date") << u"[A|date::2024-03-01]"_s << false;
        QTest::newRow("time") << u"[When|time::14:30]"_s << false;
        QTest::newRow("datetime, at the date") << u"[A|datetime::2024-03-01T14:30:00Z]"_s << false;
        QTest::newRow("datetime, at the time") << u"[A|datetime::2024-03-01T14:30:00Z]"_s << true;
    }
    void cancellingEitherPickerChangesNothing() {
        QFETCH(QString, templateText);
        QFETCH(bool, chooseDayFirst);
        DateTimeControl c(templateText);
        const QString before = c.text();
        // Watches the controller as well as the text, because writing the same text again would
        // not show in a comparison.
        QSignalSpy written(c.field->controller.get(), &TemplateFieldController::changed);
        // The finish signal belongs to the whole choice, so it is expected once even when two
        // dialogs were shown.
        QSignalSpy finished(&c.model, &FieldInputModel::pickerFinished);
        c.model.pick();
        if (chooseDayFirst) {
            // This day differs from the field's own, so a date written too early would change the
            // text compared below.
            c.model.chooseDate(QDate(2025, 1, 2));
            QCOMPARE(c.model.pickerStage(), u"time"_s);
        }
        c.model.cancelPicker();
        QCOMPARE(c.model.pickerStage(), QString());
        QVERIFY(!c.model.pickerOpen());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(c.text(), before);
        QCOMPARE(written.count(), 0);
        QVERIFY(c.reports.isEmpty());
        // A late answer of a closed dialog is ignored.
        c.model.chooseTime(1, 2);
        c.model.chooseDate(QDate(2025, 1, 3));
        QCOMPARE(c.text(), before);
    }

    // The field already holds the chosen day in its own pattern, so formatting gives the same text
    // and the controller stays quiet. The report is still sent, because the user did make a
    // choice.
    void theSameValueAgainReportsButWritesNothing() {
        DateTimeControl c(u"[A|date(dd.MM.yyyy)]"_s, u"05.03.2024"_s);
        QSignalSpy written(c.field->controller.get(), &TemplateFieldController::changed);
        c.model.pick();
        c.model.chooseDate(QDate(2024, 3, 5));
        QCOMPARE(written.count(), 0);
        QCOMPARE(c.reports, QStringList{u"05.03.2024"_s});
    }

    void previewOpensNoPicker() {
        DateTimeControl c(u"[A|date]"_s);
        // Preview is switched on after the control is built, so pick() has to look at the current
        // state when it is called.
        c.model.setPreview(true);
        c.model.pick();
        QCOMPARE(c.model.pickerStage(), QString());
        QVERIFY(!c.model.pickerOpen());
    }

    void iconAndTipByKind_data() {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("kind");
        // Icons are compared as integer code points, so the test needs no icon font.
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("tip");
        QTest::newRow("date") << u"[A|date]"_s << u"date"_s << DateTimeInputModel::kDateIcon
                              << u"Select date"_s;
        QTest::newRow("time") << u"[A|time]"_s << u"time"_s << DateTimeInputModel::kTimeIcon
                              << u"Select time"_s;
        QTest::newRow("datetime") << u"[A|datetime]"_s << u"datetime"_s << DateTimeInputModel::kDateTimeIcon
                                  << u"Select date and time"_s;
    }
    void iconAndTipByKind() {
        QFETCH(QString, templateText);
        QFETCH(QString, kind);
        QFETCH(int, icon);
        QFETCH(QString, tip);
        DateTimeControl c(templateText);
        QCOMPARE(c.model.kindName(), kind);
        QCOMPARE(c.model.iconCodePoint(), icon);
        QCOMPARE(c.model.pickerTip(), tip);
    }

    // The width is the measured text plus a fixed 52, limited by the window. An empty field is
    // measured by its hint, a filled one by its value.
    void inlineWidthFollowsTheValueWithinItsBounds() {
        DateTimeControl c(u"[Day of the meeting|date]"_s);
        // Wide enough that the limit plays no part in the first two comparisons.
        c.model.setWindowWidth(1000);
        QCOMPARE(c.model.inlineWidth(), c.model.measure(c.model.hint()) + 52);
        // Written through the controller with no refresh() afterwards: the width has to follow the
        // value by itself.
        c.field->controller->setTextCursorAtEnd(u"2024-03-01"_s);
        QCOMPARE(c.model.inlineWidth(), c.model.measure(u"2024-03-01"_s) + 52);
        // Narrower than the text plus 52, so now the window decides the result.
        c.model.setWindowWidth(60);
        QCOMPARE(c.model.inlineWidth(), 60.0);
    }

    // --- the calendar

    void gridStartsOnTheLocalesFirstWeekday_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("firstCell");
        QTest::addColumn<QString>("firstName");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale de(QLocale::German, QLocale::Germany);
        // 1 March 2024 is a Friday. A week starting on Sunday puts five February days before it,
        // from the 25th; one starting on Monday puts four, from the 26th. QLocale numbers weekdays
        // from 1 for Monday to 7 for Sunday.
        QTest::newRow("US: Sunday") << us << QDate(2024, 3, 15) << QDate(2024, 2, 25)
                                    << us.standaloneDayName(7, QLocale::NarrowFormat);
        QTest::newRow("Germany: Monday") << de << QDate(2024, 3, 15) << QDate(2024, 2, 26)
                                         << de.standaloneDayName(1, QLocale::NarrowFormat);
        // A month that begins on the first weekday starts in the first cell.
        QTest::newRow("Germany, April 2024 begins on a Monday")
            << de << QDate(2024, 4, 30) << QDate(2024, 4, 1)
            << de.standaloneDayName(1, QLocale::NarrowFormat);
    }
    void gridStartsOnTheLocalesFirstWeekday() {
        QFETCH(QLocale, locale);
        QFETCH(QDate, day);
        QFETCH(QDate, firstCell);
        QFETCH(QString, firstName);
        DatePickerModel picker;
        picker.setLocale(locale);
        picker.reset(day);
        const QList<QDate> grid = picker.gridDates();
        // The grid has six full weeks whatever the month needs. April 2024 in the German layout
        // would fit in five, yet it still fills 42 cells, the last one 41 days after the first.
        QCOMPARE(grid.size(), 42);
        QCOMPARE(grid.first(), firstCell);
        QCOMPARE(grid.last(), firstCell.addDays(41));
        QCOMPARE(picker.weekdayNames().size(), 7);
        QCOMPARE(picker.weekdayNames().first(), firstName);
        // focusedIndex() counts cells of the grid, leading days of the previous month included, so
        // it can be used directly on days().
        QCOMPARE(picker.days().at(picker.focusedIndex()).toMap().value(u"day"_s).toInt(), day.day());
    }

    // The header's date, the month line and the day grid write their numbers by one rule,
    // the locale's: Arabic as written in Egypt in Arabic-Indic digits, in Morocco in Latin ones.
    void numbersUseTheLocalesDigits_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QChar>("zero");
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << QChar(u'0');
        QTest::newRow("Arabic, as the interface's Arabic")
            << QLocale(QLocale::Arabic, QLocale::AnyScript, QLocale::AnyTerritory) << QChar(0x0660);
        QTest::newRow("Arabic, Morocco") << QLocale(QLocale::Arabic, QLocale::Morocco) << QChar(u'0');
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << QChar(u'0');
    }
    void numbersUseTheLocalesDigits() {
        QFETCH(QLocale, locale);
        QFETCH(QChar, zero);
        // Checks the row against Qt's own locale data first, so a change there is not mistaken for
        // an error in the models.
        QCOMPARE(locale.zeroDigit(), QString(zero));
        DatePickerModel picker;
        picker.setLocale(locale);
        picker.reset(QDate(2024, 3, 15));
        // Every digit of a text is one of the locale's ten.
        const auto digitsOf = [&](const QString& text) {
            QString digits;
            for (const QChar c : text) {
                // isDigit() accepts decimal digits of any script, so digits from outside the
                // locale's set are noticed as well; month names and separators are skipped.
                if (c.isDigit()) {
                    if (c.unicode() < zero.unicode() || c.unicode() > zero.unicode() + 9)
                        return u"foreign digit in "_s + text;
                    // The ten digits of a script follow one another in Unicode, so the distance
                    // from its zero is the digit's value: U+0662 minus U+0660 gives 2.
                    digits += QChar(u'0' + (c.unicode() - zero.unicode()));
                }
            }
            return digits;
        };
        QVERIFY(digitsOf(picker.selectedText()).contains(u"2024"_s));
        QVERIFY(digitsOf(picker.selectedText()).contains(u"15"_s));
        QCOMPARE(digitsOf(picker.monthTitle()), u"2024"_s);
        for (const QVariant& v : picker.days()) {
            const QVariantMap cell = v.toMap();
            // The label is the localized text and "day" the plain number, so the two must agree
            // once the label's digits are converted.
            QCOMPARE(digitsOf(cell.value(u"label"_s).toString()),
                     QString::number(cell.value(u"day"_s).toInt()));
        }
        // The time picker's fields too; what they show is taken back when typed.
        TimePickerModel time;
        time.setLocale(locale);
        time.reset(21, 5);
        // The same hour reads 9 on a 12-hour clock and 21 on a 24-hour one.
        QCOMPARE(digitsOf(time.hourText()), time.twelveHour() ? u"9"_s : u"21"_s);
        QCOMPARE(digitsOf(time.minuteText()), u"05"_s);
        const QString hour = time.hourText();
        const QString minute = time.minuteText();
        // Moves away from 21:05, so that the values found afterwards can only come from the typed
        // texts.
        time.reset(10, 30);
        QVERIFY(time.setMinuteText(minute));
        QCOMPARE(time.minute(), 5);
        // Turns 10 into 22. On a 12-hour clock the typed 9 is then read as an evening hour and
        // gives 21; on a 24-hour clock the text 21 sets the hour alone.
        time.togglePeriod();
        QVERIFY(time.setHourText(hour));
        QCOMPARE(time.hour(), 21);
    }

    void monthHoldsItsDays_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("inMonth");
        QTest::newRow("February of a leap year") << QDate(2024, 2, 10) << 29;
        // Years divisible by 100 are leap years only when also divisible by 400, so 1900 has 28
        // days in February and 2000 has 29.
        QTest::newRow("February 1900 (not a leap year)") << QDate(1900, 2, 10) << 28;
        QTest::newRow("February 2000 (a leap year)") << QDate(2000, 2, 10) << 29;
        QTest::newRow("February 2023") << QDate(2023, 2, 10) << 28;
        QTest::newRow("December") << QDate(2024, 12, 10) << 31;
    }
    void monthHoldsItsDays() {
        QFETCH(QDate, day);
        QFETCH(int, inMonth);
        DatePickerModel picker;
        picker.reset(day);
        int count = 0;
        int expected = 1;
        for (const QVariant& v : picker.days()) {
            const QVariantMap cell = v.toMap();
            // The grid also shows days of the neighbouring months, which must not be counted.
            if (!cell.value(u"inMonth"_s).toBool())
                continue;
            // Counting up from 1 also proves that the month's days are in order, with no gap or
            // repeat.
            QCOMPARE(cell.value(u"day"_s).toInt(), expected++);
            ++count;
        }
        QCOMPARE(count, inMonth);
    }

    // The range runs from 1900-01-01 to 2100-01-01, both included. Moves beyond an end stop there,
    // while selecting a cell outside the range does nothing.
    void navigationStaysWithinTheRange() {
        DatePickerModel picker;
        picker.reset(QDate(1899, 12, 31));
        QCOMPARE(picker.focusedDate(), QDate(1900, 1, 1));
        QVERIFY(!picker.canGoBack());
        picker.moveDays(-1);
        picker.moveMonths(-1);
        picker.moveYears(-1);
        QCOMPARE(picker.focusedDate(), QDate(1900, 1, 1));
        // Days before the first date are shown but cannot be chosen.
        QVERIFY(!picker.days().first().toMap().value(u"enabled"_s).toBool());
        // 1900-01-01 is a Monday, so in a week starting on Sunday cell 0 is 1899-12-31. With a
        // Monday start, cell 0 would be the first allowed date itself.
        picker.selectIndex(0);
        QCOMPARE(picker.selectedDate(), QDate(1900, 1, 1));

        picker.reset(QDate(2099, 12, 15));
        // January 2100 has a single day in range, yet that is enough to allow going forward.
        QVERIFY(picker.canGoForward());
        // A month after 2099-12-15 would be 2100-01-15, which is past the end, so the focus is
        // pulled back to 1 January.
        picker.moveMonths(1);
        QCOMPARE(picker.focusedDate(), QDate(2100, 1, 1));
        QVERIFY(!picker.canGoForward());
        picker.moveDays(1);
        picker.moveYears(1);
        QCOMPARE(picker.focusedDate(), QDate(2100, 1, 1));
        QCOMPARE(picker.month(), 1);
        QCOMPARE(picker.year(), 2100);
    }

    void keyboardMovesTheFocusedDay_data() {
        QTest::addColumn<QDate>("from");
        // Qt Test expects each streamed value to have exactly the column's type, hence the int()
        // casts on the key and modifier enums.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QDate>("to");
        const int none = Qt::NoModifier;
        QTest::newRow("Right: next day, into the next month")
            << QDate(2024, 2, 29) << int(Qt::Key_Right) << none << QDate(2024, 3, 1);
        QTest::newRow("Left: previous day, into the previous year")
            << QDate(2024, 1, 1) << int(Qt::Key_Left) << none << QDate(2023, 12, 31);
        QTest::newRow("Down: a week later")
            << QDate(2024, 3, 28) << int(Qt::Key_Down) << none << QDate(2024, 4, 4);
        QTest::newRow("Up: a week earlier")
            << QDate(2024, 3, 5) << int(Qt::Key_Up) << none << QDate(2024, 2, 27);
        // February has no 31st, so the day is cut to the month's last one, the 29th in 2024, and
        // does not spill into March.
        QTest::newRow("Page Down: a month, to its last day")
            << QDate(2024, 1, 31) << int(Qt::Key_PageDown) << none << QDate(2024, 2, 29);
        QTest::newRow("Page Up: a month earlier")
            << QDate(2024, 3, 31) << int(Qt::Key_PageUp) << none << QDate(2024, 2, 29);
        // The same rule applies to years: 29 February becomes 28 February in 2025.
        QTest::newRow("Shift+Page Down: a year")
            << QDate(2024, 2, 29) << int(Qt::Key_PageDown) << int(Qt::ShiftModifier) << QDate(2025, 2, 28);
        QTest::newRow("Shift+Page Up: a year earlier")
            << QDate(2024, 3, 1) << int(Qt::Key_PageUp) << int(Qt::ShiftModifier) << QDate(2023, 3, 1);
        // 2024-03-06 is a Wednesday; the US week runs Sunday to Saturday.
        QTest::newRow("Home: start of the week")
            << QDate(2024, 3, 6) << int(Qt::Key_Home) << none << QDate(2024, 3, 3);
        QTest::newRow("End: end of the week")
            << QDate(2024, 3, 6) << int(Qt::Key_End) << none << QDate(2024, 3, 9);
        QTest::newRow("Home on the first weekday stays")
            << QDate(2024, 3, 3) << int(Qt::Key_Home) << none << QDate(2024, 3, 3);
        // 31 March 2024 is a Sunday, the first day of a US week, so its end is the Saturday six
        // days later.
        QTest::newRow("End across the month's end")
            << QDate(2024, 3, 31) << int(Qt::Key_End) << none << QDate(2024, 4, 6);
    }
    void keyboardMovesTheFocusedDay() {
        QFETCH(QDate, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QDate, to);
        DatePickerModel picker;
        picker.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        picker.reset(from);
        // Created after reset(), so that the signals of setting the start date are not counted.
        QSignalSpy month(&picker, &DatePickerModel::monthChanged);
        // The return value tells whether the key belongs to the calendar, not whether the day
        // moved: Home on a Sunday is still true.
        QVERIFY(picker.handleKey(key, modifiers));
        QCOMPARE(picker.focusedDate(), to);
        QCOMPARE(picker.month(), to.month());
        // The signal is expected exactly when the month or the year shown has changed; a move
        // within the month must stay silent.
        QCOMPARE(month.isEmpty(), from.month() == to.month() && from.year() == to.year());
        // Moving only focuses; the selection follows on Space (or a tap).
        QCOMPARE(picker.selectedDate(), from);
        picker.selectFocused();
        QCOMPARE(picker.selectedDate(), to);
    }

    void otherKeysAreLeftToTheDialog() {
        DatePickerModel picker;
        picker.reset(QDate(2024, 3, 6));
        // False means that the calendar did not use the key, and the focus must then stay where it
        // was.
        QVERIFY(!picker.handleKey(Qt::Key_Return, Qt::NoModifier));
        QVERIFY(!picker.handleKey(Qt::Key_Tab, Qt::NoModifier));
        QCOMPARE(picker.focusedDate(), QDate(2024, 3, 6));
    }

    // From Wednesday 6 March the German week runs from Monday the 4th to Sunday the 10th, where
    // the US one gives the 3rd and the 9th.
    void weekEndsFollowTheLocale() {
        DatePickerModel picker;
        picker.setLocale(QLocale(QLocale::German, QLocale::Germany));
        picker.reset(QDate(2024, 3, 6));
        picker.moveToWeekStart();
        QCOMPARE(picker.focusedDate(), QDate(2024, 3, 4));
        picker.moveToWeekEnd();
        QCOMPARE(picker.focusedDate(), QDate(2024, 3, 10));
    }

    // --- the time picker

    void clockFollowsTheLocale_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("hour");
        QTest::addColumn<QString>("hourText");
        QTest::addColumn<bool>("pm");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale de(QLocale::German, QLocale::Germany);
        // Midnight and noon both read 12 on this clock, so only pm tells them apart.
        QTest::newRow("US midnight") << us << 0 << u"12"_s << false;
        QTest::newRow("US morning") << us << 9 << u"9"_s << false;
        QTest::newRow("US noon") << us << 12 << u"12"_s << true;
        QTest::newRow("US evening") << us << 21 << u"9"_s << true;
        QTest::newRow("Germany midnight") << de << 0 << u"00"_s << false;
        // pm follows the hour, not the clock style, so it is true from noon on even where no
        // period is needed to read the time.
        QTest::newRow("Germany evening") << de << 21 << u"21"_s << true;
    }
    void clockFollowsTheLocale() {
        QFETCH(QLocale, locale);
        QFETCH(int, hour);
        QFETCH(QString, hourText);
        QFETCH(bool, pm);
        TimePickerModel time;
        time.setLocale(locale);
        // The language decides correctly for the two locales in these rows. Other English locales
        // can use a 24-hour clock, so a row for one would need its own column.
        QCOMPARE(time.twelveHour(), locale.language() == QLocale::English);
        time.reset(hour, 5);
        QCOMPARE(time.hourText(), hourText);
        QCOMPARE(time.minuteText(), u"05"_s);
        QCOMPARE(time.pm(), pm);
        QCOMPARE(time.periodText(), pm ? locale.pmText() : locale.amText());
    }

    // Goes over both ends: 23 to 0 and 59 to 0, then back again. Switching the period moves the
    // hour by 12 and keeps it within the day, from 23 to 11 and back.
    void stepsWrapAround() {
        TimePickerModel time;
        time.reset(23, 59);
        time.stepHour(1);
        QCOMPARE(time.hour(), 0);
        time.stepMinute(1);
        QCOMPARE(time.minute(), 0);
        // Minutes wrap on their own; the hour stays.
        QCOMPARE(time.hour(), 0);
        time.stepHour(-1);
        time.stepMinute(-1);
        QCOMPARE(time.hour(), 23);
        QCOMPARE(time.minute(), 59);
        time.togglePeriod();
        QCOMPARE(time.hour(), 11);
        time.togglePeriod();
        QCOMPARE(time.hour(), 23);
    }

    // The start hour matters in two ways: a refused entry must leave it untouched, and on a
    // 12-hour clock it supplies the morning or afternoon that the typed number lacks.
    void typedEntryIsValidated_data() {
        QTest::addColumn<bool>("twelveHour");
        QTest::addColumn<int>("startHour");
        QTest::addColumn<QString>("hourText");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("hour");
        QTest::newRow("24h: 7") << false << 10 << u"7"_s << true << 7;
        QTest::newRow("24h: 07") << false << 10 << u"07"_s << true << 7;
        QTest::newRow("24h: 0") << false << 10 << u"0"_s << true << 0;
        QTest::newRow("24h: 23") << false << 10 << u"23"_s << true << 23;
        QTest::newRow("24h: 24 refused") << false << 10 << u"24"_s << false << 10;
        QTest::newRow("24h: letters refused") << false << 10 << u"1a"_s << false << 10;
        // The length is limited to two characters, so this is refused although its value would be
        // a valid 7.
        QTest::newRow("24h: three digits refused") << false << 10 << u"007"_s << false << 10;
        QTest::newRow("24h: empty refused") << false << 10 << QString() << false << 10;
        QTest::newRow("24h: sign refused") << false << 10 << u"-1"_s << false << 10;
        QTest::newRow("12h: 12 in the morning is midnight") << true << 3 << u"12"_s << true << 0;
        QTest::newRow("12h: 12 in the afternoon is noon") << true << 15 << u"12"_s << true << 12;
        // The start at 15 is in the afternoon, so 7 is read as 7 + 12 = 19.
        QTest::newRow("12h: 7 keeps PM") << true << 15 << u"7"_s << true << 19;
        // A 12-hour clock takes 1 to 12, so 0 is refused here while the 24-hour clock accepts it.
        QTest::newRow("12h: 0 refused") << true << 15 << u"0"_s << false << 15;
        QTest::newRow("12h: 13 refused") << true << 3 << u"13"_s << false << 3;
    }
    void typedEntryIsValidated() {
        QFETCH(bool, twelveHour);
        QFETCH(int, startHour);
        QFETCH(QString, hourText);
        QFETCH(bool, accepted);
        QFETCH(int, hour);
        TimePickerModel time;
        time.setLocale(twelveHour ? QLocale(QLocale::English, QLocale::UnitedStates)
                                  : QLocale(QLocale::German, QLocale::Germany));
        time.reset(startHour, 30);
        QCOMPARE(time.setHourText(hourText), accepted);
        QCOMPARE(time.hour(), hour);
        QCOMPARE(time.minute(), 30);
    }

    void typedMinutesAreValidated() {
        TimePickerModel time;
        time.reset(8, 30);
        QVERIFY(time.setMinuteText(u"5"_s));
        QCOMPARE(time.minute(), 5);
        QVERIFY(time.setMinuteText(u"59"_s));
        // Typed minutes are refused beyond 59, unlike stepMinute(), which wraps. The refused
        // entries leave the last accepted value, 59.
        QVERIFY(!time.setMinuteText(u"60"_s));
        QVERIFY(!time.setMinuteText(u"x"_s));
        QCOMPARE(time.minute(), 59);
        QCOMPARE(time.hour(), 8);
    }
};

// Supplies main() and runs the class above. Since that class uses Q_OBJECT inside a source file,
// its moc output has to be included here, after the definition.
QTEST_MAIN(TestDateTimeInput)
#include "tst_datetimeinput.moc"
