// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/PromptCategory.h"
#include "data/state/PromptEntry.h"
#include "engine/time/DateTime.h"
#include "library/KeyedListModel.h"
#include "library/rules/HomeModes.h"

#include <QSet>

#include <functional>
#include <optional>

namespace lw {

class PreparedPrompts;

// What decides a card's look besides its prompt: the page's list mode and selection, the
// stored collapsed cards and the category filter.
struct PromptCardMode {
    HomeTabMode mode = HomeTabMode::View;
    bool reorderCompact = false;
    QSet<QString> selected;
    QSet<QString> collapsed;
    std::optional<QString> filterCategoryId;

    // Every card collapsed whatever is stored: in select mode, and in reorder mode once
    // the cards are compact.
    [[nodiscard]] bool collapsesAll() const {
        return mode == HomeTabMode::Select || (isReorderMode(mode) && reorderCompact);
    }
    [[nodiscard]] bool isSelected(const QString& id) const {
        return mode == HomeTabMode::Select && selected.contains(id);
    }
};

// What one card shows besides its prompt.
struct PromptCardLook {
    QString categoryName;
    // -1: no category has the prompt's category id; the view draws the placeholder in
    // the theme's primary colour.
    qint64 categoryColor = -1;
    qint64 categoryIcon = 0;
    bool collapsed = false;
    bool selected = false;
    bool categoryIsFilter = false;
    qint64 daysLeft = 0;

    friend bool operator==(const PromptCardLook&, const PromptCardLook&) = default;
};

[[nodiscard]] PromptCardLook promptCardLook(const PromptEntry& entry, const PromptCategory* category,
                                            const PromptCardMode& mode, const DateTime& now);

// One card with everything it shows, for the reorder groups' cards.
struct PromptCardRow {
    PromptEntry entry;
    PromptCardLook look;

    friend bool operator==(const PromptCardRow&, const PromptCardRow&) = default;
};

// The cards of the prompts tab. Its rows are the keys of the page's prepared prompts; a
// row's values are read from the prepared prompt and the card mode when the view asks.
// A new list of keys is applied as a keyed diff; a change of mode, selection, collapsed
// cards, filter or categories is reported through dataChanged on the rows involved (all
// rows for a change of mode), so no row is ever rebuilt for it.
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
        // Shared-element tags of the title and the text ("" when the element has none).
        TitleTagRole,
        ContentTagRole,
        // What the card draws of the display title and of the text: cut to what it can
        // show (see CardText.h).
        CardTitleRole,
        CardTextRole,
    };

    PromptListModel(const PreparedPrompts& prompts, std::function<DateTime()> now, QObject* parent = nullptr);

    [[nodiscard]] int count() const override { return int(m_keys.size()); }
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // The rows to show; `changedKeys` are prompts whose record changed since the last call.
    void apply(const QList<int>& keys, const QList<int>& changedKeys = {});
    void setMode(PromptCardMode mode);
    // Names, colours or icons of the categories changed.
    void categoriesChanged();

    [[nodiscard]] const QList<int>& keys() const { return m_keys; }
    [[nodiscard]] int indexOfPrompt(const QString& id) const;

  private:
    void emitRows(const QSet<QString>& ids, const QList<int>& roles);

    const PreparedPrompts& m_prompts;
    std::function<DateTime()> m_now;
    QList<int> m_keys;
    PromptCardMode m_mode;
};

// A role's value for a card, shared with the reorder groups' cards.
[[nodiscard]] QVariant promptCardValue(const PromptEntry& entry, const PromptCardLook& look, int role);
[[nodiscard]] inline QVariant promptCardValue(const PromptCardRow& row, int role) {
    return promptCardValue(row.entry, row.look, role);
}
[[nodiscard]] QHash<int, QByteArray> promptCardRoleNames();

} // namespace lw
