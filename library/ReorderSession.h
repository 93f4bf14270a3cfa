// SPDX-License-Identifier: MIT
#pragma once

#include "library/ReorderGroupModel.h"
#include "library/rules/ReorderGroups.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace lw {

// A reorder of the main page under way: the groups (a category with its prompts) in
// the order the user has dragged them to, which groups are collapsed, and whether the
// cards have shrunk to their compact form. Nothing is written until the orders are taken
// at the end; a generation tells a step scheduled for one session from the next. The
// reorder list shows its groups (the page fills them in with the cards' looks).
class ReorderSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The main page's controller makes its reorder session.")
    Q_PROPERTY(QObject* groups READ model CONSTANT)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    Q_PROPERTY(bool compact READ compact NOTIFY compactChanged)
    // A card or group is being dragged.
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)

  public:
    explicit ReorderSession(QObject* parent = nullptr);

    // Starts over with `groups`, each collapsed when `collapseAll`; yields the generation.
    int begin(QList<ReorderGroup> groups, bool collapseAll);
    void end();
    [[nodiscard]] bool active() const { return m_groups.has_value(); }

    // The cards shrink once the first frame of the session has shown; false when
    // `generation` has ended meanwhile.
    bool compactAfterFrame(int generation);

    // False when nothing moved (no session, the same place, or outside the list).
    Q_INVOKABLE bool moveGroup(int from, int to);
    Q_INVOKABLE bool movePrompt(const QString& categoryId, int from, int to);
    Q_INVOKABLE void toggleGroup(const QString& categoryId);
    Q_INVOKABLE void dragStarted() { setDragging(true); }
    Q_INVOKABLE void dragEnded() { setDragging(false); }
    // The prompt leaves its group (it went to the trash meanwhile); false when it was in none.
    bool removePrompt(const QString& promptId);

    // The order to write for all prompts, and for the categories of the groups.
    [[nodiscard]] QStringList promptOrder(const QList<PromptEntry>& allPrompts) const;
    [[nodiscard]] QStringList categoryOrder() const;

    [[nodiscard]] const std::optional<QList<ReorderGroup>>& groups() const { return m_groups; }
    [[nodiscard]] const QSet<QString>& collapsedIds() const { return m_collapsedIds; }
    [[nodiscard]] bool compact() const { return m_compact; }
    [[nodiscard]] bool dragging() const { return m_dragging; }
    [[nodiscard]] int generation() const { return m_generation; }
    [[nodiscard]] ReorderGroupModel* model() { return &m_model; }

  Q_SIGNALS:
    void activeChanged();
    void compactChanged();
    void draggingChanged();
    // The groups moved, or one was collapsed or expanded.
    void groupsChanged();

  private:
    void setCompact(bool compact);
    void setDragging(bool dragging);

    ReorderGroupModel m_model;
    std::optional<QList<ReorderGroup>> m_groups;
    QSet<QString> m_collapsedIds;
    bool m_compact = false;
    bool m_dragging = false;
    int m_generation = 0;
};

} // namespace lw
