// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace lw {

// Character classes, trimming and escape rules shared by the parser and the value normalisers.
// Positions count UTF-16 code units.
class TemplateText {
  public:
    TemplateText() = delete;

    // U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F,
    // U+205F, U+3000 and U+FEFF.
    [[nodiscard]] static bool isWhitespace(QChar c);
    [[nodiscard]] static bool isLineBreak(QChar c) { return c == u'\n' || c == u'\r'; }
    [[nodiscard]] static bool isQuote(QChar c) { return c == u'"' || c == u'\''; }
    // A to Z, a to z, 0 to 9 and the underscore.
    [[nodiscard]] static bool isAsciiWordChar(QChar c);
    [[nodiscard]] static bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

    [[nodiscard]] static QString trimmed(QStringView text);
    [[nodiscard]] static QStringView trimmedView(QStringView text);

    // Odd number of backslashes directly before position i.
    [[nodiscard]] static bool isEscaped(QStringView text, qsizetype i);

    // An apostrophe with a letter of any script on each side belongs to its word ("інтерв'ю",
    // "l'eau"): it never opens or closes a quoted run, inside parentheses too. Translated prompts
    // rely on this to keep their fields.
    [[nodiscard]] static bool isInWordApostrophe(QStringView text, qsizetype i);

    // Whether the quote character at i opens a quoted run at parenthesis depth 0 of a field body:
    // always for a double quote; for an apostrophe unless it stands inside a word.
    [[nodiscard]] static bool opensQuote(QStringView text, qsizetype i);

    // A quote character at i that counts as a quotation mark at all (in-word apostrophes do not).
    [[nodiscard]] static bool isQuoteMark(QStringView text, qsizetype i) {
        return isQuote(text[i]) && !isInWordApostrophe(text, i);
    }

    // An odd run of backslashes before "[" or "]" loses one backslash.
    [[nodiscard]] static QString unescapeBrackets(QStringView literal);
    // A backslash before ! ( ) * , : = > ? [ \ ] | " or ' is dropped.
    [[nodiscard]] static QString unescapeTemplateText(QStringView text);
    // As unescapeTemplateText, but a backslash before "?" stays.
    [[nodiscard]] static QString unescapeMultiValueItem(QStringView text);
    // Each backslash followed by "n" becomes a line feed.
    [[nodiscard]] static QString expandNewlineEscapes(const QString& text);

    // Optional sign and ASCII decimal digits; none on anything else or beyond the 64-bit range.
    [[nodiscard]] static std::optional<qint64> parseInteger(QStringView text);
    // Optional sign, digits, optional fraction and exponent; never infinity, NaN or hex forms.
    [[nodiscard]] static std::optional<double> parseDecimal(QStringView text);
};

} // namespace lw
