// SPDX-License-Identifier: MIT
#pragma once

#include "library/CategoryListModel.h"
#include "library/KeyedListModel.h"
#include "library/PromptListModel.h"

namespace lw {

// One group of reorder mode: a category row with its prompt cards.
struct ReorderGroupRow {
    CategoryRow category;
    QList<PromptCardRow> prompts;
    bool expanded = true;

    friend bool operator==(const ReorderGroupRow&, const ReorderGroupRow&) = default;
};

// The groups of reorder mode, keyed by category id. A group's cards are handed to the
// view as a list of maps (groups hold few cards; they are rebuilt when the group moves
// a card).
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
        PromptsRole,
    };

    using KeyedListModel::KeyedListModel;

    [[nodiscard]] int count() const override { return int(m_rows.size()); }
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    void apply(QList<ReorderGroupRow> rows);

private:
    QList<ReorderGroupRow> m_rows;
};

} // namespace lw
