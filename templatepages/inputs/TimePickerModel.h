// SPDX-License-Identifier: MIT
#pragma once

#include <QLocale>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace lw {

// The time picker's hour and minute: 24-hour entry unless the locale writes times with a day
// period, then 1 to 12 with AM/PM. Steps wrap around; typed hours and minutes are taken only
// when they are numbers in range.
class TimePickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // 0-23 whatever the display.
    Q_PROPERTY(int hour READ hour NOTIFY timeChanged)
    Q_PROPERTY(int minute READ minute NOTIFY timeChanged)
    Q_PROPERTY(bool twelveHour READ twelveHour NOTIFY localeChanged)
    Q_PROPERTY(bool pm READ pm NOTIFY timeChanged)
    // The hour as shown: "09" (24-hour) or "9" (12-hour), and the minute "05", in the
    // locale's digits (Arabic-Indic in Arabic), as the date picker writes its numbers.
    Q_PROPERTY(QString hourText READ hourText NOTIFY timeChanged)
    Q_PROPERTY(QString minuteText READ minuteText NOTIFY timeChanged)
    // The locale's AM or PM text for the current hour.
    Q_PROPERTY(QString periodText READ periodText NOTIFY timeChanged)

  public:
    explicit TimePickerModel(QObject* parent = nullptr);

    void setLocale(const QLocale& locale);
    // Whether a locale writes its short times with a day period.
    [[nodiscard]] static bool usesTwelveHour(const QLocale& locale);

    Q_INVOKABLE void reset(int hour, int minute);

    [[nodiscard]] int hour() const { return m_hour; }
    [[nodiscard]] int minute() const { return m_minute; }
    [[nodiscard]] bool twelveHour() const { return m_twelveHour; }
    [[nodiscard]] bool pm() const { return m_hour >= 12; }
    [[nodiscard]] QString hourText() const;
    [[nodiscard]] QString minuteText() const;
    [[nodiscard]] QString periodText() const;

    Q_INVOKABLE void stepHour(int delta);
    Q_INVOKABLE void stepMinute(int delta);
    // Switches between AM and PM, keeping the hour on the clock face.
    Q_INVOKABLE void togglePeriod();
    // Typed text: kept when it is a number of at most two digits (Latin or the locale's) in range (1-12 in
    // 12-hour mode, 0-23 otherwise; minutes 0-59). False, and nothing changes, otherwise.
    Q_INVOKABLE bool setHourText(const QString& text);
    Q_INVOKABLE bool setMinuteText(const QString& text);

  Q_SIGNALS:
    void timeChanged();
    void localeChanged();

  private:
    void setTime(int hour, int minute);
    // `value` in the locale's digits, padded with its zero to `width` digits.
    [[nodiscard]] QString number(int value, int width) const;

    QLocale m_locale;
    bool m_twelveHour = false;
    int m_hour = 0;
    int m_minute = 0;
};

} // namespace lw
