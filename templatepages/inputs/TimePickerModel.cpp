// SPDX-License-Identifier: MIT
#include "templatepages/inputs/TimePickerModel.h"

#include <optional>

namespace lw {

namespace {

// One or two digits, Latin or the locale's own (the fields show the locale's).
std::optional<int> readSmallNumber(const QString& text, const QLocale& locale) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 2)
        return std::nullopt;
    // The zero digit is a string because some scripts need two UTF-16 units for a digit; for
    // those, just Latin digits are read.
    const QString zero = locale.zeroDigit();
    const char16_t localZero = zero.size() == 1 ? zero.at(0).unicode() : u'0';
    int value = 0;
    for (const QChar c : t) {
        // The locale's ten digits are taken as consecutive code units from its zero. Both kinds
        // may be mixed, and "09" gives 0 * 10 + 9 = 9.
        if (c >= u'0' && c <= u'9')
            value = value * 10 + (c.unicode() - u'0');
        else if (c.unicode() >= localZero && c.unicode() <= localZero + 9)
            value = value * 10 + (c.unicode() - localZero);
        else
            return std::nullopt;
    }
    return value;
}

int wrap(int value, int count) {
    // The remainder of a negative number is negative in C++, hence the added count: for -1 and 24,
    // -1 + 24 = 23. The count must be positive.
    return ((value % count) + count) % count;
}

} // namespace

TimePickerModel::TimePickerModel(QObject* parent) : QObject(parent), m_twelveHour(usesTwelveHour(m_locale)) {}

bool TimePickerModel::usesTwelveHour(const QLocale& locale) {
    // Qt's time formats mark the day period with a or A (in "ap", "AP" and the like); quoted
    // text is literal.
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    // "h:mm ap" gives true and "HH:mm" false; a letter between quotes is skipped.
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && (c == u'a' || c == u'A'))
            return true;
    }
    return false;
}

void TimePickerModel::setLocale(const QLocale& locale) {
    m_locale = locale;
    m_twelveHour = usesTwelveHour(locale);
    Q_EMIT localeChanged();
    // The time itself is unchanged, but its texts depend on the locale and are announced through
    // this signal.
    Q_EMIT timeChanged();
}

void TimePickerModel::reset(int hour, int minute) {
    setTime(wrap(hour, 24), wrap(minute, 60));
}

// Stores the values unchecked, so callers wrap or validate them first.
void TimePickerModel::setTime(int hour, int minute) {
    if (hour == m_hour && minute == m_minute)
        return;
    m_hour = hour;
    m_minute = minute;
    Q_EMIT timeChanged();
}

QString TimePickerModel::number(int value, int width) const {
    QString text = m_locale.toString(value);
    while (text.size() < width)
        text.prepend(m_locale.zeroDigit());
    return text;
}

QString TimePickerModel::hourText() const {
    if (!m_twelveHour)
        return number(m_hour, 2);
    const int h = m_hour % 12;
    // Hours 0 and 12 both show as 12, and 15 shows as 3.
    return number(h == 0 ? 12 : h, 1);
}

QString TimePickerModel::minuteText() const {
    return number(m_minute, 2);
}

QString TimePickerModel::periodText() const {
    return pm() ? m_locale.pmText() : m_locale.amText();
}

void TimePickerModel::stepHour(int delta) {
    setTime(wrap(m_hour + delta, 24), m_minute);
}

void TimePickerModel::stepMinute(int delta) {
    // Passing 59 wraps to 0 without carrying into the hour.
    setTime(m_hour, wrap(m_minute + delta, 60));
}

void TimePickerModel::togglePeriod() {
    setTime(wrap(m_hour + 12, 24), m_minute);
}

bool TimePickerModel::setHourText(const QString& text) {
    const std::optional<int> h = readSmallNumber(text, m_locale);
    if (!h)
        return false;
    if (m_twelveHour) {
        if (*h < 1 || *h > 12)
            return false;
        // A typed hour keeps the current half of the day: 3 becomes 15 in the afternoon, and 12
        // becomes 0 in the morning or 12 in the afternoon.
        setTime(*h % 12 + (pm() ? 12 : 0), m_minute);
        return true;
    }
    if (*h > 23)
        return false;
    setTime(*h, m_minute);
    return true;
}

bool TimePickerModel::setMinuteText(const QString& text) {
    const std::optional<int> m = readSmallNumber(text, m_locale);
    if (!m || *m > 59)
        return false;
    setTime(m_hour, *m);
    return true;
}

} // namespace lw
