// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>

#include <QString>

namespace lw {

// Puts plain text on the system clipboard. The application implements it over its clipboard.
class PromptClipboard {
  public:
    PromptClipboard() = default;
    PromptClipboard(const PromptClipboard&) = delete;
    PromptClipboard& operator=(const PromptClipboard&) = delete;
    virtual ~PromptClipboard() = default;

    virtual QCoro::Task<> setText(const QString& text) = 0;
};

} // namespace lw
