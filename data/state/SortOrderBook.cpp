// SPDX-License-Identifier: MIT
#include "data/state/SortOrderBook.h"

#include "data/state/SortOrderRules.h"

namespace lw {

// Holds the sort orders of the last row list and, apart from them, the places given to unfinished
// writes, which win in look-ups. A new list arrives whole, as changes, or as a reader run on first
// need. Whatever uses m_stored's contents calls readStored() first, which takes the reader out of
// m_read so that it runs once.
void SortOrderBook::readStored() const {
    if (m_read)
        m_stored = std::exchange(m_read, {})();
}

double SortOrderBook::next(bool newOnTop) const {
    readStored();
    // With a at 0 and b at 1 stored and c pending at 2, the next place is 3, or -1 on top.
    return sortorder::next(m_stored, m_pending, newOnTop);
}

std::optional<double> SortOrderBook::known(const QString& id) const {
    readStored();
    if (const auto it = m_pending.constFind(id); it != m_pending.cend())
        return *it;
    if (const auto it = m_stored.constFind(id); it != m_stored.cend())
        return *it;
    return std::nullopt;
}

bool SortOrderBook::hasKnown(const QString& id) const {
    readStored();
    return m_pending.contains(id) || m_stored.contains(id);
}

std::optional<double> SortOrderBook::pendingOf(const QString& id) const {
    return m_pending.contains(id) ? std::optional<double>(m_pending.value(id)) : std::nullopt;
}

void SortOrderBook::setPending(const QString& id, double sortOrder) {
    m_pending.insert(id, sortOrder);
}

void SortOrderBook::restorePending(const QString& id, const std::optional<double>& previous) {
    if (previous)
        m_pending.insert(id, *previous);
    else
        m_pending.remove(id);
}

void SortOrderBook::replaceStored(QHash<QString, double> stored) {
    // A reader left here would later overwrite this newer list with an older one.
    m_read = {};
    m_stored = std::move(stored);
    m_entered.clear();
    dropArrivedPending();
}

void SortOrderBook::replaceStoredLater(std::function<QHash<QString, double>()> read) {
    m_stored.clear();
    m_entered.clear();
    m_read = std::move(read);
    // A pending value is done once its row is in the list: that needs the list's ids now.
    if (!m_pending.isEmpty()) {
        readStored();
        dropArrivedPending();
    }
}

void SortOrderBook::updateStored(const QList<std::pair<QString, double>>& changed, const QStringList& gone) {
    // The changes build on the deferred list, so it must be read before they are applied.
    readStored();
    for (const QString& id : gone)
        m_stored.remove(id);
    // What stays in `entered` after the loop had no row in `changed`: with a and b entered and
    // only a delivered, a takes the delivered value and b is removed.
    QSet<QString> entered = std::exchange(m_entered, {});
    for (const auto& [id, sortOrder] : changed) {
        m_stored.insert(id, sortOrder);
        entered.remove(id);
    }
    // Entered for rows that are not in the list.
    for (const QString& id : std::as_const(entered))
        m_stored.remove(id);
    dropArrivedPending();
}

void SortOrderBook::dropArrivedPending() {
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (m_stored.contains(it.key()))
            it = m_pending.erase(it);
        else
            ++it;
    }
}

std::optional<SortOrderChanges> SortOrderBook::enterReorder(const QStringList& current,
                                                            const QStringList& ids) {
    readStored();
    std::optional<SortOrderChanges> changes = sortorder::reorderChanges(current, ids, m_stored);
    // The list can be empty although the order differs, when the stored values already rise in the
    // new order.
    if (!changes || changes->empty())
        return std::nullopt;
    for (const auto& [id, position] : *changes) {
        // With a, b, c at 0, 1, 2 and c moved first, only c changes, to -1; a new item on top then
        // gets -2.
        m_stored.insert(id, position);
        m_entered.insert(id);
    }
    return changes;
}

void SortOrderBook::clear() {
    // Drops the reader too, or the next look-up would bring the forgotten list back.
    m_read = {};
    m_stored.clear();
    m_entered.clear();
    m_pending.clear();
}

} // namespace lw
