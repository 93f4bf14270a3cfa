// SPDX-License-Identifier: MIT
#pragma once

#include "templates/TemplateText.h"

#include <QChar>
#include <QStringView>

#include <cstddef>

namespace lw {

// The escape and quote bookkeeping that the grammar's scanners all do alike, fed one character at a
// time in order. A character is escaped by an odd run of backslashes right before it; a backslash
// is never active itself, it only counts toward the parity of the character after the run. A
// quoted run ends at the next unescaped quotation mark of the character that opened it (an in-word
// apostrophe is none). When a quote opens stays each scanner's own rule, as do parenthesis depth,
// brackets and the characters it stops at, so that those differences remain visible in one place.
class TemplateScanner {
  public:
    TemplateScanner() = default;

    // For a scan that starts at `from` inside a text: the backslashes right before it count too.
    [[nodiscard]] static TemplateScanner startingAt(QStringView text, qsizetype from);

    // Feeds c; true when it is `wanted` and stands unescaped. The character is compared before the
    // parity, so that a scan for one stop character tests the parity only at that character.
    // Defined here, as are the others, because they run for every character of every scan.
    [[nodiscard]] bool isUnescaped(QChar c, QChar wanted) {
        if (c == u'\\') {
            ++m_backslashes;
            return false;
        }
        const bool hit = c == wanted && m_backslashes % 2 == 0;
        m_backslashes = 0;
        return hit;
    }

    // Feeds c; true when it stands unescaped and is no backslash.
    [[nodiscard]] bool unescaped(QChar c) {
        if (c == u'\\') {
            ++m_backslashes;
            return false;
        }
        const bool escaped = m_backslashes % 2 == 1;
        m_backslashes = 0;
        // Escaped characters are rare in templates; without the hint the compiler may lay the
        // scanners' loops out for them and the bracket scan runs about a quarter slower.
        if (escaped) [[unlikely]]
            return false;
        return true;
    }

    // Feeds text[i]; true when it stands unescaped outside a quoted run, where the scanner's own
    // rules apply. The mark that closes a quoted run ends it and is not handed back either.
    [[nodiscard]] bool outsideQuotes(QStringView text, qsizetype i) {
        const QChar c = text[i];
        if (!unescaped(c))
            return false;
        // Tested this way round so that the compiler lays the loop out for text outside quotes,
        // the common case; the other order made the bracket scan markedly slower.
        if (!m_quote.isNull()) {
            if (c == m_quote && TemplateText::isQuoteMark(text, i))
                m_quote = QChar();
            return false;
        }
        return true;
    }

    // The character just handed back by outsideQuotes() opens a quoted run, by the scanner's rule.
    void openQuote(QChar quote) { m_quote = quote; }

  private:
    // Backslashes since the last other character. Unsigned, so that "% 2" is one bit test on every
    // path; only the parity matters, which wrapping around would keep.
    std::size_t m_backslashes = 0;
    QChar m_quote; // null outside a quoted run
};

} // namespace lw
