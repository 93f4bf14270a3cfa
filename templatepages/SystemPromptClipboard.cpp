// SPDX-License-Identifier: MIT
#include "templatepages/SystemPromptClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include <stdexcept>

namespace lw {

// Puts the text on the clipboard and, where the platform has one, the primary selection, without
// suspending; a missing clipboard ends the task with an exception.
QCoro::Task<> SystemPromptClipboard::setText(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        throw std::runtime_error("The clipboard is not available");
    clipboard->setText(text, QClipboard::Clipboard);
    if (clipboard->supportsSelection())
        clipboard->setText(text, QClipboard::Selection);
    co_return;
}

} // namespace lw
