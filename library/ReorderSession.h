// SPDX-License-Identifier: MIT
#pragma once

#include "library/ReorderGroups.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace lw {

// A reorder of the main page under way: the groups (a category with its prompts) in
// the order the user has dragged them to, which groups are collapsed, and whether the
// cards have shrunk to their compact form. Nothing is written until the orders are taken
// at the end; a generation tells a step scheduled for one session from the next.
class ReorderSession {
  public:
    // Starts over with `groups`, each collapsed when `collapseAll`; yields the generation.
    int begin(QList<ReorderGroup> groups, bool collapseAll);
    void end();
    [[nodiscard]] bool active() const { return m_groups.has_value(); }

    // The cards shrink once the first frame of the session has shown; false when
    // `generation` has ended meanwhile.
    bool compactAfterFrame(int generation);

    // False when nothing moved (no session, the same place, or outside the list).
    bool moveGroup(int from, int to);
    bool movePrompt(const QString& categoryId, int from, int to);
    void toggleGroup(const QString& categoryId);
    // The prompt leaves its group (it went to the trash meanwhile); false when it was in none.
    bool removePrompt(const QString& promptId);

    // The order to write for all prompts, and for the categories of the groups.
    [[nodiscard]] QStringList promptOrder(const QList<PromptEntry>& allPrompts) const;
    [[nodiscard]] QStringList categoryOrder() const;

    [[nodiscard]] const std::optional<QList<ReorderGroup>>& groups() const { return m_groups; }
    [[nodiscard]] const QSet<QString>& collapsedIds() const { return m_collapsedIds; }
    [[nodiscard]] bool compact() const { return m_compact; }
    [[nodiscard]] int generation() const { return m_generation; }

  private:
    std::optional<QList<ReorderGroup>> m_groups;
    QSet<QString> m_collapsedIds;
    bool m_compact = false;
    int m_generation = 0;
};

} // namespace lw
