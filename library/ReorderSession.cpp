// SPDX-License-Identifier: MIT
#include "library/ReorderSession.h"

namespace lw {

int ReorderSession::begin(QList<ReorderGroup> groups, bool collapseAll) {
    m_collapsedIds.clear();
    if (collapseAll) {
        for (const ReorderGroup& g : std::as_const(groups))
            m_collapsedIds.insert(g.category.id);
    }
    m_groups = std::move(groups);
    m_compact = false;
    return ++m_generation;
}

void ReorderSession::end() {
    m_groups.reset();
    m_collapsedIds.clear();
    m_compact = false;
    ++m_generation;
}

bool ReorderSession::compactAfterFrame(int generation) {
    if (!m_groups || generation != m_generation)
        return false;
    m_compact = true;
    return true;
}

bool ReorderSession::moveGroup(int from, int to) {
    if (!m_groups || from == to || from < 0 || to < 0 || from >= m_groups->size() || to >= m_groups->size())
        return false;
    m_groups->move(from, to);
    return true;
}

bool ReorderSession::movePrompt(const QString& categoryId, int from, int to) {
    if (!m_groups || from == to)
        return false;
    for (ReorderGroup& g : *m_groups) {
        if (g.category.id != categoryId)
            continue;
        if (from < 0 || to < 0 || from >= g.prompts.size() || to >= g.prompts.size())
            return false;
        g.prompts.move(from, to);
        return true;
    }
    return false;
}

void ReorderSession::toggleGroup(const QString& categoryId) {
    if (m_collapsedIds.contains(categoryId))
        m_collapsedIds.remove(categoryId);
    else
        m_collapsedIds.insert(categoryId);
}

bool ReorderSession::removePrompt(const QString& promptId) {
    if (!m_groups)
        return false;
    bool removed = false;
    for (ReorderGroup& g : *m_groups) {
        for (qsizetype i = g.prompts.size() - 1; i >= 0; --i) {
            if (g.prompts[i].id == promptId) {
                g.prompts.removeAt(i);
                removed = true;
            }
        }
    }
    return removed;
}

QStringList ReorderSession::promptOrder(const QList<PromptEntry>& allPrompts) const {
    return m_groups ? mergedPromptOrder(allPrompts, *m_groups) : QStringList();
}

QStringList ReorderSession::categoryOrder() const {
    return m_groups ? groupCategoryOrder(*m_groups) : QStringList();
}

} // namespace lw
