// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace lw {

// Writes a field snippet into a body text at its selection and selects the snippet's label.
class SnippetInsertion {
  public:
    struct Result {
        QString text;
        int selectionStart = 0;
        int selectionEnd = 0;
        // The range of the old text that the snippet replaced, for editors that apply
        // the change as one replacement (keeping their undo history).
        int replacedStart = 0;
        int replacedEnd = 0;
    };

    // A selection outside the text (or negative) inserts at the end; a selection is replaced.
    // Without the placeholder in the snippet the caret lands right after the snippet.
    [[nodiscard]] static Result insertAtSelection(const QString& text, int selectionStart, int selectionEnd,
                                                  const QString& snippet, const QString& placeholder);
};

} // namespace lw
