// SPDX-License-Identifier: MIT
#include "library/HomeQuery.h"

#include "i18n/catalogue/AppTranslations.h"
#include "i18n/sections/HomeTexts.h"
#include "library/rules/CardText.h"
#include "library/rules/PreparedPrompts.h"
#include "library/rules/TextHighlight.h"

namespace lw {

using namespace Qt::Literals::StringLiterals;

namespace {

// Keeps the filtered and searched prompt list and derives from it the texts and flags the page
// binds to. refilter() sets the list that search() narrows, and update() reads the outcome, so it
// has to run after them. Values are stored before their signal, and only when they differ, so
// bindings are not woken for nothing.
template <typename T, typename Signal> void assign(HomeQuery* query, T& field, T value, Signal changed) {
    if (field == value)
        return;
    field = std::move(value);
    Q_EMIT(query->*changed)();
}

} // namespace

// The library is held by reference and must outlive this object.
HomeQuery::HomeQuery(const PreparedPrompts& library, QObject* parent)
    : QObject(parent), m_library(library), m_query(library) {
    connect(&m_query, &PromptQuery::visibleChanged, this, &HomeQuery::visibleChanged);
}

void HomeQuery::refilter(const PromptFilter& filter, const QSet<QString>& collapsedIds) {
    m_query.refilter(filter);
    // Fewer collapsed ids than prompts cannot cover the list, so 3 against 5 skips the loop. An
    // empty list counts as all collapsed.
    bool all = collapsedIds.size() >= m_query.beforeSearch().size();
    for (qsizetype i = 0; all && i < m_query.beforeSearch().size(); ++i)
        all = collapsedIds.contains(m_library.entry(m_query.beforeSearch()[i]).id);
    assign(this, m_allCollapsed, all, &HomeQuery::allCollapsedChanged);
}

void HomeQuery::update(const Context& context, const AppTranslations& texts) {
    const QList<PromptCategory>& live = m_library.liveCategories();
    const int position = lw::filterPosition(live, context.filter);
    // Positions start at 1 for categories, so position 2 reads live[1]; 0 and -1 name no category.
    const bool inCategory = position >= 1 && position <= live.size();
    QString emptyKey;
    // Stays empty until the prompts have loaded, so loading is not presented as an empty list. The
    // trash comes first, whether or not a search is open.
    if (m_query.visible().isEmpty() && context.promptsLoaded) {
        if (context.filter.trashView)
            emptyKey = u"libraryNoItems"_s;
        else if (context.searchOpen && position >= 1)
            emptyKey = u"libraryNoMatchingItemsIn"_s;
        else if (context.searchOpen)
            emptyKey = u"libraryNoMatchingItems"_s;
        else
            emptyKey = u"libraryEmptyPrompts"_s;
    }
    assign(this, m_filterPosition, position, &HomeQuery::filterPositionChanged);
    assign(this, m_filterCategoryName,
           inCategory ? cutForCard(live[position - 1].name, kNameInSentenceLimit) : QString(),
           &HomeQuery::filterCategoryNameChanged);
    assign(this, m_hint,
           inCategory ? texts.home().searchInCategory(live[position - 1].name)
                      : texts.text(u"librarySearch"_s),
           &HomeQuery::hintChanged);
    assign(this, m_emptyTextKey, emptyKey, &HomeQuery::emptyTextKeyChanged);
    assign(this, m_beforeSearchEmpty, m_query.beforeSearch().isEmpty(), &HomeQuery::beforeSearchEmptyChanged);
    // While a worker still searches, visible() belongs to the previous text, so its marks stay
    // until an update() after the result.
    if (!m_query.pending())
        assign(this, m_markText, context.searchText, &HomeQuery::markTextChanged);
}

QString HomeQuery::linkText(const QString& text, const QString& linkCss) {
    return linkRichText(text, linkCss);
}

bool HomeQuery::hasLink(const QString& text) {
    return hasLinkPart(text);
}

} // namespace lw
