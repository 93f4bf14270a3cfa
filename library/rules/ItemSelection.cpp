// SPDX-License-Identifier: MIT
#include "library/rules/ItemSelection.h"

namespace lw {

// Keeps the chosen ids twice, as a list for the order and a set for look-ups; every change updates
// both before idsChanged is sent, and calls that change nothing stay silent.
ItemSelection::ItemSelection(QObject* parent) : QObject(parent) {}

void ItemSelection::set(QStringList ids) {
    // Order counts: the same ids in another sequence are a change.
    if (ids == m_ids)
        return;
    // Built before the move below empties ids.
    m_set = QSet<QString>(ids.begin(), ids.end());
    m_ids = std::move(ids);
    Q_EMIT idsChanged();
}

void ItemSelection::clear() {
    if (m_ids.isEmpty())
        return;
    m_ids.clear();
    m_set.clear();
    Q_EMIT idsChanged();
}

bool ItemSelection::add(const QString& id) {
    if (m_set.contains(id))
        return false;
    m_ids.append(id);
    m_set.insert(id);
    Q_EMIT idsChanged();
    return true;
}

void ItemSelection::remove(const QString& id) {
    if (!m_set.remove(id))
        return;
    // set() may have stored an id twice, so all its copies go.
    m_ids.removeAll(id);
    Q_EMIT idsChanged();
}

void ItemSelection::selectAll() {
    set(m_selectable ? m_selectable() : QStringList());
}

void ItemSelection::invert() {
    set(inverted(m_selectable ? m_selectable() : QStringList()));
}

QStringList ItemSelection::inverted(const QStringList& selectable) const {
    QStringList result;
    for (const QString& id : selectable) {
        if (!m_set.contains(id))
            result.append(id);
    }
    return result;
}

} // namespace lw
