// SPDX-License-Identifier: MIT
#include "templates/TemplateFieldController.h"

namespace lw {

// Holds the editing state of one field and leads both ways of changing it through setValue(),
// which compares all five values first, so that changed() reports real differences only.
TemplateFieldController::TemplateFieldController(const QString& text, QObject* parent)
    : QObject(parent), m_text(text) {}

void TemplateFieldController::setValue(const QString& text, int selectionStart, int selectionEnd,
                                       int composingStart, int composingEnd) {
    if (text == m_text && selectionStart == m_selectionStart && selectionEnd == m_selectionEnd &&
        composingStart == m_composingStart && composingEnd == m_composingEnd)
        return;
    // Everything is assigned before the signal goes out, so a slot reads the new state as a whole.
    m_text = text;
    m_selectionStart = selectionStart;
    m_selectionEnd = selectionEnd;
    m_composingStart = composingStart;
    m_composingEnd = composingEnd;
    emit changed();
}

void TemplateFieldController::setTextCursorAtEnd(const QString& text) {
    const int end = static_cast<int>(text.size());
    setValue(text, end, end);
}

} // namespace lw
