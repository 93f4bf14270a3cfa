// SPDX-License-Identifier: MIT
#include "engine/time/DateTimeTextConverter.h"

#include "engine/time/DateTimeFormatError.h"

#include <QDate>
#include <QTime>

using namespace std::chrono;

namespace lw {

namespace {

// Writes times as UTC text and reads ISO-8601 text back, from UTF-16 or UTF-8. Reading takes two
// steps: parse() walks a Reader over the text and fills a Parsed, then toDateTime() turns those
// fields into an instant. The second step relies on the range checks of the first. The try
// functions return none for a text that does not fit; fromText(), and fromSql() through it, throw
// instead.
void putDigits(char16_t*& out, qint64 value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = char16_t(u'0' + value % 10);
        value /= 10;
    }
    out += width;
}

inline char16_t charAt(QStringView text, qsizetype i) {
    return text[i].unicode();
}
// Bytes are not decoded, as the syntax is plain ASCII. The unsigned step keeps a byte of 0x80 or
// more from being sign-extended; it then matches no digit or separator and the text is refused.
inline char16_t charAt(QByteArrayView text, qsizetype i) {
    return char16_t(static_cast<unsigned char>(text[i]));
}

// A small cursor over UTF-16 or UTF-8 text; every reader returns false when the text
// does not fit.
template <typename View> class Reader {
  public:
    explicit Reader(View text) : m_text(text) {}

    [[nodiscard]] bool atEnd() const { return m_pos >= m_text.size(); }
    // The zero at the end matches no character that parse() looks for, so callers compare without
    // a bounds check of their own.
    [[nodiscard]] char16_t peek() const { return atEnd() ? u'\0' : charAt(m_text, m_pos); }
    bool accept(char16_t c) {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    // Reads exactly `count` digits and leaves further ones. On failure the cursor stays where it
    // stopped and `value` holds a partial number, so the caller has to give up rather than try
    // another form.
    bool digits(int count, int& value) {
        value = 0;
        for (int i = 0; i < count; ++i) {
            const char16_t c = peek();
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c - u'0');
            ++m_pos;
        }
        return true;
    }
    // Counts the digits ahead without moving the cursor.
    int digitRun() const {
        int n = 0;
        while (m_pos + n < m_text.size() && charAt(m_text, m_pos + n) >= u'0' &&
               charAt(m_text, m_pos + n) <= u'9')
            ++n;
        return n;
    }
    // Does not check the end; callers pass only what they have counted or peeked before.
    void skip(int n) { m_pos += n; }
    [[nodiscard]] char16_t peekAt(int offset) const {
        return m_pos + offset < m_text.size() ? charAt(m_text, m_pos + offset) : u'\0';
    }

  private:
    View m_text;
    qsizetype m_pos = 0;
};

// The defaults stand for parts the text leaves out: a date alone means midnight, without a zone.
struct Parsed {
    int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int microsecond = 0;
    bool hasZone = false;
    int offsetSeconds = 0; // east of UTC
};

// Fills `p` as it goes, so after false it is partly filled and must be dropped.
template <typename View> bool parse(View text, Parsed& p) {
    Reader<View> r(text);
    int sign = 1;
    if (r.accept(u'-'))
        sign = -1;
    else
        r.accept(u'+');
    // Four to six year digits; in the basic form (no "-") month and day follow directly.
    const int run = r.digitRun();
    // A hyphen after the run means that the run is the year: 4 digits in 2024-03-01. Without one
    // the last four digits are month and day: 20240301 has a run of 8, which leaves 4 for the
    // year. A bare 2024 leaves 0 and is refused.
    const int yearDigits = r.peekAt(run) == u'-' ? run : run - 4;
    if (yearDigits < 4 || yearDigits > 6 || !r.digits(yearDigits, p.year))
        return false;
    p.year *= sign;
    const bool extended = r.accept(u'-');
    if (!r.digits(2, p.month))
        return false;
    // Both hyphens or neither: 2024-0301 is refused.
    if (extended != r.accept(u'-'))
        return false;
    if (!r.digits(2, p.day))
        return false;

    if (!r.atEnd()) {
        if (!(r.accept(u'T') || r.accept(u't') || r.accept(u' ')))
            return false;
        if (!r.digits(2, p.hour))
            return false;
        // Minutes and seconds may be missing and their colons too, so 08, 0815 and 08:15 all pass.
        // A digit or a colon here commits to a full two-digit field.
        if (r.peek() == u':' || (r.peek() >= u'0' && r.peek() <= u'9')) {
            r.accept(u':');
            if (!r.digits(2, p.minute))
                return false;
            if (r.peek() == u':' || (r.peek() >= u'0' && r.peek() <= u'9')) {
                r.accept(u':');
                if (!r.digits(2, p.second))
                    return false;
                if (r.accept(u'.') || r.accept(u',')) {
                    const int n = r.digitRun();
                    if (n == 0)
                        return false;
                    int fraction = 0;
                    // Scales the fraction to microseconds: "5" is read as 5 and multiplied up to
                    // 500000, while "1234567" gives 123456 and the seventh digit is skipped, not
                    // rounded.
                    const int used = std::min(n, 6);
                    r.digits(used, fraction);
                    for (int i = used; i < 6; ++i)
                        fraction *= 10;
                    p.microsecond = fraction;
                    r.skip(n - used);
                }
            }
        }
        // Allows a blank before the zone, as in "08:15:30 +02:00".
        r.accept(u' ');
        if (r.accept(u'Z') || r.accept(u'z')) {
            p.hasZone = true;
        } else if (r.peek() == u'+' || r.peek() == u'-') {
            const int offsetSign = r.peek() == u'-' ? -1 : 1;
            r.skip(1);
            int hours = 0, minutes = 0;
            if (!r.digits(2, hours))
                return false;
            if (!r.atEnd()) {
                r.accept(u':');
                if (!r.digits(2, minutes))
                    return false;
            }
            if (hours > 23 || minutes > 59)
                return false;
            p.hasZone = true;
            // -05:30 gives -(5 * 3600 + 30 * 60) = -19800.
            p.offsetSeconds = offsetSign * (hours * 3600 + minutes * 60);
        }
        // Anything left over, such as a second zone, refuses the whole text.
        if (!r.atEnd())
            return false;
    }

    // A leap second (60) is refused as well. The hour needs no lower limit, since digits() reads
    // no sign.
    if (p.month < 1 || p.month > 12 || p.hour > 23 || p.minute > 59 || p.second > 59)
        return false;
    // Knows the month lengths and leap years: 2023-02-29 is refused, 2024-02-29 passes.
    const year_month_day date{year{p.year}, month{unsigned(p.month)}, day{unsigned(p.day)}};
    return p.day >= 1 && date.ok();
}

// Declared ahead because the try functions below call it before its definition.
std::optional<DateTime> toDateTime(const Parsed& p);

} // namespace

QString DateTimeTextConverter::toText(const DateTime& time) {
    const auto instant = time.instant();
    // Floor keeps the time of day from being negative before 1970: -1 microsecond is 1969-12-31
    // with 23:59:59.999999, not a negative clock on 1970-01-01.
    const auto dayPoint = floor<days>(instant);
    const year_month_day date{dayPoint};
    const hh_mm_ss<microseconds> clock{instant - dayPoint};

    // The longest text, with a signed six-digit year and microseconds, takes 30 characters; a
    // longer form must still fit, as putDigits() does not check.
    char16_t buffer[40];
    char16_t* out = buffer;
    const int y = int(date.year());
    // Other years get a sign and six digits, so the year -1 is written as -000001.
    if (y >= 0 && y <= 9999) {
        putDigits(out, y, 4);
    } else {
        *out++ = y < 0 ? u'-' : u'+';
        putDigits(out, std::abs(y), 6);
    }
    *out++ = u'-';
    putDigits(out, unsigned(date.month()), 2);
    *out++ = u'-';
    putDigits(out, unsigned(date.day()), 2);
    *out++ = u'T';
    putDigits(out, clock.hours().count(), 2);
    *out++ = u':';
    putDigits(out, clock.minutes().count(), 2);
    *out++ = u':';
    putDigits(out, clock.seconds().count(), 2);
    *out++ = u'.';
    const qint64 micros = clock.subseconds().count();
    // 123456 is written as 123 and 456; 120000 as 120 alone, because its last three digits are
    // zero.
    putDigits(out, micros / 1000, 3);
    if (micros % 1000 != 0)
        putDigits(out, micros % 1000, 3);
    *out++ = u'Z';
    return QString(reinterpret_cast<const QChar*>(buffer), out - buffer);
}

std::optional<DateTime> DateTimeTextConverter::tryFromText(QStringView text) {
    Parsed p;
    if (!parse(text, p))
        return std::nullopt;
    return toDateTime(p);
}

std::optional<DateTime> DateTimeTextConverter::tryFromUtf8(QByteArrayView text) {
    Parsed p;
    if (!parse(text, p))
        return std::nullopt;
    return toDateTime(p);
}

namespace {

std::optional<DateTime> toDateTime(const Parsed& p) {
    if (p.hasZone) {
        const sys_days date = year_month_day{year{p.year}, month{unsigned(p.month)}, day{unsigned(p.day)}};
        const DateTime::TimePoint wall =
            date + hours(p.hour) + minutes(p.minute) + seconds(p.second) + microseconds(p.microsecond);
        // The offset counts east of UTC, so it is subtracted: 08:00+02:00 is 06:00 UTC. The offset
        // itself is not kept.
        return DateTime(wall - seconds(p.offsetSeconds), DateTime::Zone::Utc);
    }
    // Wall-clock time of this machine's zone, daylight saving included.
    const QDateTime local(QDate(p.year, p.month, p.day),
                          QTime(p.hour, p.minute, p.second, p.microsecond / 1000), Qt::LocalTime);
    if (!local.isValid())
        return std::nullopt;
    // QDateTime holds milliseconds only, so the last three digits go round it: of 123456
    // microseconds, 123 went in through QTime and 456 are added back here.
    return DateTime::fromMicrosecondsSinceEpoch(local.toMSecsSinceEpoch() * 1000 + p.microsecond % 1000,
                                                DateTime::Zone::Local);
}

} // namespace

DateTime DateTimeTextConverter::fromText(QStringView text) {
    if (auto time = tryFromText(text))
        return *time;
    throw DateTimeFormatError(text.toString());
}

QVariant DateTimeTextConverter::toSql(const std::optional<DateTime>& time) {
    return time ? QVariant(toText(*time)) : QVariant();
}

// NULL gives none, but a value that is present and unreadable throws, so damaged text does not
// pass for a missing time.
std::optional<DateTime> DateTimeTextConverter::fromSql(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return fromText(value.toString());
}

} // namespace lw
