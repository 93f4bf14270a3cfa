// SPDX-License-Identifier: MIT
#include "library/ReorderGroupModel.h"

#include <QVariantMap>

namespace lw {

QVariant ReorderGroupModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const ReorderGroupRow& row = m_rows[index.row()];
    switch (role) {
    case CategoryIdRole:
        return categoryRowValue(row.category, CategoryListModel::CategoryIdRole);
    case NameRole:
        // Shown in the group's row only: cut like the categories tab's names.
        return categoryRowValue(row.category, CategoryListModel::DisplayNameRole);
    case ColorRole:
        return categoryRowValue(row.category, CategoryListModel::ColorRole);
    case GlyphRole:
        return categoryRowValue(row.category, CategoryListModel::GlyphRole);
    case PromptCountRole:
        return qint64(row.prompts.size());
    case ExpandedRole:
        return row.expanded;
    case PromptsRole: {
        static const QHash<int, QByteArray> roles = promptCardRoleNames();
        QVariantList cards;
        for (const PromptCardRow& card : row.prompts) {
            QVariantMap map;
            for (auto it = roles.cbegin(); it != roles.cend(); ++it)
                map.insert(QString::fromLatin1(it.value()), promptCardValue(card, it.key()));
            cards.append(map);
        }
        return cards;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> ReorderGroupModel::roleNames() const {
    return {
        {CategoryIdRole, "categoryId"}, {NameRole, "name"},         {ColorRole, "categoryColor"}, {GlyphRole, "glyph"},
        {PromptCountRole, "promptCount"}, {ExpandedRole, "expanded"}, {PromptsRole, "prompts"},
    };
}

void ReorderGroupModel::apply(QList<ReorderGroupRow> rows) {
    applyById(m_rows, rows, [](const ReorderGroupRow& r) -> const QString& { return r.category.category.id; });
}

} // namespace lw
