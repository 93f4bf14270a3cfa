// SPDX-License-Identifier: MIT
#include "library/HomeLibrary.h"

#include "library/CategoryAppearance.h"
#include "library/rules/CardText.h"
#include "library/rules/PromptListRules.h"

#include <QVariantMap>

namespace lw {

using namespace Qt::Literals::StringLiterals;

// Holds the page's copy of both states and derives the prepared prompts and the filter chooser's
// entries from them. set() is the way in: it stores the states, updates the derived data and only
// then signals, so slots read a consistent library.
HomeLibrary::HomeLibrary(QObject* parent) : QObject(parent) {}

PreparedPrompts::Update HomeLibrary::set(CategoriesState categories, PromptsState prompts) {
    // The old values are read before the states are overwritten, to tell whether loadChanged() is
    // due.
    const bool promptsLoadedBefore = promptsLoaded();
    const bool categoriesLoadedBefore = categoriesLoaded();
    const QString errorBefore = loadError();
    m_categories = std::move(categories);
    m_prompts = std::move(prompts);
    PreparedPrompts::Update update = m_prepared.update(m_categories.categories, m_prompts.prompts);
    const bool moved = update.categoriesChanged || update.promptsChanged;
    // Rebuilt before either signal, so a slot never reads entries of the previous library.
    if (moved)
        m_filterEntries = buildFilterEntries();
    if (promptsLoadedBefore != promptsLoaded() || categoriesLoadedBefore != categoriesLoaded() ||
        errorBefore != loadError())
        Q_EMIT loadChanged();
    if (moved)
        Q_EMIT contentChanged();
    return update;
}

QString HomeLibrary::loadError() const {
    // When both holders report an error, that of the prompts is shown.
    return !m_prompts.error.isEmpty() ? m_prompts.error : m_categories.error;
}

bool HomeLibrary::hasLivePrompt(const QString& id) const {
    // The lookup also finds trashed prompts, so being found is not enough.
    const PromptEntry* p = prompt(id);
    return p && isLive(*p);
}

bool HomeLibrary::hasLiveCategory(const QString& id) const {
    const PromptCategory* c = category(id);
    return c && isLive(*c);
}

QVariantList HomeLibrary::buildFilterEntries() const {
    QVariantList entries;
    // The values are filter positions: with two live categories the entries carry 0, 1, 2 and -1,
    // in that order.
    entries.append(QVariantMap{{u"value"_s, 0}, {u"kind"_s, u"all"_s}, {u"count"_s, m_prepared.liveCount()}});
    const QList<PromptCategory>& live = m_prepared.liveCategories();
    for (qsizetype i = 0; i < live.size(); ++i) {
        const PromptCategory& c = live[i];
        entries.append(QVariantMap{{u"value"_s, int(i) + 1},
                                   {u"kind"_s, u"category"_s},
                                   {u"label"_s, cutForCard(c.name, kCategoryNameLimit)},
                                   {u"color"_s, colorFromRgb(c.color)},
                                   {u"glyph"_s, categoryIconGlyph(c.icon)},
                                   {u"count"_s, m_prepared.liveCount(c.id)}});
    }
    entries.append(
        QVariantMap{{u"value"_s, -1}, {u"kind"_s, u"trash"_s}, {u"count"_s, m_prepared.trashCount()}});
    return entries;
}

} // namespace lw
