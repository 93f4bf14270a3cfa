// SPDX-License-Identifier: MIT
#include "library/PromptListModel.h"

#include "library/CategoryAppearance.h"
#include "library/rules/CardText.h"
#include "library/rules/PreparedPrompts.h"
#include "library/rules/PromptListRules.h"
#include "library/rules/TrashRules.h"

#include "i18n/Translations.h"

namespace lw {

// Turns prompts and their categories into the values a list of prompt cards shows, and tells views
// which rows to read again. Rows are integer keys into the prepared prompts. A request for a role
// tries the prompt's own values first and only then builds a look from the category, the card mode
// and the current time, so no look is stored per row. The apply method replaces the keys by a diff
// or a reset, while setMode and categoriesChanged leave the rows alone and name only the affected
// roles.
PromptCardLook promptCardLook(const PromptEntry& entry, const PromptCategory* category,
                              const PromptCardMode& mode, const DateTime& now) {
    PromptCardLook look;
    if (category) {
        look.categoryName = category->name;
        look.categoryColor = category->color;
        look.categoryIcon = category->icon;
    } else {
        // A prompt whose category is gone (an import, another device) stays listed and
        // editable; its badge still needs a name.
        look.categoryName = TranslationSettings::instance().currentTranslations()->text(
            QStringLiteral("libraryUncategorized"));
        // The colour keeps its default of -1 here, which lookValue turns into an empty value.
        look.categoryIcon = kPlaceholderCategoryIcon;
    }
    // The stored collapsed set is only read here, never altered, so cards return to their own
    // state once the mode stops collapsing all of them.
    look.collapsed = mode.collapsesAll() || mode.collapsed.contains(entry.id);
    look.selected = mode.isSelected(entry.id);
    look.categoryIsFilter = mode.filterCategoryId && entry.categoryId == *mode.filterCategoryId;
    look.daysLeft = entry.whenDeleted ? daysLeftInTrash(entry, now) : 0;
    return look;
}

namespace {

// A title of nothing but whitespace counts as none, so "  " gives false.
bool hasTitle(const PromptEntry& e) {
    return !e.title.trimmed().isEmpty();
}

// Values that come from the prompt alone; none for the other roles.
std::optional<QVariant> entryValue(const PromptEntry& e, int role) {
    switch (role) {
    case PromptListModel::PromptIdRole:
        return e.id;
    case PromptListModel::TitleRole:
        return e.title;
    case PromptListModel::DisplayTitleRole:
        return promptDisplayTitle(e);
    case PromptListModel::HasTitleRole:
        return hasTitle(e);
    case PromptListModel::PromptTextRole:
        return e.prompt;
    case PromptListModel::CategoryIdRole:
        return e.categoryId;
    case PromptListModel::TrashedRole:
        return e.whenDeleted.has_value();
    case PromptListModel::CharacterCountRole:
        // UTF-16 code units.
        return qint64(e.prompt.size());
    case PromptListModel::SampleRole:
        return e.originId.startsWith(QStringLiteral("sample:"));
    case PromptListModel::ContentTagRole:
        return QString(QStringLiteral("content_") + e.id);
    case PromptListModel::CardTitleRole:
        return cutForCard(promptDisplayTitle(e), kCardTitleLimit);
    case PromptListModel::CardTextRole:
        return cutForCard(e.prompt, kCardBodyLimit);
    default:
        // An empty optional means "not a prompt role" and sends the caller on to lookValue; an
        // empty QVariant here would instead be taken as the answer.
        return std::nullopt;
    }
}

QVariant lookValue(const PromptEntry& e, const PromptCardLook& look, int role) {
    switch (role) {
    case PromptListModel::CategoryNameRole:
        return look.categoryName;
    case PromptListModel::CategoryColorRole:
        return look.categoryColor < 0 ? QVariant() : QVariant(colorFromRgb(look.categoryColor));
    case PromptListModel::CategoryGlyphRole:
        return categoryIconGlyph(look.categoryIcon);
    case PromptListModel::CollapsedRole:
        return look.collapsed;
    case PromptListModel::SelectedRole:
        return look.selected;
    case PromptListModel::DaysLeftRole:
        return look.daysLeft;
    case PromptListModel::CategoryIsFilterRole:
        return look.categoryIsFilter;
    case PromptListModel::TitleTagRole:
        // The title flies to the send page; a blank title shows the text, which is the
        // text's element while the card hides its body.
        if (hasTitle(e))
            return QString(QStringLiteral("title_") + e.id);
        return look.collapsed ? QString(QStringLiteral("content_") + e.id) : QString();
    default:
        return {};
    }
}

} // namespace

// Same order as in PromptListModel::data(), but with a look the caller has already made.
QVariant promptCardValue(const PromptEntry& entry, const PromptCardLook& look, int role) {
    if (std::optional<QVariant> value = entryValue(entry, role))
        return *value;
    return lookValue(entry, look, role);
}

QHash<int, QByteArray> promptCardRoleNames() {
    return {
        {PromptListModel::PromptIdRole, "promptId"},
        {PromptListModel::TitleRole, "title"},
        {PromptListModel::DisplayTitleRole, "displayTitle"},
        {PromptListModel::HasTitleRole, "hasTitle"},
        {PromptListModel::PromptTextRole, "promptText"},
        {PromptListModel::CategoryIdRole, "categoryId"},
        {PromptListModel::CategoryNameRole, "categoryName"},
        {PromptListModel::CategoryColorRole, "categoryColor"},
        {PromptListModel::CategoryGlyphRole, "categoryGlyph"},
        {PromptListModel::CollapsedRole, "collapsed"},
        {PromptListModel::SelectedRole, "selected"},
        {PromptListModel::TrashedRole, "trashed"},
        {PromptListModel::DaysLeftRole, "daysLeft"},
        {PromptListModel::CharacterCountRole, "characterCount"},
        {PromptListModel::SampleRole, "sample"},
        {PromptListModel::CategoryIsFilterRole, "categoryIsFilter"},
        {PromptListModel::TitleTagRole, "titleTag"},
        {PromptListModel::ContentTagRole, "contentTag"},
        {PromptListModel::CardTitleRole, "cardTitle"},
        {PromptListModel::CardTextRole, "cardText"},
    };
}

// The prepared prompts are held by reference and must outlive the model.
PromptListModel::PromptListModel(const PreparedPrompts& prompts, std::function<DateTime()> now,
                                 QObject* parent)
    : KeyedListModel(parent), m_prompts(prompts), m_now(std::move(now)) {}

QVariant PromptListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_keys.size())
        return {};
    const int key = m_keys[index.row()];
    const PromptEntry& e = m_prompts.entry(key);
    if (std::optional<QVariant> value = entryValue(e, role))
        return *value;
    // The look is made anew for each such request, so a changed mode, category or day shows as
    // soon as a view asks again.
    return lookValue(e, promptCardLook(e, m_prompts.categoryOf(key), m_mode, m_now()), role);
}

QHash<int, QByteArray> PromptListModel::roleNames() const {
    return promptCardRoleNames();
}

namespace {

// Runs of rows that a keyed diff from `rows` to `next` would remove and insert, counted up
// to `limit`.
qsizetype changedRuns(const QList<int>& rows, const QList<int>& next, int keyLimit, qsizetype limit) {
    // One byte per key: bit 1 means the key is in the next list, bit 2 that it is in the current
    // rows. Keys index this array directly, so each must lie from 0 to below keyLimit.
    std::vector<unsigned char> marks(size_t(keyLimit), 0);
    for (const int key : next)
        marks[size_t(key)] |= 1;
    for (const int key : rows)
        marks[size_t(key)] |= 2;
    qsizetype runs = 0;
    // Counts stretches of neighbouring keys that lack the other list's bit. For rows 1 2 3 4 and
    // next 1 4 5, keys 2 and 3 form one removed run and 5 one inserted run, giving 2. A key in
    // both lists counts as unchanged even if its position differs.
    const auto count = [&](const QList<int>& list, unsigned char other) {
        bool inRun = false;
        for (const int key : list) {
            const bool changed = !(marks[size_t(key)] & other);
            runs += changed && !inRun ? 1 : 0;
            inRun = changed;
            if (runs >= limit)
                return;
        }
    };
    count(rows, 1);
    count(next, 2);
    return runs;
}

} // namespace

void PromptListModel::apply(const QList<int>& keys, const QList<int>& changedKeys) {
    const auto identity = [](int key) { return key; };
    // A search over a large list can turn it into another one in thousands of scattered
    // runs: the views would take each run on its own (hundreds of ms for a keystroke) and
    // could not animate that many anyway. Such a change is shown as a new list.
    constexpr qsizetype kManyRuns = 1000;
    // The cheap tests come first: a shared list cannot differ, and since a run holds at least one
    // row, short lists cannot reach the limit and need no marks array.
    if (!keys.isSharedWith(m_keys) && m_keys.size() + keys.size() > kManyRuns &&
        changedRuns(m_keys, keys, m_prompts.keyLimit(), kManyRuns) >= kManyRuns) {
        const qsizetype before = m_keys.size();
        beginResetModel();
        m_keys = keys;
        endResetModel();
        // Sent after the reset has ended, so listeners already read the new count.
        if (m_keys.size() != before)
            Q_EMIT countChanged();
        return;
    }
    if (changedKeys.isEmpty()) {
        // With no changed records, equal lists need no work at all. In the other branch the diff
        // runs even for equal lists, because a kept row may still have to be reported as changed.
        if (keys != m_keys)
            applyKeyed(m_keys, keys, m_prompts.keyLimit(), identity, [](int&, int) { return false; });
    } else {
        const QSet<int> changed(changedKeys.begin(), changedKeys.end());
        applyKeyed(m_keys, keys, m_prompts.keyLimit(), identity,
                   [&changed](int& key, int) { return changed.contains(key); });
    }
    // Equal now: share the caller's list rather than keep a copy.
    m_keys = keys;
}

void PromptListModel::setMode(PromptCardMode mode) {
    // The new mode is in place before any signal goes out, since a view may call data() from
    // within dataChanged.
    const PromptCardMode old = std::exchange(m_mode, std::move(mode));
    if (m_keys.isEmpty())
        return;
    const PromptCardMode& now = m_mode;
    // The second test is needed because going from select mode to compact reordering keeps every
    // card collapsed, yet clears the selected state.
    if (old.collapsesAll() != now.collapsesAll() ||
        (old.mode == HomeTabMode::Select) != (now.mode == HomeTabMode::Select)) {
        // One signal for every card; the view updates only the cards it has built.
        Q_EMIT dataChanged(index(0), index(count() - 1), {CollapsedRole, SelectedRole, TitleTagRole});
    } else {
        // Outside select mode isSelected() is false for every card, so a different selection
        // alters nothing visible.
        if (now.mode == HomeTabMode::Select && old.selected != now.selected) {
            QSet<QString> changed = old.selected;
            changed.unite(now.selected);
            // Leaves the ids in exactly one set: old {a, b} and new {b, c} unite to {a, b, c}, and
            // taking away the common b leaves {a, c}. The copy is needed because intersect()
            // changes its own set.
            changed.subtract(QSet<QString>(old.selected).intersect(now.selected));
            emitRows(changed, {SelectedRole});
        }
        // While all cards are collapsed the stored set has no effect; leaving that state signals
        // every row above. The title tag goes along because for a blank title it depends on the
        // collapsed state.
        if (!now.collapsesAll() && old.collapsed != now.collapsed) {
            QSet<QString> changed = old.collapsed;
            changed.unite(now.collapsed);
            changed.subtract(QSet<QString>(old.collapsed).intersect(now.collapsed));
            emitRows(changed, {CollapsedRole, TitleTagRole});
        }
    }
    // Checked apart from the branches above, as the filter can change together with the mode.
    if (old.filterCategoryId != now.filterCategoryId) {
        const auto inEitherFilter = [this, &old, &now](int key) {
            const QString& categoryId = m_prompts.entry(key).categoryId;
            // An unset filter equals no category id, so going from no filter to one category
            // reports only that category's rows.
            return categoryId == old.filterCategoryId || categoryId == now.filterCategoryId;
        };
        emitChangedRuns(m_keys, [](int key) { return key; }, inEitherFilter, {CategoryIsFilterRole});
    }
}

void PromptListModel::categoriesChanged() {
    // An empty list has no last row to name: count() - 1 would be -1.
    if (!m_keys.isEmpty())
        Q_EMIT dataChanged(index(0), index(count() - 1),
                           {CategoryNameRole, CategoryColorRole, CategoryGlyphRole});
}

void PromptListModel::emitRows(const QSet<QString>& ids, const QList<int>& roles) {
    if (ids.isEmpty())
        return;
    // Marking by key lets one walk over the rows find them all, without a string lookup per row.
    // Marked prompts that the list does not show are simply never met.
    std::vector<bool> marked(size_t(m_prompts.keyLimit()), false);
    for (const QString& id : ids) {
        const int key = m_prompts.keyOf(id);
        // Ids may outlive their prompts in the stored sets; those have no key and are skipped.
        if (key >= 0)
            marked[size_t(key)] = true;
    }
    emitChangedRuns(
        m_keys, [](int key) { return key; }, [&marked](int key) { return marked[size_t(key)]; }, roles);
}

int PromptListModel::indexOfPrompt(const QString& id) const {
    const int key = m_prompts.keyOf(id);
    // Also -1 when the prompt exists but the current list leaves it out.
    return key < 0 ? -1 : int(m_keys.indexOf(key));
}

} // namespace lw
