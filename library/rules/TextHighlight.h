// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>

namespace lw {

struct TextRange {
    qsizetype start = 0;
    qsizetype length = 0;
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// What the search filter matched in `text`: the non-overlapping occurrences of the
// query (trimmed, lower-cased) in the lower-cased text, as stretches of the text as
// written. Where lower-casing changes the length (such as "İ"), a match covers the
// whole characters it came from.
[[nodiscard]] QList<TextRange> searchMatches(const QString& text, const QString& searchText);

// The text as rich text with every match on a background of `highlight` ("#RRGGBBAA"
// is not understood by rich text, so the colour carries its alpha as rgba()); line
// breaks and runs of blanks kept.
[[nodiscard]] QString highlightedRichText(const QString& text, const QString& searchText,
                                          const QString& highlightCss);

// A text whose part between the first pair of double asterisks is a link: rich text with
// that part as an underlined anchor "link" in `linkCss`, line breaks kept.
[[nodiscard]] QString linkRichText(const QString& text, const QString& linkCss);

// Whether `text` has such a link part (a closed pair of double asterisks): only then is
// the text a keyboard stop that activates its link.
[[nodiscard]] bool hasLinkPart(const QString& text);

} // namespace lw
