// SPDX-License-Identifier: MIT
#include "library/PromptListModel.h"

#include "library/CategoryAppearance.h"
#include "library/PromptListRules.h"

namespace lw {

QVariant promptCardValue(const PromptCardRow& row, int role) {
    const PromptEntry& e = row.entry;
    switch (role) {
    case PromptListModel::PromptIdRole:
        return e.id;
    case PromptListModel::TitleRole:
        return e.title;
    case PromptListModel::DisplayTitleRole:
        return promptDisplayTitle(e);
    case PromptListModel::HasTitleRole:
        return !e.title.trimmed().isEmpty();
    case PromptListModel::PromptTextRole:
        return e.prompt;
    case PromptListModel::CategoryIdRole:
        return e.categoryId;
    case PromptListModel::CategoryNameRole:
        return row.categoryName;
    case PromptListModel::CategoryColorRole:
        // A missing category has no colour of its own; the view draws it in the
        // theme's primary colour.
        return row.categoryColor < 0 ? QVariant() : QVariant(colorFromRgb(row.categoryColor));
    case PromptListModel::CategoryGlyphRole:
        return categoryIconGlyph(row.categoryIcon);
    case PromptListModel::CollapsedRole:
        return row.collapsed;
    case PromptListModel::SelectedRole:
        return row.selected;
    case PromptListModel::TrashedRole:
        return e.whenDeleted.has_value();
    case PromptListModel::DaysLeftRole:
        return row.daysLeft;
    case PromptListModel::CharacterCountRole:
        // UTF-16 code units.
        return qint64(e.prompt.size());
    case PromptListModel::SampleRole:
        return e.originId.startsWith(QStringLiteral("sample:"));
    case PromptListModel::CategoryIsFilterRole:
        return row.categoryIsFilter;
    default:
        return {};
    }
}

QVariant PromptListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    return promptCardValue(m_rows[index.row()], role);
}

QHash<int, QByteArray> PromptListModel::roleNames() const {
    return {
        {PromptIdRole, "promptId"},
        {TitleRole, "title"},
        {DisplayTitleRole, "displayTitle"},
        {HasTitleRole, "hasTitle"},
        {PromptTextRole, "promptText"},
        {CategoryIdRole, "categoryId"},
        {CategoryNameRole, "categoryName"},
        {CategoryColorRole, "categoryColor"},
        {CategoryGlyphRole, "categoryGlyph"},
        {CollapsedRole, "collapsed"},
        {SelectedRole, "selected"},
        {TrashedRole, "trashed"},
        {DaysLeftRole, "daysLeft"},
        {CharacterCountRole, "characterCount"},
        {SampleRole, "sample"},
        {CategoryIsFilterRole, "categoryIsFilter"},
    };
}

void PromptListModel::apply(QList<PromptCardRow> rows) {
    applyKeyed(m_rows, std::move(rows), [](const PromptCardRow& r) -> const QString& { return r.entry.id; });
}

int PromptListModel::indexOfPrompt(const QString& id) const {
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].entry.id == id)
            return int(i);
    }
    return -1;
}

} // namespace lw
