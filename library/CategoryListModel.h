// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/PromptCategory.h"
#include "library/KeyedListModel.h"

namespace lw {

// One row of the categories tab.
struct CategoryRow {
    PromptCategory category;
    qint64 livePromptCount = 0;
    qint64 trashedPromptCount = 0;
    bool selected = false;

    friend bool operator==(const CategoryRow&, const CategoryRow&) = default;
};

// The live categories, keyed by category id.
class CategoryListModel : public KeyedListModel {
    Q_OBJECT

  public:
    enum Role {
        CategoryIdRole = Qt::UserRole + 1,
        NameRole,
        ColorRole,
        GlyphRole,
        IconRole,
        LivePromptCountRole,
        TrashedPromptCountRole,
        SelectedRole,
        SampleRole,
        // The name cut to what a row can show (see CardText.h).
        DisplayNameRole,
    };

    using KeyedListModel::KeyedListModel;

    [[nodiscard]] int count() const override { return int(m_rows.size()); }
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    void apply(QList<CategoryRow> rows);
    [[nodiscard]] const QList<CategoryRow>& rows() const { return m_rows; }
    [[nodiscard]] int indexOfCategory(const QString& id) const;

  private:
    QList<CategoryRow> m_rows;
};

[[nodiscard]] QVariant categoryRowValue(const CategoryRow& row, int role);

} // namespace lw
