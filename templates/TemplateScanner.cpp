// SPDX-License-Identifier: MIT
#include "templates/TemplateScanner.h"

namespace lw {

// Seeds the backslash count by walking back from the start position to the nearest other
// character.
TemplateScanner TemplateScanner::startingAt(QStringView text, qsizetype from) {
    TemplateScanner scanner;
    for (qsizetype j = from - 1; j >= 0 && text[j] == u'\\'; --j)
        ++scanner.m_backslashes;
    return scanner;
}

} // namespace lw
