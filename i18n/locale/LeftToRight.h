// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace lw {

// Text that reads left to right in every language, such as a version
// ("1.0.0+git20261218.412.5380b10"): isolated, so that a right-to-left interface keeps
// its parts in their order instead of moving the number after the "+" to the front.
[[nodiscard]] inline QString leftToRightIsolated(const QString& text) {
    if (text.isEmpty())
        return text;
    return QChar(0x2066) + text + QChar(0x2069);
}

} // namespace lw
