// SPDX-License-Identifier: MIT
#pragma once

#include "templates/PromptClipboard.h"

namespace lw {

// The desktop clipboard. On X11 the application stays the owner of the text after its window
// hides, so the prompt can still be pasted into the app or browser that comes to the front;
// the primary selection gets the same text for a middle-click paste.
class SystemPromptClipboard : public PromptClipboard {
  public:
    QCoro::Task<> setText(const QString& text) override;
};

} // namespace lw
