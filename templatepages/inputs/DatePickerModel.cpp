// SPDX-License-Identifier: MIT
#include "templatepages/inputs/DatePickerModel.h"

#include <QVariantMap>

using namespace Qt::Literals::StringLiterals;

namespace lw {

// Holds a selected and a focused day and derives the whole month view from them on request. Moves
// go through setFocused, which clamps the date and announces either a new month or just changed
// days; selectFocused then copies the focus into the selection. Both days start as today, clamped,
// so they are valid from the beginning, and this relies on m_today being declared before them.
DatePickerModel::DatePickerModel(QObject* parent)
    : QObject(parent), m_today(QDate::currentDate()), m_selected(clamp(m_today)), m_focused(m_selected) {
    // The signals form a chain, localeChanged to monthChanged to daysChanged, so emitting the
    // widest one that applies refreshes everything below it.
    connect(this, &DatePickerModel::monthChanged, this, &DatePickerModel::daysChanged);
    connect(this, &DatePickerModel::localeChanged, this, &DatePickerModel::monthChanged);
}

// An invalid date is passed through for the caller to handle; it sorts before every valid one, so
// std::clamp would turn it into the first date.
QDate DatePickerModel::clamp(QDate date) {
    if (!date.isValid())
        return date;
    return std::clamp(date, firstDate(), lastDate());
}

void DatePickerModel::setLocale(const QLocale& locale) {
    m_locale = locale;
    Q_EMIT localeChanged();
}

void DatePickerModel::setToday(QDate today) {
    m_today = today;
    Q_EMIT daysChanged();
}

void DatePickerModel::reset(QDate date) {
    const QDate day = clamp(date.isValid() ? date : m_today);
    // Compared before m_focused is overwritten. In the same month daysChanged is still emitted, as
    // the selection may have moved.
    const bool otherMonth = day.year() != m_focused.year() || day.month() != m_focused.month();
    m_selected = day;
    m_focused = day;
    if (otherMonth)
        Q_EMIT monthChanged();
    else
        Q_EMIT daysChanged();
}

QString DatePickerModel::number(int value) const {
    // A year is written without a group separator, as in the header's date ("2024", not "2,024").
    QLocale digits = m_locale;
    // Set on a copy, so m_locale keeps its own number options.
    digits.setNumberOptions(QLocale::OmitGroupSeparator);
    return digits.toString(value);
}

QString DatePickerModel::monthTitle() const {
    return m_locale.standaloneMonthName(month(), QLocale::LongFormat) + u' ' + number(year());
}

QStringList DatePickerModel::weekdayNames() const {
    QStringList names;
    const int first = firstDayOfWeek();
    for (int i = 0; i < 7; ++i)
        names.append(m_locale.standaloneDayName((first - 1 + i) % 7 + 1, QLocale::NarrowFormat));
    return names;
}

QList<QDate> DatePickerModel::gridDates() const {
    const QDate first(year(), month(), 1);
    // The days of the previous month shown before the 1st. 1 March 2024 is a Friday (5), so with
    // Monday first the lead is 4 and the grid starts on 26 February. At most 6 lead days plus 31
    // make 37, so 42 cells hold any month.
    const int lead = (first.dayOfWeek() - firstDayOfWeek() + 7) % 7;
    const QDate start = first.addDays(-lead);
    QList<QDate> dates;
    dates.reserve(kGridDays);
    for (int i = 0; i < kGridDays; ++i)
        dates.append(start.addDays(i));
    return dates;
}

QVariantList DatePickerModel::days() const {
    QVariantList out;
    out.reserve(kGridDays);
    for (const QDate& d : gridDates()) {
        out.append(QVariantMap{{u"day"_s, d.day()},
                               {u"label"_s, number(d.day())},
                               {u"inMonth"_s, d.month() == month()},
                               {u"selected"_s, d == m_selected},
                               {u"focused"_s, d == m_focused},
                               {u"today"_s, d == m_today},
                               {u"enabled"_s, d >= firstDate() && d <= lastDate()}});
    }
    return out;
}

// The focused day lies in the month the grid is built for, so it is found.
int DatePickerModel::focusedIndex() const {
    return static_cast<int>(gridDates().indexOf(m_focused));
}

// Comparing the 1st of the month suffices because firstDate() is itself the 1st of a month.
bool DatePickerModel::canGoBack() const {
    return QDate(year(), month(), 1) > firstDate();
}

bool DatePickerModel::canGoForward() const {
    return QDate(year(), month(), 1) < QDate(lastDate().year(), lastDate().month(), 1);
}

QString DatePickerModel::selectedText() const {
    return m_locale.toString(m_selected, QLocale::LongFormat);
}

// A move past the range lands on its edge: a month back from 15 January 1900 gives 1 January 1900.
// Clamping comes before the comparison, so repeating the move there emits nothing.
void DatePickerModel::setFocused(QDate date) {
    const QDate day = clamp(date);
    if (!day.isValid() || day == m_focused)
        return;
    const bool otherMonth = day.year() != m_focused.year() || day.month() != m_focused.month();
    m_focused = day;
    if (otherMonth)
        Q_EMIT monthChanged();
    else
        Q_EMIT daysChanged();
}

void DatePickerModel::moveDays(int days) {
    setFocused(m_focused.addDays(days));
}

void DatePickerModel::moveMonths(int months) {
    // addMonths shortens the day to fit: 31 March 2024 goes back to 29 February, and a step
    // forward then gives 29 March.
    setFocused(m_focused.addMonths(months));
}

void DatePickerModel::moveYears(int years) {
    setFocused(m_focused.addYears(years));
}

// On a Wednesday (3) with Sunday (7) first, the offset is 3, so this goes back three days and
// moveToWeekEnd goes forward 6 - 3 = 3.
void DatePickerModel::moveToWeekStart() {
    moveDays(-((m_focused.dayOfWeek() - firstDayOfWeek() + 7) % 7));
}

void DatePickerModel::moveToWeekEnd() {
    moveDays(6 - (m_focused.dayOfWeek() - firstDayOfWeek() + 7) % 7);
}

// Moves the focus only; the selection waits for selectFocused. A known key returns true even when
// the range stops the move.
bool DatePickerModel::handleKey(int key, int modifiers) {
    const bool shift = (modifiers & Qt::ShiftModifier) != 0;
    const int forward = rightToLeft() ? -1 : 1;
    switch (key) {
    case Qt::Key_Left:
        moveDays(-forward);
        return true;
    case Qt::Key_Right:
        moveDays(forward);
        return true;
    case Qt::Key_Up:
        moveDays(-7);
        return true;
    case Qt::Key_Down:
        moveDays(7);
        return true;
    case Qt::Key_PageUp:
        shift ? moveYears(-1) : moveMonths(-1);
        return true;
    case Qt::Key_PageDown:
        shift ? moveYears(1) : moveMonths(1);
        return true;
    case Qt::Key_Home:
        moveToWeekStart();
        return true;
    case Qt::Key_End:
        moveToWeekEnd();
        return true;
    default:
        return false;
    }
}

void DatePickerModel::selectFocused() {
    if (m_selected == m_focused)
        return;
    m_selected = m_focused;
    Q_EMIT daysChanged();
}

void DatePickerModel::selectIndex(int index) {
    const QList<QDate> dates = gridDates();
    if (index < 0 || index >= dates.size())
        return;
    const QDate day = dates.at(index);
    // Without this check setFocused would clamp a disabled cell to the nearest allowed day and
    // select that.
    if (day < firstDate() || day > lastDate())
        return;
    // The focus goes first because selectFocused copies it. A cell of a neighbouring month also
    // switches the shown month.
    setFocused(day);
    selectFocused();
}

} // namespace lw
