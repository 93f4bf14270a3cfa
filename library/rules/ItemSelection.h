// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace lw {

// The items chosen in select mode (prompt or category ids), in the order they were
// chosen (the order in which shared prompts are joined), with a set for the look-ups.
class ItemSelection : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList ids READ ids NOTIFY idsChanged)
    Q_PROPERTY(int count READ count NOTIFY idsChanged)

  public:
    explicit ItemSelection(QObject* parent = nullptr);

    // The items that can be chosen now, in the list's order (the page's tab decides).
    void setSelectable(std::function<QStringList()> selectable) { m_selectable = std::move(selectable); }
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void invert();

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
    [[nodiscard]] int count() const { return int(m_ids.size()); }
    [[nodiscard]] bool isEmpty() const { return m_ids.isEmpty(); }

  Q_SIGNALS:
    void idsChanged();

  private:
    std::function<QStringList()> m_selectable;
    QStringList m_ids;
    QSet<QString> m_set;
};

} // namespace lw
