// SPDX-License-Identifier: MIT
#include "templates/TemplateText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace lw {

namespace {

// Tests characters, removes escapes and reads numbers for the template grammar. The quote rules
// rest on letterBefore() and letterAfter(), which join surrogate pairs, to tell an apostrophe
// inside a word from a quotation mark. Field text and multi-value items share unescapeSet() and
// differ only in the question mark, while literal text has a rule of its own in
// unescapeBrackets(). The number readers take the whole text or nothing, so whitespace around a
// number makes them fail.
char32_t codePointBefore(QStringView text, qsizetype i, qsizetype* start) {
    QChar c = text[i - 1];
    // Both halves must be there to be joined. A lone surrogate comes back as its own value, which
    // is neither mark nor letter and so ends letterBefore() with false.
    if (c.isLowSurrogate() && i >= 2 && text[i - 2].isHighSurrogate()) {
        *start = i - 2;
        return QChar::surrogateToUcs4(text[i - 2], c);
    }
    *start = i - 1;
    return c.unicode();
}

char32_t codePointAt(QStringView text, qsizetype i) {
    QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[i + 1]);
    return c.unicode();
}

bool isMark(char32_t cp) {
    const auto cat = QChar::category(cp);
    return cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining ||
           cat == QChar::Mark_Enclosing;
}

// The letter before position i, looking through combining marks (a decomposed "é" is a letter).
bool letterBefore(QStringView text, qsizetype i) {
    while (i > 0) {
        qsizetype start = 0;
        const char32_t cp = codePointBefore(text, i, &start);
        if (!isMark(cp))
            return QChar::isLetter(cp);
        i = start;
    }
    return false;
}

// Marks need no skipping on this side: a combining mark follows its letter, so the letter itself
// comes first.
bool letterAfter(QStringView text, qsizetype i) {
    return i + 1 < text.size() && QChar::isLetter(codePointAt(text, i + 1));
}

bool isTemplateEscapable(QChar c, bool withQuestionMark) {
    switch (c.unicode()) {
    case u'!':
    case u'(':
    case u')':
    case u'*':
    case u',':
    case u':':
    case u'=':
    case u'>':
    case u'[':
    case u'\\':
    case u']':
    case u'|':
    case u'"':
    case u'\'':
        return true;
    // In a multi-value item "\?" therefore keeps its backslash.
    case u'?':
        return withQuestionMark;
    default:
        return false;
    }
}

QString unescapeSet(QStringView text, bool withQuestionMark) {
    if (!text.contains(u'\\'))
        return text.toString();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The escaped character is copied without being looked at again, so "\\[" gives "\[" and
        // not "[". A backslash at the end or before a character outside the set stays.
        if (c == u'\\' && i + 1 < text.size() && isTemplateEscapable(text[i + 1], withQuestionMark)) {
            out.append(text[i + 1]);
            ++i;
        } else {
            out.append(c);
        }
    }
    return out;
}

// Rough power of ten of a well-formed unsigned decimal number: tells an underflow from an overflow.
qint64 decimalMagnitude(QStringView t) {
    qsizetype i = 0;
    qint64 leading = 0;
    while (i < t.size() && TemplateText::isAsciiDigit(t[i])) {
        if (leading > 0 || t[i] != u'0')
            ++leading;
        ++i;
    }
    // The power of ten of the first significant digit: "250" has three digits and gives 2, "0.004"
    // has two zeros after the point and gives -3.
    qint64 magnitude = leading - 1;
    if (leading == 0 && i < t.size() && t[i] == u'.') {
        ++i;
        qint64 zeros = 0;
        while (i < t.size() && t[i] == u'0') {
            ++zeros;
            ++i;
        }
        magnitude = -(zeros + 1);
    }
    while (i < t.size() && t[i] != u'e' && t[i] != u'E')
        ++i;
    if (i < t.size()) {
        ++i;
        bool negative = false;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            negative = t[i++] == u'-';
        qint64 exponent = 0;
        // The cap keeps a very long exponent from overflowing; its sign and rough size are all
        // that matters.
        for (; i < t.size(); ++i)
            exponent = std::min<qint64>(exponent * 10 + (t[i].unicode() - u'0'), 1'000'000'000);
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude;
}

} // namespace

// Takes what QChar::isSpace() takes and U+FEFF as well, so a byte order mark is trimmed like a
// space.
bool TemplateText::isWhitespace(QChar c) {
    const char16_t u = c.unicode();
    if (u <= 0x20)
        return u == 0x20 || (u >= 0x09 && u <= 0x0D);
    if (u < 0x85)
        return false;
    return u == 0x85 || u == 0xA0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200A) || u == 0x2028 ||
           u == 0x2029 || u == 0x202F || u == 0x205F || u == 0x3000 || u == 0xFEFF;
}

bool TemplateText::isAsciiWordChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

QStringView TemplateText::trimmedView(QStringView text) {
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isWhitespace(text[b]))
        ++b;
    while (e > b && isWhitespace(text[e - 1]))
        --e;
    // The result points into the caller's text and is valid only as long as that text is.
    return text.mid(b, e - b);
}

QString TemplateText::trimmed(QStringView text) {
    return trimmedView(text).toString();
}

bool TemplateText::isEscaped(QStringView text, qsizetype i) {
    qsizetype count = 0;
    for (qsizetype j = i - 1; j >= 0 && text[j] == u'\\'; --j)
        ++count;
    // Backslashes pair up: two before a bracket escape each other and leave it active, a third one
    // escapes it.
    return count % 2 == 1;
}

bool TemplateText::isInWordApostrophe(QStringView text, qsizetype i) {
    return text[i] == u'\'' && letterBefore(text, i) && letterAfter(text, i);
}

// The caller must already have seen a quotation mark at i, since anything but a double quote is
// judged by its neighbours alone.
bool TemplateText::opensQuote(QStringView text, qsizetype i) {
    if (text[i] == u'"')
        return true;
    if (isInWordApostrophe(text, i))
        return false;
    // Covers digits and underscores, which the letter test leaves out: the apostrophe in "5'2"
    // opens nothing. At either end of the text a neighbour is missing, so the mark does open a
    // quote.
    const bool between =
        i > 0 && i + 1 < text.size() && isAsciiWordChar(text[i - 1]) && isAsciiWordChar(text[i + 1]);
    return !between;
}

QString TemplateText::unescapeBrackets(QStringView literal) {
    if (!literal.contains(u'\\'))
        return literal.toString();
    QString out;
    out.reserve(literal.size());
    qsizetype i = 0;
    const qsizetype n = literal.size();
    while (i < n) {
        if (literal[i] != u'\\') {
            out.append(literal[i]);
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < n && literal[j] == u'\\')
            ++j;
        // The run is treated as one. An odd run before a bracket loses the backslash that escapes
        // it, so three become two; an even run, or one before anything else or at the end, stays
        // whole.
        qsizetype run = j - i;
        if (j < n && (literal[j] == u'[' || literal[j] == u']') && run % 2 == 1)
            --run;
        out.append(QString(run, u'\\'));
        i = j;
    }
    return out;
}

QString TemplateText::unescapeTemplateText(QStringView text) {
    return unescapeSet(text, true);
}

QString TemplateText::unescapeMultiValueItem(QStringView text) {
    return unescapeSet(text, false);
}

QString TemplateText::expandNewlineEscapes(const QString& text) {
    if (!text.contains(u'\\'))
        return text;
    QString out = text;
    out.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    return out;
}

std::optional<qint64> TemplateText::parseInteger(QStringView text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // A sign alone is no number, and neither is an empty text.
    if (i == text.size())
        return std::nullopt;
    // Accumulate as a negative number so that the 64-bit minimum reads too; stop on overflow.
    qint64 value = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (; i < text.size(); ++i) {
        if (!isAsciiDigit(text[i]))
            return std::nullopt;
        const int digit = text[i].unicode() - u'0';
        // Tests the next step before taking it, as signed overflow is undefined. With value at
        // -922337203685477580 the digit 8 still fits and gives the minimum; for the digit 9 the
        // bound is -922337203685477579 and the text is refused.
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart in 64 bits, so without a minus sign it is out of
        // range.
        if (value == lowest)
            return std::nullopt;
        value = -value;
    }
    return value;
}

std::optional<double> TemplateText::parseDecimal(QStringView text) {
    // Check the grammar first: std::from_chars would also take "inf", "nan" and hex forms.
    const qsizetype n = text.size();
    qsizetype i = 0;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    // std::from_chars accepts no leading plus, so the sign is left out of the conversion and
    // applied at the end.
    const qsizetype mantissaStart = i;
    qsizetype intDigits = 0;
    while (i < n && isAsciiDigit(text[i])) {
        ++i;
        ++intDigits;
    }
    qsizetype fracDigits = 0;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && isAsciiDigit(text[i])) {
            ++i;
            ++fracDigits;
        }
    }
    // Digits on one side of the point are enough: "5." and ".5" read, "." does not.
    if (intDigits + fracDigits == 0)
        return std::nullopt;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        qsizetype expDigits = 0;
        while (i < n && isAsciiDigit(text[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    const QByteArray ascii = text.mid(mantissaStart).toLatin1();
    double value = 0;
    const auto [ptr, ec] = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), value);
    if (ptr != ascii.constData() + ascii.size())
        return std::nullopt;
    // Both directions report this same error, so the magnitude decides: "1e-400" gives -400 and
    // reads as zero, "1e400" gives 400 and is refused.
    if (ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; a value beyond the double range is no number.
        if (decimalMagnitude(text.mid(mantissaStart)) >= 0)
            return std::nullopt;
        value = 0.0;
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    if (!std::isfinite(value))
        return std::nullopt;
    // At least one digit was found above, so text[0] exists.
    return text[0] == u'-' ? -value : value;
}

} // namespace lw
