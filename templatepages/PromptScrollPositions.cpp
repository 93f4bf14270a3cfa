// SPDX-License-Identifier: MIT
#include "templatepages/PromptScrollPositions.h"

#include <algorithm>

namespace lw {

// Files the outgoing prompt's offset, raised to 0 if negative, under the old id before the id
// changes; an empty id stores nothing.
qreal PromptScrollPositions::switchTo(const QString& promptId, qreal offset) {
    offset = std::max<qreal>(0, offset);
    if (promptId == m_current)
        return offset;
    if (!m_current.isEmpty())
        m_offsets.insert(m_current, offset);
    m_current = promptId;
    Q_EMIT currentPromptIdChanged();
    return m_offsets.value(promptId, 0);
}

} // namespace lw
