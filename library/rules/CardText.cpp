// SPDX-License-Identifier: MIT
#include "library/rules/CardText.h"

#include <algorithm>

namespace lw {

// Cuts a text at whichever comes first, the line break that would open one line too many or the
// character limit, and appends an ellipsis. The scan never goes past limit.characters, however
// long the text is.
QString cutForCard(const QString& text, CardTextLimit limit) {
    qsizetype end = -1;
    qsizetype lines = 1;
    const qsizetype scan = std::min(text.size(), limit.characters);
    for (qsizetype i = 0; i < scan; ++i) {
        if (text.at(i) == QLatin1Char('\n') && ++lines > limit.lines) {
            end = i;
            break;
        }
    }
    if (end < 0) {
        if (text.size() <= limit.characters)
            return text;
        end = limit.characters;
        // Dropping a lone high surrogate makes the cut one unit shorter, 399 instead of 400.
        if (end > 0 && text.at(end - 1).isHighSurrogate())
            --end;
    }
    QString cut = text.left(end);
    cut.append(QChar(0x2026));
    return cut;
}

} // namespace lw
