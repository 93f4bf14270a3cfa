// SPDX-License-Identifier: MIT
// The main page's derived lists and values: what the view shows of the holders and the page's state.
#include "library/HomeController.h"

#include "data/state/CategoriesProvider.h"
#include "data/state/PromptsProvider.h"
#include "i18n/catalogue/AppTranslations.h"
#include "i18n/sections/HomeTexts.h"
#include "library/CardText.h"
#include "library/CategoryAppearance.h"
#include "library/LibraryContext.h"
#include "library/ListKeyNavigation.h"
#include "library/TextHighlight.h"
#include "library/TrashRules.h"

namespace lw {

using namespace Qt::Literals::StringLiterals;

// ---------------------------------------------------------------- derived values

void HomeController::rebuild(Rebuild inputs) {
    bool libraryMoved = false;
    if (inputs == Rebuild::Categories || inputs == Rebuild::Prompts) {
        const PreparedPrompts::Update update = m_library.update(m_categories.categories, m_prompts.prompts);
        m_changedKeys.append(update.changedKeys);
        m_categoriesChanged = m_categoriesChanged || update.categoriesChanged;
        libraryMoved = update.categoriesChanged || update.promptsChanged;
        if (libraryMoved)
            m_filterEntries = buildFilterEntries();
    }
    if (inputs != Rebuild::State) {
        m_query.refilter(m_nav.filter());
        m_allCollapsed = computeAllCollapsed();
    }
    m_query.search(m_nav.searchText);
    if (!m_context.environment.hideBottomBarOnScroll())
        m_bars.showBottom();
    checkVanishedFilter();
    applyModels();
    logTransitions();
    if (libraryMoved)
        Q_EMIT libraryChanged();
    publish();
}

bool HomeController::computeAllCollapsed() const {
    const QSet<QString>& collapsed = m_prompts.collapsedIds;
    if (collapsed.size() < m_query.beforeSearch().size())
        return false;
    for (const int key : m_query.beforeSearch()) {
        if (!collapsed.contains(m_library.entry(key).id))
            return false;
    }
    return true;
}

QVariantList HomeController::buildFilterEntries() const {
    QVariantList entries;
    entries.append(QVariantMap{{u"value"_s, 0}, {u"kind"_s, u"all"_s}, {u"count"_s, m_library.liveCount()}});
    const QList<PromptCategory>& live = m_library.liveCategories();
    for (qsizetype i = 0; i < live.size(); ++i) {
        const PromptCategory& c = live[i];
        entries.append(QVariantMap{{u"value"_s, int(i) + 1},
                                   {u"kind"_s, u"category"_s},
                                   {u"label"_s, cutForCard(c.name, kCategoryNameLimit)},
                                   {u"color"_s, colorFromRgb(c.color)},
                                   {u"glyph"_s, categoryIconGlyph(c.icon)},
                                   {u"count"_s, m_library.liveCount(c.id)}});
    }
    entries.append(
        QVariantMap{{u"value"_s, -1}, {u"kind"_s, u"trash"_s}, {u"count"_s, m_library.trashCount()}});
    return entries;
}

void HomeController::logTransitions() {
    if (m_nav.tab != m_loggedTab)
        m_log.fine(u"Tab: "_s + homeTabName(m_nav.tab));
    if (m_nav.mode != m_loggedMode)
        m_log.fine(u"List mode: "_s + homeTabModeName(m_nav.mode));
    if (m_nav.searchOpen != m_loggedSearch)
        m_log.fine(m_nav.searchOpen ? u"Search opened"_s : u"Search closed"_s);
    if (m_query.visible().size() != m_loggedListed)
        m_log.fine(u"Listed prompts: "_s + QString::number(m_query.visible().size()));
    m_loggedTab = m_nav.tab;
    m_loggedMode = m_nav.mode;
    m_loggedSearch = m_nav.searchOpen;
    m_loggedListed = m_query.visible().size();
}

PromptCardMode HomeController::cardMode() const {
    return PromptCardMode{m_nav.mode, m_reorder.compact(), m_selection.idSet(), m_prompts.collapsedIds,
                          m_nav.categoryFilterId};
}

PromptCardRow HomeController::cardRow(const PromptEntry& prompt, const PromptCardMode& mode) const {
    return PromptCardRow{
        prompt, promptCardLook(prompt, m_library.category(prompt.categoryId), mode, m_context.now())};
}

void HomeController::applyModels() {
    // The cards: a keyed diff of the visible keys (nothing to do when they are the
    // same), then the look of the rows the mode, selection or filter changed.
    m_promptModel.apply(m_query.visible(), std::exchange(m_changedKeys, {}));
    const PromptCardMode mode = cardMode();
    m_promptModel.setMode(mode);
    if (std::exchange(m_categoriesChanged, false))
        m_promptModel.categoriesChanged();

    const bool selectingCategories = m_nav.mode == HomeTabMode::Select && m_nav.tab == HomeTab::Categories;
    QList<CategoryRow> rows;
    rows.reserve(m_library.liveCategories().size());
    for (const PromptCategory& c : m_library.liveCategories()) {
        rows.append(CategoryRow{c, m_library.liveCount(c.id), m_library.trashedCount(c.id),
                                selectingCategories && m_selection.contains(c.id)});
    }
    m_categoryModel.apply(std::move(rows));

    QList<ReorderGroupRow> groups;
    if (const auto& pending = m_reorder.groups()) {
        for (const ReorderGroup& g : *pending) {
            ReorderGroupRow row;
            row.category = CategoryRow{g.category, qint64(g.prompts.size()), 0, false};
            for (const PromptEntry& p : g.prompts)
                row.prompts.append(cardRow(p, mode));
            row.expanded = !m_reorder.collapsedIds().contains(g.category.id);
            groups.append(std::move(row));
        }
    }
    m_reorderModel.apply(std::move(groups));
}

void HomeController::checkVanishedFilter() {
    if (m_nav.trashView || !m_nav.categoryFilterId || m_filterResetScheduled)
        return;
    for (const PromptCategory& c : std::as_const(m_library.liveCategories())) {
        if (c.id == *m_nav.categoryFilterId)
            return;
    }
    m_filterResetScheduled = true;
    afterFrame([this] {
        m_filterResetScheduled = false;
        m_nav.categoryFilterId.reset();
        rebuild(Rebuild::Filter);
    });
}

void HomeController::notify() {
    rebuild(Rebuild::State);
}

void HomeController::publish() {
    Q_EMIT changed();
    if (m_nav.mode != m_publishedMode) {
        m_publishedMode = m_nav.mode;
        Q_EMIT listModeChanged();
    }
    if (m_nav.trashView != m_publishedTrashView) {
        m_publishedTrashView = m_nav.trashView;
        Q_EMIT trashViewChanged();
    }
    // The cards mark the text of the list they show: a search still on its worker shows
    // the last list, marked as it was.
    if (m_nav.searchText != m_publishedSearchText && !m_query.pending()) {
        m_publishedSearchText = m_nav.searchText;
        Q_EMIT searchTextChanged();
    }
}

void HomeController::afterFrame(std::function<void()> step) {
    QTimer::singleShot(0, this, std::move(step));
}

void HomeController::scrollListToTopAfterFrame() {
    afterFrame([this] {
        Q_EMIT jumpToTopRequested();
        showBottomBar();
    });
}

void HomeController::animateListToTop() {
    Q_EMIT animateToTopRequested();
}

void HomeController::start(QCoro::Task<> task, std::function<void()> restore) {
    runUiTask(QPointer<QObject>(this), m_log, m_context.messages, std::move(task), std::move(restore));
}

bool HomeController::promptsLoaded() const {
    return m_prompts.loaded;
}
bool HomeController::categoriesLoaded() const {
    return m_categories.loaded;
}

QString HomeController::loadError() const {
    return !m_prompts.error.isEmpty() ? m_prompts.error : m_categories.error;
}

int HomeController::filterPositionValue() const {
    return filterPosition(m_library.liveCategories(), m_nav.filter());
}

QString HomeController::filterCategoryName() const {
    const int position = filterPositionValue();
    return position >= 1 ? cutForCard(m_library.liveCategories()[position - 1].name, kNameInSentenceLimit)
                         : QString();
}

bool HomeController::browsing() const {
    return m_nav.plainList() && !m_dropHover && m_prompts.loaded && m_categories.loaded;
}

bool HomeController::bottomBarVisible() const {
    return browsing() && (!m_context.environment.hideBottomBarOnScroll() || m_bars.bottomShown());
}

bool HomeController::stripVisible() const {
    return browsing() && m_context.environment.hideBottomBarOnScroll() && !m_bars.bottomShown();
}

bool HomeController::floatingTopBar() const {
    return m_context.environment.hideTopBarOnScroll() && !m_nav.searchOpen;
}

bool HomeController::closeMode() const {
    return m_nav.closeMode();
}

bool HomeController::pullToSyncEnabled() const {
    return m_nav.plainList() && !m_dropHover;
}
bool HomeController::keepOnTop() const {
    return m_context.environment.keepOnTop();
}
bool HomeController::signedIn() const {
    return m_context.environment.signedIn();
}
bool HomeController::desktop() const {
    return m_context.environment.isDesktop();
}

QString HomeController::emptyTextKey() const {
    if (!m_query.visible().isEmpty() || !m_prompts.loaded)
        return {};
    if (m_nav.trashView)
        return u"libraryNoItems"_s;
    if (m_nav.searchOpen && filterPositionValue() >= 1)
        return u"libraryNoMatchingItemsIn"_s;
    if (m_nav.searchOpen)
        return u"libraryNoMatchingItems"_s;
    return u"libraryEmptyPrompts"_s;
}

QString HomeController::searchHint() const {
    const int position = filterPositionValue();
    const AppTranslations& texts = m_context.texts();
    if (position >= 1 && position <= m_library.liveCategories().size())
        return texts.home().searchInCategory(m_library.liveCategories()[position - 1].name);
    return texts.text(u"librarySearch"_s);
}

QStringList HomeController::selectableItemIds() const {
    QStringList ids;
    if (m_nav.tab == HomeTab::Categories) {
        for (const PromptCategory& c : std::as_const(m_library.liveCategories()))
            ids.append(c.id);
    } else {
        ids = m_library.ids(m_query.visible());
    }
    return ids;
}

const PromptEntry* HomeController::promptById(const QString& id) const {
    return m_library.find(id);
}

const PromptCategory* HomeController::categoryById(const QString& id) const {
    return m_library.category(id);
}

std::optional<PromptEntry> HomeController::findLivePrompt(const QString& id) const {
    const PromptEntry* p = promptById(id);
    if (p && isLive(*p))
        return *p;
    return std::nullopt;
}

QString HomeController::linkText(const QString& text, const QString& linkCss) {
    return linkRichText(text, linkCss);
}
bool HomeController::hasLink(const QString& text) {
    return hasLinkPart(text);
}
int HomeController::listKeyTarget(int key, int modifiers, int current, int count, int firstInView,
                                  int lastInView) {
    return lw::listKeyTarget(key, modifiers, current, count, firstInView, lastInView);
}

} // namespace lw
