// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>
#include <QLocale>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace lw {

// The calendar of the date picker: one month shown as six weeks of seven days starting on the
// locale's first weekday, the day that would be chosen (selected) and the day the keyboard is on
// (focused). The shown month follows the focused day. Every move and choice stays within the
// first and the last date.
class DatePickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int year READ year NOTIFY monthChanged)
    Q_PROPERTY(int month READ month NOTIFY monthChanged)
    // "March 2024" in the current locale. The header's date, this line and the day grid
    // all write their numbers in the locale's digits.
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY monthChanged)
    // Short weekday names in grid order.
    Q_PROPERTY(QStringList weekdayNames READ weekdayNames NOTIFY localeChanged)
    // 42 entries: {day, label, inMonth, selected, focused, today, enabled}, row by row; the
    // label is the day's number in the locale's digits.
    Q_PROPERTY(QVariantList days READ days NOTIFY daysChanged)
    Q_PROPERTY(int focusedIndex READ focusedIndex NOTIFY daysChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY monthChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY monthChanged)
    // The selected day in the locale's long form, for the dialog's header.
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY daysChanged)
    // The grid runs from right to left (and Left moves to the next day).
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY localeChanged)

  public:
    static constexpr int kGridDays = 42;

    explicit DatePickerModel(QObject* parent = nullptr);

    [[nodiscard]] static QDate firstDate() { return {1900, 1, 1}; }
    [[nodiscard]] static QDate lastDate() { return {2100, 1, 1}; }
    [[nodiscard]] static QDate clamp(QDate date);

    // The locale for names and the first weekday; the current default one unless set.
    void setLocale(const QLocale& locale);
    // Today, for the today mark; the real date unless set.
    void setToday(QDate today);

    // Opens on a day: it becomes both selected and focused (clamped; today when invalid).
    Q_INVOKABLE void reset(QDate date);

    [[nodiscard]] QDate selectedDate() const { return m_selected; }
    [[nodiscard]] QDate focusedDate() const { return m_focused; }
    [[nodiscard]] int year() const { return m_focused.year(); }
    [[nodiscard]] int month() const { return m_focused.month(); }
    [[nodiscard]] QString monthTitle() const;
    [[nodiscard]] QStringList weekdayNames() const;
    [[nodiscard]] Qt::DayOfWeek firstDayOfWeek() const { return m_locale.firstDayOfWeek(); }
    // The 42 days shown for the focused day's month.
    [[nodiscard]] QList<QDate> gridDates() const;
    [[nodiscard]] QVariantList days() const;
    [[nodiscard]] int focusedIndex() const;
    [[nodiscard]] bool canGoBack() const;
    [[nodiscard]] bool canGoForward() const;
    [[nodiscard]] QString selectedText() const;
    [[nodiscard]] bool rightToLeft() const { return m_locale.textDirection() == Qt::RightToLeft; }

    // Keyboard and button moves of the focused day.
    Q_INVOKABLE void moveDays(int days);
    Q_INVOKABLE void moveMonths(int months);
    Q_INVOKABLE void moveYears(int years);
    Q_INVOKABLE void moveToWeekStart();
    Q_INVOKABLE void moveToWeekEnd();
    // A key of the grid: arrows, Page Up/Down (with Shift: a year), Home and End. False when
    // the key is not one of them.
    Q_INVOKABLE bool handleKey(int key, int modifiers);
    // The focused day becomes the selected one.
    Q_INVOKABLE void selectFocused();
    // A tap on the grid cell `index`: that day is selected and focused.
    Q_INVOKABLE void selectIndex(int index);

  Q_SIGNALS:
    void monthChanged();
    void daysChanged();
    void localeChanged();

  private:
    void setFocused(QDate date);
    [[nodiscard]] QString number(int value) const;

    QLocale m_locale;
    QDate m_today;
    QDate m_selected;
    QDate m_focused;
};

} // namespace lw
