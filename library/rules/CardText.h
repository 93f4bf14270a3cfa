// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace lw {

// How much of a text a card or a row can show. A prompt may be a megabyte long; laying
// out and drawing all of it for a card that shows a few lines would cost the view
// gigabytes and seconds, so the text is cut to what the card can show before it reaches
// the view (which then elides within its own line limit). The full text stays in the
// editor and on the send page.
struct CardTextLimit {
    qsizetype characters = 0;
    qsizetype lines = 0;
};

// A card's title: two lines.
inline constexpr CardTextLimit kCardTitleLimit{400, 2};
// An expanded card's text.
inline constexpr CardTextLimit kCardBodyLimit{5000, 100};
// A category name in a row or the filter chooser: two lines.
inline constexpr CardTextLimit kCategoryNameLimit{400, 2};
// A category name inside a sentence (a confirmation's title).
inline constexpr CardTextLimit kNameInSentenceLimit{80, 1};

// `text` when it fits the limit; otherwise its start up to the limit (never inside a
// surrogate pair), followed by "…".
[[nodiscard]] QString cutForCard(const QString& text, CardTextLimit limit);

} // namespace lw
