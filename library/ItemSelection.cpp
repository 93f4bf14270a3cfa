// SPDX-License-Identifier: MIT
#include "library/ItemSelection.h"

namespace lw {

// Every change is made to both the ordered list and the look-up set, so the two agree on which ids
// are chosen.
void ItemSelection::set(QStringList ids) {
    // Filled first, since the move below gives `ids` away.
    m_set = QSet<QString>(ids.begin(), ids.end());
    m_ids = std::move(ids);
}

void ItemSelection::clear() {
    m_ids.clear();
    m_set.clear();
}

bool ItemSelection::add(const QString& id) {
    if (m_set.contains(id))
        return false;
    m_ids.append(id);
    m_set.insert(id);
    return true;
}

void ItemSelection::remove(const QString& id) {
    // set() keeps repeated ids in the list, so each occurrence must go.
    m_ids.removeAll(id);
    m_set.remove(id);
}

// With b chosen, [a, b, c] yields [a, c]; the selection itself stays unchanged.
QStringList ItemSelection::inverted(const QStringList& selectable) const {
    QStringList result;
    for (const QString& id : selectable) {
        if (!m_set.contains(id))
            result.append(id);
    }
    return result;
}

} // namespace lw
