// SPDX-License-Identifier: MIT
#pragma once

#include "library/CategoryListModel.h"
#include "library/KeyedListModel.h"
#include "library/PromptListModel.h"

#include <optional>

namespace lw {

// One group of reorder mode: a category row with its prompt cards.
struct ReorderGroupRow {
    CategoryRow category;
    QList<PromptCardRow> prompts;
    bool expanded = true;

    friend bool operator==(const ReorderGroupRow&, const ReorderGroupRow&) = default;
};

// One row of the reorder list: a group's category row, or one card of an expanded group.
struct ReorderListRow {
    CategoryRow category;
    std::optional<PromptCardRow> card;
    int groupIndex = 0;
    // The card's place in its group; the group row's -1.
    int indexInGroup = -1;
    qint64 groupSize = 0;
    bool expanded = true;

    friend bool operator==(const ReorderListRow&, const ReorderListRow&) = default;
};

// The rows of reorder mode, flat: each group's category row, followed by its cards while
// the group is expanded. One list, so the view makes only the rows in sight, as the
// prompts tab does; a group of thousands of prompts costs no more than a short one.
class ReorderGroupModel : public KeyedListModel {
    Q_OBJECT

  public:
    enum Role {
        CategoryIdRole = Qt::UserRole + 1,
        NameRole,
        ColorRole,
        GlyphRole,
        PromptCountRole,
        ExpandedRole,
        IsGroupRole,
        GroupIndexRole,
        IndexInGroupRole,
        LastInGroupRole,
        // A card's values by the prompts tab's role names (the card's `row`); none for a
        // group row.
        CardRole,
    };

    using KeyedListModel::KeyedListModel;

    [[nodiscard]] int count() const override { return int(m_rows.size()); }
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    void apply(const QList<ReorderGroupRow>& groups);

  private:
    QList<ReorderListRow> m_rows;
};

} // namespace lw
