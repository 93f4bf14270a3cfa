// SPDX-License-Identifier: MIT
#include "templates/SnippetInsertion.h"

#include <algorithm>

namespace lw {

// Splices a snippet over a selection by joining the text left of it, the snippet and the text
// right of it, then works out the new selection as positions in the joined text.
SnippetInsertion::Result SnippetInsertion::insertAtSelection(const QString& text, int selectionStart,
                                                             int selectionEnd, const QString& snippet,
                                                             const QString& placeholder) {
    const int length = static_cast<int>(text.size());
    int start = selectionStart;
    int end = selectionEnd;
    if (start < 0 || end < 0 || start > length || end > length) {
        start = end = length;
    } else if (start > end) {
        std::swap(start, end);
    }
    Result result;
    result.replacedStart = start;
    result.replacedEnd = end;
    result.text = text.left(start) + snippet + text.mid(end);
    const qsizetype offset = placeholder.isEmpty() ? -1 : snippet.indexOf(placeholder);
    if (offset < 0) {
        result.selectionStart = result.selectionEnd = start + static_cast<int>(snippet.size());
    } else {
        // The offset counts from the start of the snippet: "[Name]" inserted at 10 with the
        // placeholder "Name" has offset 1 and selects 11 to 15.
        result.selectionStart = start + static_cast<int>(offset);
        result.selectionEnd = result.selectionStart + static_cast<int>(placeholder.size());
    }
    return result;
}

} // namespace lw
