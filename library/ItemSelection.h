// SPDX-License-Identifier: MIT
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace lw {

// The items chosen in select mode (prompt or category ids), in the order they were
// chosen (the order in which shared prompts are joined), with a set for the look-ups.
class ItemSelection {
  public:
    void set(QStringList ids);
    void clear();
    // False when the item was chosen already.
    bool add(const QString& id);
    void remove(const QString& id);
    // Of `selectable`, in its order, the items not chosen.
    [[nodiscard]] QStringList inverted(const QStringList& selectable) const;

    [[nodiscard]] bool contains(const QString& id) const { return m_set.contains(id); }
    [[nodiscard]] const QStringList& ids() const { return m_ids; }
    [[nodiscard]] const QSet<QString>& idSet() const { return m_set; }
    [[nodiscard]] qsizetype size() const { return m_ids.size(); }
    [[nodiscard]] bool isEmpty() const { return m_ids.isEmpty(); }

  private:
    QStringList m_ids;
    QSet<QString> m_set;
};

} // namespace lw
