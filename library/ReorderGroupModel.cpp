// SPDX-License-Identifier: MIT
#include "library/ReorderGroupModel.h"

#include <QVariantMap>

namespace lw {

using namespace Qt::Literals::StringLiterals;

namespace {

// Group rows and cards have keys of their own, so a card moved within its group moves
// as a row instead of changing the rows around it.
QString rowKey(const ReorderListRow& row) {
    // The prefixes keep the two kinds of row apart even when a category and a prompt share an id:
    // "7" gives "p:7" for the card and "c:7" for the group row.
    return row.card ? u"p:"_s + row.card->entry.id : u"c:"_s + row.category.category.id;
}

QVariantMap cardValues(const PromptCardRow& card) {
    // Built on the first call and shared by later ones, since data() comes here for each card it
    // is asked about.
    static const QHash<int, QByteArray> roles = promptCardRoleNames();
    QVariantMap map;
    for (auto it = roles.cbegin(); it != roles.cend(); ++it)
        map.insert(QString::fromLatin1(it.value()), promptCardValue(card, it.key()));
    return map;
}

} // namespace

QVariant ReorderGroupModel::data(const QModelIndex& index, int role) const {
    // QList's operator[] doesn't report a bad index at run time in release builds, so a stale or
    // foreign index has to be turned away here.
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const ReorderListRow& row = m_rows[index.row()];
    switch (role) {
    case CategoryIdRole:
        // Card rows hold their group's category too, so the category roles answer on them just as
        // on the group row.
        return categoryRowValue(row.category, CategoryListModel::CategoryIdRole);
    case NameRole:
        // Shown in the group's row only: cut like the categories tab's names.
        return categoryRowValue(row.category, CategoryListModel::DisplayNameRole);
    case ColorRole:
        return categoryRowValue(row.category, CategoryListModel::ColorRole);
    case GlyphRole:
        return categoryRowValue(row.category, CategoryListModel::GlyphRole);
    case PromptCountRole:
        return row.groupSize;
    case ExpandedRole:
        return row.expanded;
    case IsGroupRole:
        return !row.card.has_value();
    case GroupIndexRole:
        return row.groupIndex;
    case IndexInGroupRole:
        return row.indexInGroup;
    case LastInGroupRole:
        // In a group of 3 the card at index 2 is the last. The test for a card matters for an
        // empty group: its group row has index -1 and size 0, so the comparison alone would hold.
        return row.card && row.indexInGroup == row.groupSize - 1;
    case CardRole:
        return row.card ? QVariant(cardValues(*row.card)) : QVariant();
    default:
        return {};
    }
}

QHash<int, QByteArray> ReorderGroupModel::roleNames() const {
    return {
        {CategoryIdRole, "categoryId"},
        {NameRole, "name"},
        {ColorRole, "categoryColor"},
        {GlyphRole, "glyph"},
        {PromptCountRole, "promptCount"},
        {ExpandedRole, "expanded"},
        {IsGroupRole, "isGroup"},
        {GroupIndexRole, "groupIndex"},
        {IndexInGroupRole, "indexInGroup"},
        {LastInGroupRole, "lastInGroup"},
        {CardRole, "card"},
    };
}

// Flattens the groups and hands the result to applyById, which brings m_rows to it by row key. An
// expanded group of 2 prompts followed by a collapsed one of 3 gives 1 + 2 + 1 = 4 rows.
void ReorderGroupModel::apply(const QList<ReorderGroupRow>& groups) {
    QList<ReorderListRow> rows;
    for (int g = 0; g < groups.size(); ++g) {
        const ReorderGroupRow& group = groups[g];
        const qint64 size = group.prompts.size();
        // The size is that of the whole group even when its cards are left out, so a collapsed
        // group still tells its prompt count.
        rows.append(ReorderListRow{group.category, std::nullopt, g, -1, size, group.expanded});
        if (!group.expanded)
            continue;
        for (int i = 0; i < group.prompts.size(); ++i)
            rows.append(ReorderListRow{group.category, group.prompts[i], g, i, size, true});
    }
    applyById(m_rows, rows, [](const ReorderListRow& r) { return rowKey(r); });
}

} // namespace lw
