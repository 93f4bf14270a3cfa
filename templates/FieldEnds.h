// SPDX-License-Identifier: MIT
#pragma once

#include "templates/ReusedBuffer.h"
#include "templates/TemplateParser.h"

#include <QStringView>

#include <optional>
#include <vector>

namespace lw {

// The field end (TemplateParser::findFieldEnd) of every unescaped "[" of a text, found in one pass.
//
// Calling findFieldEnd for each "[" in turn walks to the end of the text for every "[" that closes
// nowhere, so a text with many of them (a pasted log, JSON or code) takes time with the square of
// its length. Here every opening is followed at once: the scans of all openings are run side by
// side, one character at a time, and scans whose state (parenthesis depth, open quote) is the
// same move as one group; within a group only their bracket levels differ. Groups are kept so
// that each character costs the same for any number of scans:
//  - depth 0 outside quotes: one group;
//  - depth above 0 outside quotes: a stack of groups, shallowest on top, that all see the same
//    characters (a "(" or ")" moves all of them, a quotation mark takes all of them into a quote);
//  - inside a quote of either mark: such a stack as it was when the quote opened.
// A ")" that brings the shallowest group to depth 0 merges it with the depth-0 group, the smaller
// into the larger, so that no scan is moved more than a logarithmic number of times.
class FieldEnds {
  public:
    explicit FieldEnds(QStringView text);

    // The answer for the "[" at `open` (which must be an unescaped "["). Fastest when asked in
    // text order.
    [[nodiscard]] std::optional<TemplateParser::FieldEnd> at(qsizetype open) const;

    // The work done: characters read plus scans moved between groups or sorted by level. Linear in
    // the text's length for every text (up to the logarithmic factor of the merges).
    [[nodiscard]] qsizetype steps() const { return m_steps; }

    // An unescaped "[" and its end (close -1: none).
    struct Answer {
        qsizetype open;
        qsizetype close = -1;
        bool nested = false;
    };

  private:
    ReusedBuffer<Answer> m_answers; // in text order
    mutable std::size_t m_cursor = 0;
    qsizetype m_steps = 0;
};

} // namespace lw
