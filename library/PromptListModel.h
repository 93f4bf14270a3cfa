// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/PromptEntry.h"
#include "library/KeyedListModel.h"

#include <QColor>

namespace lw {

// One card of the prompt list as the view shows it.
struct PromptCardRow {
    PromptEntry entry;
    QString categoryName;
    qint64 categoryColor = 0;
    qint64 categoryIcon = 0;
    // As shown: always in select mode, in reorder mode once the cards are compact.
    bool collapsed = false;
    bool selected = false;
    bool categoryIsFilter = false;
    qint64 daysLeft = 0;

    friend bool operator==(const PromptCardRow&, const PromptCardRow&) = default;
};

// The cards of the prompts tab, keyed by prompt id.
class PromptListModel : public KeyedListModel {
    Q_OBJECT

public:
    enum Role {
        PromptIdRole = Qt::UserRole + 1,
        TitleRole,
        DisplayTitleRole,
        HasTitleRole,
        PromptTextRole,
        CategoryIdRole,
        CategoryNameRole,
        CategoryColorRole,
        CategoryGlyphRole,
        CollapsedRole,
        SelectedRole,
        TrashedRole,
        DaysLeftRole,
        CharacterCountRole,
        SampleRole,
        CategoryIsFilterRole,
    };

    using KeyedListModel::KeyedListModel;

    [[nodiscard]] int count() const override { return int(m_rows.size()); }
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    void apply(QList<PromptCardRow> rows);
    [[nodiscard]] const QList<PromptCardRow>& rows() const { return m_rows; }
    [[nodiscard]] int indexOfPrompt(const QString& id) const;

private:
    QList<PromptCardRow> m_rows;
};

// Row values shared with the reorder groups' cards.
[[nodiscard]] QVariant promptCardValue(const PromptCardRow& row, int role);

} // namespace lw
