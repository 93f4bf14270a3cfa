// SPDX-License-Identifier: MIT
#include "templates/DateTimePattern.h"

#include "templates/TemplateText.h"

#include <QLocale>

namespace lw {

namespace {

// Compiles a date pattern into a list of elements, each either literal text or a letter with its
// repeat count, and then walks that list to print a moment or to read one. compile is the only
// place that checks letters and widths, so format and parse rely on its elements being valid.
// parse moves one position through the text, collects the fields in local variables and builds the
// date and time only at the end, when the whole text has been used. Names come from the C locale,
// which keeps them English whatever the user's system is set to.
bool isAsciiLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// Months are digits up to two letters and names from three on. parse uses this both to choose how
// to read a field and to see whether two number fields touch.
bool isNumericField(QChar letter, int count) {
    if (letter == u'M' || letter == u'L')
        return count <= 2;
    return letter != u'E' && letter != u'a';
}

bool validCount(QChar letter, int count) {
    switch (letter.unicode()) {
    case u'y':
        return count <= 4;
    case u'M':
    case u'L':
    case u'E':
        return count <= 4;
    case u'd':
    case u'H':
    case u'h':
    case u'k':
    case u'K':
    case u'm':
    case u's':
        return count <= 2;
    case u'a':
        return count == 1;
    case u'S':
        // Nine digits at most also keep the number that parse builds within an int.
        return count <= 9;
    default:
        return false;
    }
}

// The width is a minimum: 7 with width 2 gives "07", but 2024 with width 1 stays "2024".
QString padded(qint64 value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QChar(u'0'));
}

bool matchesAt(QStringView text, qsizetype pos, QStringView word) {
    return pos + word.size() <= text.size() &&
           text.mid(pos, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

} // namespace

// Makes one pass over the pattern. Quoted text, '' and punctuation gather in one literal until a
// letter run begins, so "dd 'of' MMM" becomes three elements: d twice, " of " and M three times.
// An empty pattern is valid and fits only empty text.
std::optional<DateTimePattern> DateTimePattern::compile(QStringView pattern) {
    DateTimePattern result;
    QString literal;
    auto flushLiteral = [&] {
        if (!literal.isEmpty()) {
            result.m_elements.append(Element{QChar(), 0, literal});
            literal.clear();
        }
    };
    qsizetype i = 0;
    const qsizetype n = pattern.size();
    while (i < n) {
        const QChar c = pattern[i];
        if (c == u'\'') {
            if (i + 1 < n && pattern[i + 1] == u'\'') {
                literal.append(u'\'');
                i += 2;
                continue;
            }
            // Quoted text up to the closing apostrophe; '' inside stands for one apostrophe.
            ++i;
            bool closed = false;
            while (i < n) {
                if (pattern[i] == u'\'') {
                    // The doubled apostrophe must be tested before the closing one, or '' would
                    // end the quote.
                    if (i + 1 < n && pattern[i + 1] == u'\'') {
                        literal.append(u'\'');
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                literal.append(pattern[i++]);
            }
            if (!closed)
                return std::nullopt;
            continue;
        }
        if (isAsciiLetter(c)) {
            qsizetype j = i;
            while (j < n && pattern[j] == c)
                ++j;
            const qsizetype run = j - i;
            // The length is bounded before it is narrowed to int, so a huge run cannot wrap round
            // to an accepted count.
            if (run > 64 || !validCount(c, int(run)))
                return std::nullopt;
            // The text gathered before this field has to go in first to keep the elements in
            // pattern order.
            flushLiteral();
            result.m_elements.append(Element{c, int(run), {}});
            i = j;
            continue;
        }
        literal.append(c);
        ++i;
    }
    flushLiteral();
    return result;
}

QString DateTimePattern::format(const QDateTime& moment) const {
    const QDate date = moment.date();
    const QTime time = moment.time();
    const QLocale c = QLocale::c();
    QString out;
    for (const Element& e : m_elements) {
        if (e.letter.isNull()) {
            out += e.literal;
            continue;
        }
        switch (e.letter.unicode()) {
        case u'y':
            // Only "yy" shortens the year: 2024 gives "24" with it and "2024" with "y", while
            // "yyyy" prints the year 987 as "0987".
            out += e.count == 2 ? padded(date.year() % 100, 2) : padded(date.year(), e.count);
            break;
        case u'M':
        case u'L':
            if (e.count <= 2)
                out += padded(date.month(), e.count);
            else
                out += c.monthName(date.month(), e.count == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case u'd':
            out += padded(date.day(), e.count);
            break;
        case u'E':
            out += c.dayName(date.dayOfWeek(), e.count == 4 ? QLocale::LongFormat : QLocale::ShortFormat);
            break;
        case u'a':
            out += time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            break;
        case u'H':
            out += padded(time.hour(), e.count);
            break;
        case u'k':
            // k counts from 1 to 24, so midnight is 24.
            out += padded(time.hour() == 0 ? 24 : time.hour(), e.count);
            break;
        case u'h':
            // h has no zero: hours 0 and 12 print as 12, and 13 prints as 1.
            out += padded(time.hour() % 12 == 0 ? 12 : time.hour() % 12, e.count);
            break;
        case u'K':
            out += padded(time.hour() % 12, e.count);
            break;
        case u'm':
            out += padded(time.minute(), e.count);
            break;
        case u's':
            out += padded(time.second(), e.count);
            break;
        case u'S': {
            // The fraction is cut, not rounded: 45 ms is "045", which gives "04" for SS and
            // "04500" for SSSSS.
            QString fraction = padded(time.msec(), 3);
            if (e.count < 3)
                fraction.truncate(e.count);
            else
                fraction += QString(e.count - 3, u'0');
            out += fraction;
            break;
        }
        default:
            break;
        }
    }
    return out;
}

// Takes the elements in order and fails at the first one that does not fit. The clock fields are
// range-checked as they are read; month and day wait for the validity check at the end, since the
// length of a month depends on the other fields.
std::optional<QDateTime> DateTimePattern::parse(QStringView text) const {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, msec = 0;
    // Kept apart from hour, because AM or PM may stand before or after the 12-hour field; -1 means
    // that no such field was read.
    int hour12 = -1;
    int period = -1; // 0 AM, 1 PM
    const QLocale c = QLocale::c();
    qsizetype pos = 0;
    const qsizetype n = text.size();
    for (qsizetype k = 0; k < m_elements.size(); ++k) {
        const Element& e = m_elements[k];
        if (e.letter.isNull()) {
            // Literals must match exactly, including case, unlike names and the day period.
            if (text.mid(pos, e.literal.size()) != e.literal)
                return std::nullopt;
            pos += e.literal.size();
            continue;
        }
        if (isNumericField(e.letter, e.count)) {
            // A field directly followed by another number field takes exactly its width;
            // otherwise it reads as many digits as it may hold.
            const bool adjacent = k + 1 < m_elements.size() && !m_elements[k + 1].letter.isNull() &&
                                  isNumericField(m_elements[k + 1].letter, m_elements[k + 1].count);
            // Standing alone, "d" also takes "12". Touching fields need fixed widths to know where
            // one ends: "Hmm" reads "930" as 9:30, but takes "1230" as 1 and 23 and then fails on
            // the "0" left over.
            const int most = e.letter == u'y' ? std::max(4, e.count) : e.letter == u'S' ? e.count : 2;
            const int widest = adjacent ? e.count : most;
            qsizetype j = pos;
            while (j < n && j - pos < widest && TemplateText::isAsciiDigit(text[j]))
                ++j;
            const qsizetype digits = j - pos;
            if (digits == 0 || (adjacent && digits != e.count))
                return std::nullopt;
            int value = 0;
            for (qsizetype d = pos; d < j; ++d)
                value = value * 10 + (text[d].unicode() - u'0');
            switch (e.letter.unicode()) {
            case u'y':
                // A century is added only to two digits read with "yy": "24" is 2024, while "1999"
                // stays as written.
                year = (e.count == 2 && digits == 2) ? 2000 + value : value;
                break;
            case u'M':
            case u'L':
                month = value;
                break;
            case u'd':
                day = value;
                break;
            case u'H':
                if (value > 23)
                    return std::nullopt;
                hour = value;
                break;
            case u'k':
                if (value < 1 || value > 24)
                    return std::nullopt;
                // 24 is midnight and becomes 0; the other hours stay the same.
                hour = value % 24;
                break;
            case u'h':
                if (value < 1 || value > 12)
                    return std::nullopt;
                // 12 becomes 0, so that adding 12 for PM makes noon 12, and 12 AM comes out as 0.
                hour12 = value % 12;
                break;
            case u'K':
                if (value > 11)
                    return std::nullopt;
                hour12 = value;
                break;
            case u'm':
                if (value > 59)
                    return std::nullopt;
                minute = value;
                break;
            case u's':
                if (value > 59)
                    return std::nullopt;
                second = value;
                break;
            // Scaled to milliseconds by the digits actually read, not by the pattern's width: "5"
            // is 500 ms, and "123456" is cut to 123.
            case u'S': {
                int ms = value;
                for (qsizetype d = digits; d < 3; ++d)
                    ms *= 10;
                for (qsizetype d = digits; d > 3; --d)
                    ms /= 10;
                msec = ms;
                break;
            }
            default:
                break;
            }
            pos = j;
            continue;
        }
        if (e.letter == u'a') {
            if (matchesAt(text, pos, u"AM")) {
                period = 0;
            } else if (matchesAt(text, pos, u"PM")) {
                period = 1;
            } else {
                return std::nullopt;
            }
            pos += 2;
            continue;
        }
        // Month or weekday names: the long form is tried first, so "March" is not read as "Mar".
        const bool isMonth = e.letter != u'E';
        bool matched = false;
        const int count = isMonth ? 12 : 7;
        for (const auto form : {QLocale::LongFormat, QLocale::ShortFormat}) {
            // The test of matched ends the loop right after a hit; pos has moved by then, and
            // another name could match the text that follows.
            for (int v = 1; v <= count && !matched; ++v) {
                const QString name = isMonth ? c.monthName(v, form) : c.dayName(v, form);
                if (matchesAt(text, pos, name)) {
                    // A weekday has to be a valid name, but it does not affect the date.
                    if (isMonth)
                        month = v;
                    pos += name.size();
                    matched = true;
                }
            }
            if (matched)
                break;
        }
        if (!matched)
            return std::nullopt;
    }
    // Text left over after the last element means that the pattern does not fit.
    if (pos != n)
        return std::nullopt;
    // The day period only applies to the 12-hour fields; H and k already carry it.
    if (hour12 >= 0)
        hour = hour12 + (period == 1 ? 12 : 0);
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, msec);
    // Refuses dates that do not exist, such as 30 February, or a month of 0 or 13.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

} // namespace lw
