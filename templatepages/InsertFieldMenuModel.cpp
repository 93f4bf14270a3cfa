// SPDX-License-Identifier: MIT
#include "templatepages/InsertFieldMenuModel.h"

#include "i18n/Translations.h"
#include "templatepages/InsertFieldTexts.h"

#include <array>

namespace lw {

namespace {

// The icon fonts Debian ships predate most of the menu's code points, so each row draws
// the Material Icons glyph of the same meaning, in menu order.
constexpr std::array<char32_t, 17> kShippedGlyphs = {
    0xE261, // short_text: Text
    0xE26C, // notes: Textarea
    0xE5C6, // arrow_drop_down_circle: Dropdown
    0xE837, // radio_button_checked: Radio
    0xE241, // format_list_bulleted: Select
    0xE6B1, // checklist: Multiselect
    0xE028, // loop: Cycler
    0xE834, // check_box: Checkbox
    0xE9F6, // toggle_on: Switch
    0xE9F5, // toggle_off: Toggle
    0xF045, // pin: Number
    0xE3CD, // exposure_plus_1: Stepper
    0xE260, // linear_scale: Slider
    0xE40A, // palette: Color
    0xE935, // calendar_today: Date
    0xE8B5, // schedule: Time
    0xE878, // event: Datetime
};

} // namespace

InsertFieldMenuModel::InsertFieldMenuModel(QObject* parent)
    : InsertFieldMenuModel(insertFieldTexts(*TranslationSettings::instance().currentTranslations()), parent) {
}

InsertFieldMenuModel::InsertFieldMenuModel(const InsertFieldEntry::Texts& texts, QObject* parent)
    : QAbstractListModel(parent), m_entries(InsertFieldEntry::entries(texts)) {}

int InsertFieldMenuModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant InsertFieldMenuModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const InsertFieldEntry& entry = m_entries.at(index.row());
    switch (role) {
    case TitleRole:
        return entry.title;
    case SnippetRole:
        return entry.snippet;
    case IconRole:
        return static_cast<int>(index.row() < int(kShippedGlyphs.size()) ? kShippedGlyphs[index.row()]
                                                                         : entry.icon);
    case PlaceholderRole:
        return entry.placeholder;
    default:
        return {};
    }
}

QHash<int, QByteArray> InsertFieldMenuModel::roleNames() const {
    return {{TitleRole, "title"},
            {SnippetRole, "snippet"},
            {IconRole, "glyph"},
            {PlaceholderRole, "placeholder"}};
}

} // namespace lw
