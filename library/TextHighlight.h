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

// The non-overlapping occurrences of the search query (trimmed, lower-cased) in `text`,
// found case-insensitively in the text as written, so the positions stay right where
// lower-casing would change the length (such as "İ").
[[nodiscard]] QList<TextRange> searchMatches(const QString& text, const QString& searchText);

// The text as rich text with every match on a background of `highlight` ("#RRGGBBAA"
// is not understood by rich text, so the colour carries its alpha as rgba()); line
// breaks and runs of blanks kept.
[[nodiscard]] QString highlightedRichText(const QString& text, const QString& searchText, const QString& highlightCss);

// A text whose part between the first pair of double asterisks is a link: rich text with
// that part as an underlined anchor "link" in `linkCss`, line breaks kept.
[[nodiscard]] QString linkRichText(const QString& text, const QString& linkCss);

} // namespace lw
