// SPDX-License-Identifier: MIT
#include "library/SampleLibraryController.h"

#include "data/state/CategoriesProvider.h"
#include "data/state/PromptsProvider.h"
#include "engine/ServiceRegistry.h"
#include "i18n/catalogue/AppTranslations.h"
#include "i18n/sections/SampleLibraryTexts.h"
#include "i18n/sections/ToastTexts.h"
#include "library/CategoryAppearance.h"
#include "library/HomeServices.h"
#include "library/LibraryContext.h"
#include "library/SampleCatalogue.h"
#include "library/SampleLibraryWrites.h"
#include "library/UiTask.h"

#include <QQmlEngine>
#include <QVariantMap>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Material Design Icons: all, none and some selected.
constexpr int kAllSelectedIcon = 0xF05E0;
constexpr int kNoneSelectedIcon = 0xF0766;
constexpr int kSomeSelectedIcon = 0xF05E1;
// How many categories attach() selects, counted from the start of the catalogue.
constexpr int kInitiallySelected = 6;

} // namespace

SampleLibraryController::SampleLibraryController(QObject* parent) : QObject(parent) {}

SampleLibraryController::SampleLibraryController(LibraryContext& context, QObject* parent)
    : SampleLibraryController(parent) {
    attach(context);
}

// QML calls this before it sets the object's properties, so the catalogue and the first selection
// are there when bindings read them.
void SampleLibraryController::classBegin() {
    if (LibraryContext* context = ServiceRegistry::findFor<LibraryContext>(
            qmlEngine(this), u"The sample library"_s, u"the library's context"_s))
        attach(*context);
}

// Keeps only a pointer to the context, which must outlive the controller. The ids are appended
// without clearing the selection first, so this is to run once for a controller.
void SampleLibraryController::attach(LibraryContext& context) {
    m_context = &context;
    m_catalogue = buildSampleCatalogue(context.texts());
    for (qsizetype i = 0; i < m_catalogue.size() && i < kInitiallySelected; ++i)
        m_selected.append(m_catalogue[i].id);
    m_log.info(u"Sample library opened"_s);
}

SampleLibraryController::~SampleLibraryController() = default;

void SampleLibraryController::setNavigatorObject(QObject* navigator) {
    if (navigator == m_navigatorObject)
        return;
    m_navigatorObject = navigator;
    // Gives null for an object that isn't a HomeNavigator; an add that has to ask about
    // overwriting then throws.
    m_navigator = dynamic_cast<HomeNavigator*>(navigator);
    Q_EMIT navigatorChanged();
}

QVariantList SampleLibraryController::categories() const {
    QVariantList list;
    for (const SampleCategory& c : m_catalogue) {
        QStringList titles;
        for (const SamplePrompt& p : c.prompts)
            titles.append(p.title);
        list.append(QVariantMap{{u"id"_s, c.id},
                                {u"name"_s, c.name},
                                {u"icon"_s, c.icon},
                                {u"glyph"_s, categoryIconGlyph(c.icon)},
                                {u"color"_s, colorFromRgb(c.color)},
                                {u"promptCount"_s, c.prompts.size()},
                                {u"titles"_s, titles.join(u" • "_s)},
                                {u"selected"_s, m_selected.contains(c.id)}});
    }
    return list;
}

// Counts the prompts of the selected categories only: 6 categories of 6 prompts give 36.
int SampleLibraryController::promptCount() const {
    int count = 0;
    for (const SampleCategory& c : m_catalogue) {
        if (m_selected.contains(c.id))
            count += int(c.prompts.size());
    }
    return count;
}

int SampleLibraryController::selectionIcon() const {
    // Tested first, so an empty catalogue shows the "all" icon: 0 selected equals a total of 0.
    if (allSelected())
        return kAllSelectedIcon;
    return m_selected.isEmpty() ? kNoneSelectedIcon : kSomeSelectedIcon;
}

QString SampleLibraryController::toggleTooltip() const {
    if (!m_context)
        return {};
    // The tooltip names what a click will do, not the present state.
    return m_context->texts().text(allSelected() ? u"libraryDeselectAll"_s : u"librarySelectAll"_s);
}

QString SampleLibraryController::categoriesNoun() const {
    if (!m_context)
        return {};
    return m_context->texts().sampleLibrary().categoriesLabel(selectedCount());
}

QString SampleLibraryController::promptsNoun() const {
    if (!m_context)
        return {};
    return m_context->texts().sampleLibrary().promptsLabel(promptCount());
}

void SampleLibraryController::firstFrameShown() {
    if (!m_context || !samplesAlreadyInLibrary(m_catalogue, m_context->categories.state().categories,
                                               m_context->prompts.state().prompts))
        return;
    for (const SampleCategory& c : m_catalogue) {
        // allSelected() compares only counts, so an id must not be in the selection twice.
        if (!m_selected.contains(c.id))
            m_selected.append(c.id);
    }
    Q_EMIT changed();
}

void SampleLibraryController::toggleCategory(const QString& id) {
    if (m_busy)
        return;
    // removeOne() tells whether the id was selected; if it wasn't, it is added. The id isn't
    // looked up in the catalogue, so callers must pass one from there, or the counts no longer
    // match the categories.
    if (!m_selected.removeOne(id))
        m_selected.append(id);
    m_log.fine(u"Selected samples: "_s + m_selected.join(u' '));
    Q_EMIT changed();
}

void SampleLibraryController::toggleAll() {
    if (m_busy)
        return;
    // A partial selection is filled up first: from 6 of 12 one call selects all 12, and the next
    // clears them.
    if (allSelected()) {
        m_selected.clear();
    } else {
        for (const SampleCategory& c : m_catalogue) {
            if (!m_selected.contains(c.id))
                m_selected.append(c.id);
        }
    }
    Q_EMIT changed();
}

// Walks the catalogue rather than the selection, so the result is in catalogue order whatever
// order the user clicked in.
QList<SampleCategory> SampleLibraryController::chosenCategories() const {
    QList<SampleCategory> chosen;
    for (const SampleCategory& c : m_catalogue) {
        if (m_selected.contains(c.id))
            chosen.append(c);
    }
    return chosen;
}

void SampleLibraryController::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT changed();
}

void SampleLibraryController::addSelected() {
    // addSelectedSamples() uses the context without a check of its own, so this one has to come
    // first.
    if (!m_context)
        return;
    runUiTask(QPointer<QObject>(this), m_log, m_context->messages, addSelectedSamples());
}

// Rebuilds the catalogue, asks about overwriting if a chosen sample is already in the library,
// writes, shows a toast and asks the page to close. The steps that wait are the question and the
// write.
QCoro::Task<> SampleLibraryController::addSelectedSamples() {
    if (m_busy || m_selected.isEmpty())
        co_return;
    // The page can be destroyed while the task waits. This pointer then turns null, and it is
    // tested after each wait before a member is touched.
    QPointer<SampleLibraryController> self(this);
    // Set before the first wait, so a second add returns at once and the toggles leave the
    // selection alone until this one ends.
    setBusy(true);
    try {
        // The catalogue in the language of the moment of the add.
        m_catalogue = buildSampleCatalogue(m_context->texts());
        QList<SampleCategory> chosen = chosenCategories();
        bool overwrite = false;
        // Looks at the chosen categories only, unlike firstFrameShown(), which looks at the whole
        // catalogue. When none of their samples is there, no question is asked and overwrite stays
        // false.
        if (samplesAlreadyInLibrary(chosen, m_context->categories.state().categories,
                                    m_context->prompts.state().prompts)) {
            // Thrown inside the try block, so the handler below clears busy before the error goes
            // on to the caller.
            if (!m_navigator)
                throw std::logic_error("SampleLibraryPage navigator not initialized");
            const SampleLibraryTexts& texts = m_context->texts().sampleLibrary();
            QString title = texts.overwriteTitle();
            QString message = texts.overwriteMessage();
            overwrite = co_await m_navigator->confirm(std::move(title), std::move(message));
        }
        if (!self)
            co_return;
        // Declining the question doesn't cancel the add: it goes on with overwrite false, and the
        // plan decides what is still to be written.
        const SampleWriteCounts written =
            co_await addSamplesToLibrary(*m_context, std::move(chosen), overwrite);
        if (!self)
            co_return;
        m_log.info(
            u"Samples added: %1 categories and %2 prompts written, overwrite %3"_s.arg(written.categories)
                .arg(written.prompts)
                .arg(overwrite));
        // The message tells what was written: nothing, when every chosen item was already
        // there and the overwrite was declined.
        if (!written.nothing()) {
            const ToastTexts& toast = m_context->texts().toast();
            m_context->messages.showToast(toast.addedCounts(toast.promptCount(written.prompts),
                                                            toast.categoryCount(written.categories)));
        }
        // Sent even when nothing was written. A handler may destroy this object, hence the test of
        // self before busy is cleared.
        Q_EMIT closeRequested(true);
    } catch (...) {
        // The error may arrive after the page has gone; it is passed on either way, but busy is
        // cleared only on a living object.
        if (self)
            setBusy(false);
        throw;
    }
    if (self)
        setBusy(false);
}

} // namespace lw
