// SPDX-License-Identifier: MIT
#include "library/CategoryListModel.h"

#include "library/CategoryAppearance.h"
#include "library/rules/CardText.h"

namespace lw {

// Turns category rows into the values that QML delegates read by role name, and replaces the rows
// when a new list arrives. apply() hands old and new rows to applyById(), keyed by category id;
// data() checks the index and leaves the value to categoryRowValue(), which needs a row but no
// model. Colour, glyph, sample flag and shortened name are derived from the row at each read, not
// stored.
QVariant categoryRowValue(const CategoryRow& row, int role) {
    switch (role) {
    case CategoryListModel::CategoryIdRole:
        return row.category.id;
    case CategoryListModel::NameRole:
        return row.category.name;
    case CategoryListModel::ColorRole:
        return colorFromRgb(row.category.color);
    case CategoryListModel::GlyphRole:
        return categoryIconGlyph(row.category.icon);
    case CategoryListModel::IconRole:
        return row.category.icon;
    case CategoryListModel::LivePromptCountRole:
        return row.livePromptCount;
    case CategoryListModel::TrashedPromptCountRole:
        return row.trashedPromptCount;
    case CategoryListModel::SelectedRole:
        return row.selected;
    case CategoryListModel::SampleRole:
        return row.category.originId.startsWith(QStringLiteral("sample:"));
    case CategoryListModel::DisplayNameRole:
        return cutForCard(row.category.name, kCategoryNameLimit);
    default:
        return {};
    }
}

QVariant CategoryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    return categoryRowValue(m_rows[index.row()], role);
}

QHash<int, QByteArray> CategoryListModel::roleNames() const {
    // Delegates bind to these names as text, so a renamed one breaks them without a compile error.
    return {
        {CategoryIdRole, "categoryId"},
        {NameRole, "name"},
        {ColorRole, "categoryColor"},
        {GlyphRole, "glyph"},
        {IconRole, "icon"},
        {LivePromptCountRole, "livePromptCount"},
        {TrashedPromptCountRole, "trashedPromptCount"},
        {SelectedRole, "selected"},
        {SampleRole, "sample"},
        {DisplayNameRole, "displayName"},
    };
}

void CategoryListModel::apply(QList<CategoryRow> rows) {
    // The explicit reference return type keeps the lambda from copying an id for each row it is
    // asked about.
    applyById(m_rows, rows, [](const CategoryRow& r) -> const QString& { return r.category.id; });
}

int CategoryListModel::indexOfCategory(const QString& id) const {
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].category.id == id)
            return int(i);
    }
    // An unknown id gives -1, which callers must test before using the result as a row.
    return -1;
}

} // namespace lw
