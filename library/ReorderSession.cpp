// SPDX-License-Identifier: MIT
#include "library/ReorderSession.h"

namespace lw {

// Holds the working order of groups and prompts while the user drags them; a session is active
// exactly while m_groups has a value. The moves and removals edit that list in place and emit
// groupsChanged. The orders to write are read from the same list, so they must be taken before
// end() resets it. Both begin() and end() raise m_generation, which lets compactAfterFrame() turn
// away a call left over from an earlier session.
ReorderSession::ReorderSession(QObject* parent) : QObject(parent) {}

void ReorderSession::setCompact(bool compact) {
    if (compact == m_compact)
        return;
    m_compact = compact;
    Q_EMIT compactChanged();
}

// Only a start needs an active session. A stop must pass without one, because end() resets the
// groups before it calls this.
void ReorderSession::setDragging(bool dragging) {
    // A drag belongs to a session: one that ends takes its drag with it.
    if (dragging == m_dragging || (dragging && !active()))
        return;
    m_dragging = dragging;
    Q_EMIT draggingChanged();
}

int ReorderSession::begin(QList<ReorderGroup> groups, bool collapseAll) {
    m_collapsedIds.clear();
    if (collapseAll) {
        for (const ReorderGroup& g : std::as_const(groups))
            m_collapsedIds.insert(g.category.id);
    }
    // Read before the groups are replaced: a begin() during a running session swaps them without
    // activeChanged, as the value stays true.
    const bool wasActive = active();
    m_groups = std::move(groups);
    setCompact(false);
    ++m_generation;
    if (!wasActive)
        Q_EMIT activeChanged();
    Q_EMIT groupsChanged();
    return m_generation;
}

void ReorderSession::end() {
    const bool wasActive = active();
    m_groups.reset();
    m_collapsedIds.clear();
    setCompact(false);
    setDragging(false);
    ++m_generation;
    if (wasActive) {
        Q_EMIT activeChanged();
        Q_EMIT groupsChanged();
    }
}

bool ReorderSession::compactAfterFrame(int generation) {
    // If begin() returned 3 and end() has since raised the generation to 4, a late call with 3
    // changes nothing.
    if (!m_groups || generation != m_generation)
        return false;
    setCompact(true);
    return true;
}

bool ReorderSession::moveGroup(int from, int to) {
    if (!m_groups || from == to || from < 0 || to < 0 || from >= m_groups->size() || to >= m_groups->size())
        return false;
    // The target is the place after the move: from 0 to 2 turns A, B, C into B, C, A. QList needs
    // both places in range, hence the check above.
    m_groups->move(from, to);
    Q_EMIT groupsChanged();
    return true;
}

bool ReorderSession::movePrompt(const QString& categoryId, int from, int to) {
    if (!m_groups || from == to)
        return false;
    for (ReorderGroup& g : *m_groups) {
        if (g.category.id != categoryId)
            continue;
        // Both places count within this group, so a prompt can't leave its category here.
        if (from < 0 || to < 0 || from >= g.prompts.size() || to >= g.prompts.size())
            return false;
        g.prompts.move(from, to);
        Q_EMIT groupsChanged();
        return true;
    }
    return false;
}

void ReorderSession::toggleGroup(const QString& categoryId) {
    if (m_collapsedIds.contains(categoryId))
        m_collapsedIds.remove(categoryId);
    else
        m_collapsedIds.insert(categoryId);
    Q_EMIT groupsChanged();
}

bool ReorderSession::removePrompt(const QString& promptId) {
    if (!m_groups)
        return false;
    bool removed = false;
    for (ReorderGroup& g : *m_groups) {
        // Runs backwards so that a removal doesn't shift the places still to be visited.
        for (qsizetype i = g.prompts.size() - 1; i >= 0; --i) {
            if (g.prompts[i].id == promptId) {
                g.prompts.removeAt(i);
                removed = true;
            }
        }
    }
    if (removed)
        Q_EMIT groupsChanged();
    return removed;
}

QStringList ReorderSession::promptOrder(const QList<PromptEntry>& allPrompts) const {
    return m_groups ? mergedPromptOrder(allPrompts, *m_groups) : QStringList();
}

QStringList ReorderSession::categoryOrder() const {
    return m_groups ? groupCategoryOrder(*m_groups) : QStringList();
}

} // namespace lw
