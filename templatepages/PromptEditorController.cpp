// SPDX-License-Identifier: MIT
#include "templatepages/PromptEditorController.h"

#include "data/NowUtc.h"
#include "data/StorageFull.h"
#include "data/state/CategoriesProvider.h"
#include "data/state/PromptsProvider.h"
#include "engine/DetachedTask.h"
#include "engine/Errors.h"
#include "engine/ServiceRegistry.h"
#include "engine/text/IdGenerator.h"
#include "engine/time/DateTime.h"
#include "i18n/Translations.h"
#include "templatepages/ClosedPageMemory.h"
#include "templatepages/InsertFieldTexts.h"
#include "templatepages/PromptEditorServices.h"
#include "templatepages/SteadyCaret.h"
#include "templates/InsertFieldEntry.h"
#include "templates/SnippetInsertion.h"

#include <QQmlEngine>
#include <QQuickTextDocument>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Holds the state of one prompt while it is edited or newly written, from the inputs the page sets
// to a save or a discarded close. componentComplete finds the stored prompt and hands it to start,
// which fills title, body and category and begins following the category list; after that the
// input setters do nothing. The body lives in m_body, which works out its text only when asked.
// save writes through a detached coroutine, while requestClose may first ask about unsaved
// changes. Both ways of leaving set allowPop before they emit closeRequested, with the prompt's id
// after a save and an empty value otherwise.
const QString kSamplePrefix = u"sample:"_s;

// Fetched at each use, so a message is in the language current at that moment. The shared pointer
// keeps those translations alive while the caller reads from them.
std::shared_ptr<const AppTranslations> editorTexts() {
    return TranslationSettings::instance().currentTranslations();
}

} // namespace

// Without services the glyph is 0, as the icon name cannot be looked up.
QVariantMap PromptEditorController::categoryItem(const PromptCategory& category) const {
    return {{u"id"_s, category.id},
            {u"name"_s, category.name},
            {u"glyph"_s, m_services ? m_services->categoryGlyph(category.icon) : 0},
            {u"color"_s, category.color}};
}

// Neither constructor delegates to the other, so both must make the two pageOpened calls that the
// destructor answers with pageClosed, and both must connect the body.
PromptEditorController::PromptEditorController(QObject* parent) : QObject(parent) {
    ClosedPageMemory::pageOpened();
    SteadyCaret::pageOpened();
    connect(&m_body, &PromptEditorBody::emptyChanged, this, &PromptEditorController::onBodyEmptyChanged);
}

// Services given here are kept: componentComplete looks them up only when there are none.
PromptEditorController::PromptEditorController(PromptEditorServices& services, QObject* parent)
    : QObject(parent), m_services(&services) {
    ClosedPageMemory::pageOpened();
    SteadyCaret::pageOpened();
    connect(&m_body, &PromptEditorBody::emptyChanged, this, &PromptEditorController::onBodyEmptyChanged);
}

PromptEditorController::~PromptEditorController() {
    // Cuts the connection to the view's document first, so changes it makes while the page is
    // taken down no longer reach the body.
    m_body.attach(nullptr);
    // A long body leaves its layout's and its drawing's memory behind in the heap.
    SteadyCaret::pageClosed();
    ClosedPageMemory::pageClosed(qmlEngine(this));
}

void PromptEditorController::setPromptId(const QString& id) {
    if (m_started || m_promptId == id)
        return;
    m_promptId = id;
    Q_EMIT inputsChanged();
}

void PromptEditorController::setInitialText(const QVariant& text) {
    if (m_started)
        return;
    // An empty string still counts as a text and opens an empty body; only a null or invalid value
    // lets start fall back to the stored prompt.
    m_initialText = text.isNull() || !text.isValid() ? std::nullopt : std::optional<QString>(text.toString());
    Q_EMIT inputsChanged();
}

void PromptEditorController::setInitialCategoryId(const QVariant& id) {
    if (m_started)
        return;
    // Unlike the initial text, an empty id means that none was given.
    m_initialCategoryId = id.isNull() || !id.isValid() || id.toString().isEmpty()
                              ? std::nullopt
                              : std::optional<QString>(id.toString());
    Q_EMIT inputsChanged();
}

void PromptEditorController::componentComplete() {
    if (!m_services)
        m_services = ServiceRegistry::findFor<PromptEditorServices>(qmlEngine(this), u"The prompt editor"_s,
                                                                    u"its prompt services"_s);
    std::optional<PromptEntry> entry;
    if (!m_promptId.isEmpty() && m_services) {
        for (const PromptEntry& prompt : m_services->prompts().state().prompts) {
            if (prompt.id == m_promptId) {
                entry = prompt;
                break;
            }
        }
        // The page then starts without an entry, as for a new prompt, and a save makes a record
        // with a fresh id.
        if (!entry)
            m_log.warning(u"Prompt to edit not found: "_s + m_promptId);
    }
    // The initial values are passed as copies, so start can assign to the members they came from.
    start(std::move(entry), m_initialText, m_initialCategoryId);
}

// Initial values win over the stored entry, while hasUnsavedChanges compares with the entry. An
// entry whose prompt is "A", opened with the initial text "B", shows "B" and counts as changed
// from the start.
void PromptEditorController::start(std::optional<PromptEntry> entry, std::optional<QString> initialText,
                                   std::optional<QString> initialCategoryId) {
    // From here on the setters of the prompt id, initial text and initial category return at once.
    m_started = true;
    m_entry = std::move(entry);
    m_initialText = std::move(initialText);
    m_initialCategoryId = std::move(initialCategoryId);
    if (m_entry)
        m_promptId = m_entry->id;
    m_title = m_entry ? m_entry->title : QString();
    {
        // One report of the emptiness, with the others below.
        const QSignalBlocker quiet(&m_body);
        m_body.setText(m_initialText ? *m_initialText : (m_entry ? m_entry->prompt : QString()));
    }
    m_selectedCategoryId = m_initialCategoryId ? m_initialCategoryId
                           : m_entry           ? std::optional<QString>(m_entry->categoryId)
                                               : std::nullopt;
    // A stored prompt may have an empty category id. It becomes no choice at all, which
    // selectFirstCategoryIfNone can then fill.
    if (m_selectedCategoryId && m_selectedCategoryId->isEmpty())
        m_selectedCategoryId.reset();
    // The signals go out only after title, body and category are all set, so a handler of one
    // never reads old values of the others.
    Q_EMIT inputsChanged();
    Q_EMIT titleChanged();
    Q_EMIT contentChanged();
    Q_EMIT contentEmptyChanged();
    Q_EMIT selectedCategoryChanged();
    Q_EMIT canSaveChanged();

    if (m_services) {
        // The signal tells only of later changes, so the present state is handed over once by the
        // direct call.
        connect(&m_services->categories(), &CategoriesProvider::stateChanged, this,
                &PromptEditorController::onCategories);
        onCategories(m_services->categories().state());
    }
    // The default category is chosen once the page is up, from the list as it is then.
    QTimer::singleShot(0, this, &PromptEditorController::selectFirstCategoryIfNone);
}

void PromptEditorController::setTitle(const QString& title) {
    if (m_title == title)
        return;
    m_title = title;
    Q_EMIT titleChanged();
}

void PromptEditorController::setContent(const QString& content) {
    if (m_body.text() == content)
        return;
    // The body takes this as unedited text, yet it can still count as an unsaved change, since
    // that is judged against the stored entry.
    m_body.setText(content);
    Q_EMIT contentChanged();
}

void PromptEditorController::setBodyDocument(QQuickTextDocument* document) {
    if (m_bodyDocument == document)
        return;
    m_bodyDocument = document;
    // A null document detaches the view; the body's text is then the one last set on it, not what
    // the document held.
    m_body.attach(document ? document->textDocument() : nullptr);
    Q_EMIT bodyDocumentChanged();
}

void PromptEditorController::onBodyEmptyChanged() {
    // Saving is allowed exactly while the body holds something and a category is chosen.
    Q_EMIT contentEmptyChanged();
    Q_EMIT canSaveChanged();
}

void PromptEditorController::setSelectedCategoryId(const QString& id) {
    const std::optional<QString> next = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    if (m_selectedCategoryId == next)
        return;
    // Compared before and after, so going from one chosen category to another sends no
    // canSaveChanged, while choosing the first or clearing the choice can.
    const bool couldSave = canSave();
    m_selectedCategoryId = next;
    Q_EMIT selectedCategoryChanged();
    if (couldSave != canSave())
        Q_EMIT canSaveChanged();
}

// The index counts live categories in the order categories() lists them. It is -1 both when
// nothing is chosen and when the chosen category is not live.
int PromptEditorController::selectedCategoryIndex() const {
    if (!m_selectedCategoryId)
        return -1;
    for (qsizetype i = 0; i < m_liveCategories.size(); ++i) {
        if (m_liveCategories.at(i).id == *m_selectedCategoryId)
            return static_cast<int>(i);
    }
    return -1;
}

QVariantMap PromptEditorController::selectedCategory() const {
    const int index = selectedCategoryIndex();
    // The two fallbacks carry only a name, without id, glyph or color. The first is for a prompt
    // whose own category is not live, the second for any other choice that cannot be shown.
    if (index < 0 && keepsMissingCategory())
        return {{u"name"_s, editorTexts()->text(u"libraryUncategorized"_s)}};
    if (index < 0)
        return {{u"name"_s, editorTexts()->text(u"libraryCategories"_s)}};
    return categoryItem(m_liveCategories.at(index));
}

QVariantList PromptEditorController::categories() const {
    QVariantList items;
    items.reserve(m_liveCategories.size());
    for (const PromptCategory& category : m_liveCategories)
        items.append(categoryItem(category));
    return items;
}

// Made from the stored title, not the edited one, so the tag stays the same while the user types.
// New prompts and those with a blank stored title have none.
QString PromptEditorController::titleTag() const {
    if (!m_entry || m_entry->title.trimmed().isEmpty())
        return {};
    return u"title_"_s + m_entry->id;
}

QString PromptEditorController::contentTag() const {
    return m_entry ? u"content_"_s + m_entry->id : QString();
}

QString PromptEditorController::insertButtonTag() const {
    return u"prompt_edit_insert_fab_"_s + (m_entry ? m_entry->id : u"new"_s);
}

// Keeps the live list current and repairs a choice that has dropped out of it. start calls it
// once, and then each change of the provider's state does.
void PromptEditorController::onCategories(const CategoriesState& state) {
    QList<PromptCategory> live;
    for (const PromptCategory& category : state.categories) {
        if (!category.whenDeleted)
            live.append(category);
    }
    // A state change that leaves the live categories as they were sends no signals.
    if (live != m_liveCategories) {
        m_liveCategories = std::move(live);
        Q_EMIT categoriesChanged();
        // The chosen id may be the same, but its name, color, icon or index can have changed with
        // the list.
        Q_EMIT selectedCategoryChanged();
    }
    // A chosen category that was deleted or trashed meanwhile (or never was live) is
    // replaced by the first live one, after the current frame. A prompt that came without
    // its category keeps that id until the user picks one: saving an edit must not move it.
    if (m_selectedCategoryId && !m_categoryFixPending && !isLive(*m_selectedCategoryId) &&
        !keepsMissingCategory()) {
        // Several state changes before the timer fires queue only one repair.
        m_categoryFixPending = true;
        QTimer::singleShot(0, this, [this] {
            m_categoryFixPending = false;
            // Checked again because the list or the choice may have changed since the timer was
            // set. With live categories a and c, a trashed b gives way to a; with none left, the
            // empty id clears the choice.
            if (m_selectedCategoryId && !isLive(*m_selectedCategoryId) && !keepsMissingCategory())
                setSelectedCategoryId(firstLiveCategoryId());
        });
    }
}

bool PromptEditorController::isLive(const QString& categoryId) const {
    return std::any_of(m_liveCategories.cbegin(), m_liveCategories.cend(),
                       [&](const PromptCategory& c) { return c.id == categoryId; });
}

// Holds only while the choice is still the prompt's own category. That includes one trashed while
// the page is open, since onCategories leaves trashed categories out of the live list.
bool PromptEditorController::keepsMissingCategory() const {
    return m_entry && m_selectedCategoryId && *m_selectedCategoryId == m_entry->categoryId &&
           !isLive(m_entry->categoryId);
}

QString PromptEditorController::firstLiveCategoryId() const {
    return m_liveCategories.isEmpty() ? QString() : m_liveCategories.first().id;
}

// Runs from the timer set in start, so a category chosen before then stays.
void PromptEditorController::selectFirstCategoryIfNone() {
    if (!m_selectedCategoryId)
        setSelectedCategoryId(firstLiveCategoryId());
}

bool PromptEditorController::hasUnsavedChanges() const {
    // For a new prompt only the body counts: a title or category alone is dropped on closing
    // without a question.
    if (!m_entry)
        return !m_body.isEmpty();
    return m_body.text() != m_entry->prompt || m_title != m_entry->title ||
           m_selectedCategoryId.value_or(QString()) != m_entry->categoryId;
}

PromptEntry PromptEditorController::recordToSave() const {
    // A title of blanks only is stored as empty, but blanks around other text stay: "  " becomes
    // "", while " a " is kept.
    const QString title = m_title.trimmed().isEmpty() ? QString() : m_title;
    const QString categoryId = m_selectedCategoryId.value_or(QString());
    const QString body = m_body.text();
    if (!m_entry) {
        // A new record carries the same fresh id in its first two fields.
        const QString id = idGenerator().v4();
        return PromptEntry{id, id, title, body, categoryId, nowUtc(), std::nullopt};
    }
    PromptEntryChanges changes;
    changes.title = title;
    changes.prompt = body;
    changes.categoryId = categoryId;
    return promptEntryCopyWith(*m_entry, changes);
}

void PromptEditorController::save() {
    if (!canSave())
        return;
    // The page may go while the save runs.
    runDetached(saveNow(), [self = QPointer<PromptEditorController>(this)] {
        if (!self)
            return;
        const QString text = currentErrorText();
        self->m_log.severe(u"Failed to save prompt"_s, text);
        // A full disk in the user's words; the database's text stays in the log.
        Q_EMIT self->saveFailed(isCurrentStorageFull() ? editorTexts()->text(u"commonDiskFull"_s) : text);
    });
}

// Runs up to the write, waits for it, then closes the page. The page may be destroyed during the
// wait, so after it no member may be touched before self is checked.
QCoro::Task<> PromptEditorController::saveNow() {
    // A second request while the first is still being written would add a second copy
    // of a new prompt.
    if (!canSave() || !m_services)
        co_return;
    // Saving an unchanged prompt writes nothing: a fresh update time would let this
    // untouched copy win over an edit made meanwhile on another device.
    if (m_entry && !hasUnsavedChanges()) {
        // Set before closeRequested, so whoever handles the request already finds allowPop true.
        setAllowPop();
        Q_EMIT closeRequested(m_entry->id);
        co_return;
    }
    // Taken before the wait, so what is typed while the write runs is not part of it.
    const PromptEntry record = recordToSave();
    // Compares the record rather than the raw fields: typing two blanks into an empty title counts
    // as an unsaved change, but the record's title is still empty, so no lost link is reported.
    const bool linkLost = m_entry && m_entry->originId.startsWith(kSamplePrefix) &&
                          (record.prompt != m_entry->prompt || record.title != m_entry->title ||
                           record.categoryId != m_entry->categoryId);
    const PromptSaveOptions options = m_services->saveOptions();
    SavePromptAction action{record, options.newOnTop, options.expandDef};
    QPointer<PromptEditorController> self(this);
    setSaving(true);
    try {
        co_await m_services->prompts().dispatch(std::move(action));
    } catch (...) {
        // Saving is allowed again after a failure; the rethrown error reaches the handler given in
        // save, which reports it.
        if (self)
            self->setSaving(false);
        throw;
    }
    if (!self)
        co_return;
    setSaving(false);
    if (linkLost)
        Q_EMIT infoMessage(editorTexts()->text(u"editorSampleUnlinked"_s));
    setAllowPop();
    // For a new prompt this is the id just made, through which the receiver learns of it.
    Q_EMIT closeRequested(record.id);
}

void PromptEditorController::setSaving(bool saving) {
    if (m_saving == saving)
        return;
    m_saving = saving;
    Q_EMIT canSaveChanged();
}

// Goes one way: once set, no method here takes it back.
void PromptEditorController::setAllowPop() {
    if (m_allowPop)
        return;
    m_allowPop = true;
    Q_EMIT allowPopChanged();
}

// With unsaved changes it only asks; the page stays until answerDiscard is called with true.
void PromptEditorController::requestClose() {
    if (!hasUnsavedChanges()) {
        closeEditorPage();
        return;
    }
    const auto t = editorTexts();
    Q_EMIT discardConfirmationRequested(t->text(u"editorDiscardTitle"_s), t->text(u"editorDiscardMessage"_s));
}

void PromptEditorController::answerDiscard(bool discard) {
    if (discard)
        closeEditorPage();
}

void PromptEditorController::closeEditorPage() {
    if (m_allowPop) {
        Q_EMIT closeRequested(QVariant());
        return;
    }
    setAllowPop();
    // The request waits for the next turn of the event loop, so whatever follows allowPopChanged
    // can settle first. The timer is tied to this object and sends nothing if the page goes before
    // it fires.
    QTimer::singleShot(0, this, [this] { Q_EMIT closeRequested(QVariant()); });
}

// Built from the same texts as the menu model, so a row number of the menu picks the same entry
// here.
QList<InsertFieldEntry> PromptEditorController::insertFieldEntries() const {
    return InsertFieldEntry::entries(insertFieldTexts(*editorTexts()));
}

// Only describes the replacement and leaves the body as it is. A row outside the entries gives an
// empty map.
QVariantMap PromptEditorController::snippetInsertion(int row, int selectionStart, int selectionEnd) const {
    const QList<InsertFieldEntry> entries = insertFieldEntries();
    if (row < 0 || row >= entries.size())
        return {};
    const InsertFieldEntry& entry = entries.at(row);
    // Selection positions come from the view, so they are applied to the shown text. In a stored
    // "a", CR LF, "b" the b is at 3, but the view has one line break and puts it at 2.
    const SnippetInsertion::Result result = SnippetInsertion::insertAtSelection(
        m_body.shownText(), selectionStart, selectionEnd, entry.snippet, entry.placeholder);
    return {{u"start"_s, result.replacedStart},
            {u"end"_s, result.replacedEnd},
            {u"snippet"_s, entry.snippet},
            {u"selectionStart"_s, result.selectionStart},
            {u"selectionEnd"_s, result.selectionEnd},
            {u"text"_s, result.text}};
}

} // namespace lw
