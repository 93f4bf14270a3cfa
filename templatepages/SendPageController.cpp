// SPDX-License-Identifier: MIT
#include "templatepages/SendPageController.h"

#include "data/state/CategoriesProvider.h"
#include "data/state/PromptActions.h"
#include "data/state/PromptsProvider.h"
#include "engine/DetachedTask.h"
#include "engine/Errors.h"
#include "engine/ServiceRegistry.h"
#include "i18n/Translations.h"
#include "templatepages/ClosedPageMemory.h"
#include "templatepages/PromptEditorServices.h"
#include "templatepages/SendFieldsSession.h"
#include "templatepages/SendNeighbourCache.h"
#include "templatepages/SendPageServices.h"
#include "templatepages/SteadyCaret.h"
#include "templates/AiService.h"
#include "templates/AiServiceDelivery.h"
#include "templates/PromptClipboard.h"
#include "templates/RememberedInputs.h"
#include "templates/TemplateParser.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Runs the send page by joining the prompt store, the fields session, the remembered inputs and
// the neighbour cache to the signals the view listens to. When QML builds the page, classBegin()
// attaches the services, the opener's ids are set, and componentComplete() calls start(), after
// which the id setters do nothing. User actions run as detached coroutines whose errors reach the
// page as messages, and code that needs the page after a wait goes through a QPointer. Closing, by
// finish() or by the destructor alone, leads to saveOnce(), which writes the inputs a single time.
std::shared_ptr<const AppTranslations> sendPageTexts() {
    return TranslationSettings::instance().currentTranslations();
}

} // namespace

QString fieldHintText(const TemplateField& field) {
    if (!field.optional)
        return field.label;
    // An optional field without a label gets a text of its own, as the format below would have
    // nothing to put in its label place.
    if (field.label.isEmpty())
        return sendPageTexts()->text(u"inputOptional"_s);
    return sendPageTexts()->format(u"editorOptionalLabel"_s, {{u"label"_s, field.label}});
}

std::optional<QString> SendPageController::ServicesInputs::readString(const QString& key) const {
    return services ? services->inputs().readString(key) : std::nullopt;
}

QCoro::Task<> SendPageController::ServicesInputs::writeString(const QString& key, const QString& value) {
    if (services)
        return services->inputs().writeString(key, value);
    // A task that finishes at once, so callers await the result the same way with or without
    // services. The lambda object is gone after this statement, so it must stay without captures.
    return []() -> QCoro::Task<> { co_return; }();
}

QCoro::Task<> SendPageController::ServicesInputs::remove(const QString& key) {
    if (services)
        return services->inputs().remove(key);
    return []() -> QCoro::Task<> { co_return; }();
}

QStringList SendPageController::ServicesInputs::keys() const {
    return services ? services->inputs().keys() : QStringList();
}

// The initializers depend on the declaration order in the class: m_remembered takes m_inputs by
// reference and m_session takes *m_remembered, so each must be declared after the one it uses. No
// services are needed yet; until attach() sets its pointer, m_inputs reads nothing and writes
// nothing.
SendPageController::SendPageController(QObject* parent)
    : QObject(parent), m_remembered(std::make_unique<RememberedInputs>(m_inputs)),
      m_session(new SendFieldsSession(*m_remembered, this)), m_bar(new SendBarModel(this)),
      m_neighbours(new SendNeighbourCache(
          {[this](int direction) -> std::optional<std::pair<PromptEntry, PromptCategory>> {
               // Worked out from the shown prompt at the time of the call, so after a move the
               // same direction leads to a different prompt.
               const std::optional<QString> id = adjacentPromptId(direction);
               const std::optional<PromptEntry> entry = id ? findPromptById(*id) : std::nullopt;
               if (!entry)
                   return std::nullopt;
               return std::pair{*entry, categoryOfPrompt(*entry)};
           },
           [this](const PromptEntry& entry) { return prepareSegments(entry); }},
          this)) {
    ClosedPageMemory::pageOpened(this);
    SteadyCaret::pageOpened();
    // The source reads the members when it is called, so the id, the text and the fields it
    // returns belong to the prompt shown at that moment.
    m_remembered->setShownPromptSource([this] {
        return ShownPromptInputs{m_shownEntry.id, m_shownEntry.prompt, m_session->fields()};
    });
    connect(m_remembered.get(), &RememberedInputs::saveFailed, this,
            [this](const QString& error) { m_log.warning(u"Saving the prompt inputs failed"_s, error); });
    // Without a picture within this time the move runs without the outgoing image.
    m_snapshotTimer.setSingleShot(true);
    m_snapshotTimer.setInterval(250);
    connect(&m_snapshotTimer, &QTimer::timeout, this, &SendPageController::continueMove);
    m_slideTimer.setSingleShot(true);
    // The same 700 ms that the view reads as slideDuration, so the move ends when the slide has
    // run its time.
    m_slideTimer.setInterval(kSlideMs);
    connect(&m_slideTimer, &QTimer::timeout, this, &SendPageController::endMove);
    connect(this, &SendPageController::servicesChanged, this, &SendPageController::updateBar);
    connect(m_session, &SendFieldsSession::bodyChanged, this, &SendPageController::bodyChanged);
    connect(m_session, &SendFieldsSession::missingFieldsChanged, this,
            &SendPageController::missingFieldsChanged);
    // The message asking to fill all fields goes away once the last marked field has its value.
    connect(m_session, &SendFieldsSession::allFilled, this, &SendPageController::hideMessage);
}

SendPageController::SendPageController(SendPageServices& services, QObject* parent)
    : SendPageController(parent) {
    attach(services);
}

void SendPageController::classBegin() {
    // Without services m_services stays null, and the actions that need them return early on that.
    if (SendPageServices* services = ServiceRegistry::findFor<SendPageServices>(
            qmlEngine(this), u"The send page"_s, u"its services"_s))
        attach(*services);
}

void SendPageController::attach(SendPageServices& services) {
    m_services = &services;
    // m_remembered keeps its reference to m_inputs, so setting this pointer is enough to switch it
    // to the services' store.
    m_inputs.services = &services;
    m_serviceChoice.emplace(services);
    m_remembered->setEnabled(services.rememberInputs());
    connect(&services.library().prompts(), &PromptsProvider::stateChanged, this,
            &SendPageController::onStoresChanged);
    connect(&services.library().categories(), &CategoriesProvider::stateChanged, this,
            &SendPageController::onStoresChanged);
    connect(&services, &SendPageServices::settingsChanged, this, [this] {
        m_remembered->setEnabled(m_services->rememberInputs());
        Q_EMIT servicesChanged();
    });
    // Called directly because attach() emits no servicesChanged; m_serviceChoice must be set by
    // now, or the bar would get no tiles.
    updateBar();
}

SendPageController::~SendPageController() {
    // The order matters. The save comes first because the shown prompt's source reads the
    // session's fields. The cache and the session are then deleted by hand: left to QObject as
    // children, they would go after this class's members, when m_remembered, which the session
    // refers to, no longer exists.
    saveOnce();
    delete m_neighbours;
    delete m_session;
    SteadyCaret::pageClosed();
}

void SendPageController::componentComplete() {
    if (!m_services)
        return;
    if (!start(m_promptId, m_promptIds))
        m_log.warning(u"The prompt to show is not in the library: "_s + m_promptId);
}

void SendPageController::setPromptId(const QString& id) {
    // A started page ignores new ids, since start() has already read them; the setter then changes
    // nothing and emits nothing.
    if (m_started || id == m_promptId)
        return;
    m_promptId = id;
    Q_EMIT inputsChanged();
}

void SendPageController::setPromptIds(const QStringList& ids) {
    if (m_started || ids == m_promptIds)
        return;
    m_promptIds = ids;
    Q_EMIT inputsChanged();
}

bool SendPageController::start(const QString& promptId, const QStringList& promptIds) {
    m_promptId = promptId;
    m_promptIds = promptIds;
    m_started = true;
    const std::optional<PromptEntry> entry = findPromptById(promptId);
    // On failure the shown entry and the body stay as they were, and no signal is emitted.
    if (!entry)
        return false;
    m_shownEntry = *entry;
    // A prompt without a known category shows a placeholder category.
    m_shownCategory = categoryOfPrompt(*entry);
    TemplateSegments segments = m_session->parse(m_shownEntry.prompt);
    const QList<TemplateFieldPtr> fields = TemplateParser::templateFields(segments);
    // The list holds pointers to the fields inside the segments, so restoring here fills the
    // segments too. It comes before show(), so that the view finds the remembered texts as soon as
    // it reads the new body.
    m_remembered->restorePromptInputs(fields, m_shownEntry.id, m_shownEntry.prompt, m_session->values(),
                                      true);
    m_session->show(std::move(segments));
    m_log.fine(u"Prompt shown: "_s + m_shownEntry.id);
    Q_EMIT shownChanged();
    Q_EMIT navigationChanged();
    m_neighbours->schedule();
    return true;
}

QString SendPageController::displayTitle() const {
    // A title of spaces alone counts as blank, so "  " shows the prompt's text instead.
    return titleBlank() ? m_shownEntry.prompt : m_shownEntry.title;
}

QVariantMap SendPageController::category() const {
    return {{u"id"_s, m_shownCategory.id},
            {u"name"_s, m_shownCategory.name},
            {u"icon"_s, m_shownCategory.icon},
            {u"glyph"_s, m_services ? m_services->library().categoryGlyph(m_shownCategory.icon) : 0},
            {u"color"_s, m_shownCategory.color}};
}

QVariantList SendPageController::enabledServices() const {
    return m_serviceChoice ? m_serviceChoice->enabled() : QVariantList();
}

QVariantList SendPageController::chooserServices() const {
    return m_serviceChoice ? m_serviceChoice->chooser() : QVariantList();
}

void SendPageController::updateBar() {
    if (m_serviceChoice)
        m_bar->setTiles(m_serviceChoice->barTiles());
}

void SendPageController::setBottomMargin(qreal margin) {
    // The comparison is relative: with 100.0 held, a change up to about 1e-10 counts as equal and
    // emits nothing.
    if (qFuzzyCompare(margin, m_bottomMargin))
        return;
    m_bottomMargin = margin;
    Q_EMIT bottomMarginChanged();
}

const SendPageController::PreparedPrompt* SendPageController::preparedNeighbour(int direction) const {
    return m_neighbours->prepared(direction);
}

// --- the body

void SendPageController::setFieldText(int index, const QString& text) {
    m_session->setFieldText(index, text);
}

void SendPageController::fieldChanged(int index, const QString& text) {
    m_session->fieldChanged(index, text);
}

std::optional<QString> SendPageController::composePromptText() {
    std::optional<QString> text = m_session->compose();
    // Tests for a missing result, not for an empty one: an empty text that was composed is still
    // returned without an error.
    if (!text)
        Q_EMIT errorMessage(sendPageTexts()->text(u"sendFillAllFields"_s));
    return text;
}

// --- actions

void SendPageController::startDetached(QCoro::Task<> task, const QString& failure) {
    // The log keeps the failure; the page, while it is there, shows the error's text.
    runDetached(std::move(task), [self = QPointer<SendPageController>(this), failure] {
        const QString error = currentErrorText();
        if (self) {
            self->m_log.warning(failure, error);
            Q_EMIT self->errorMessage(error);
        }
    });
}

void SendPageController::copyPrompt() {
    if (!m_services)
        return;
    startDetached(copyPromptText(), u"Copying the prompt failed"_s);
}

QCoro::Task<> SendPageController::copyPromptText() {
    const std::optional<QString> text = composePromptText();
    if (!text)
        co_return;
    // The page may be closed while the clipboard is written, so after the wait it is reached
    // through this pointer. The clipboard reference is taken before the wait for the same reason.
    QPointer<SendPageController> self(this);
    PromptClipboard& clipboard = m_services->clipboard();
    co_await clipboard.setText(*text);
    if (self)
        Q_EMIT self->infoMessage(sendPageTexts()->text(u"commonCopiedToClipboard"_s));
}

void SendPageController::sharePrompt() {
    if (!m_services)
        return;
    // This desktop has no share sheet: the composed text goes to the clipboard, where any
    // other application takes it, as the home page's share of the selected prompts does.
    startDetached(copyPromptText(), u"Sharing the prompt failed"_s);
}

void SendPageController::sendToService(const QString& name) {
    if (!m_services)
        return;
    const AiService* service = AiService::byName(name);
    // A name that is not in the table is ignored without a message.
    if (!service)
        return;
    startDetached(sendToAiService(*service), u"Sending the prompt failed"_s);
}

QCoro::Task<> SendPageController::sendToAiService(const AiService& service) {
    const std::optional<QString> text = composePromptText();
    if (!text)
        co_return;
    QPointer<SendPageController> self(this);
    // Copied into the coroutine before the wait, because a reference parameter keeps nothing alive
    // while the task is suspended.
    const AiService chosen = service;
    AiServiceDelivery delivery(m_services->openCommand(), m_services->urlLauncher(), m_services->clipboard(),
                               m_services->platform());
    const AiServiceDelivery::Result result = co_await delivery.deliver(chosen, *text);
    if (!self)
        co_return;
    const MessageArguments arguments{{u"service"_s, chosen.name}};
    // Other outcomes show no message.
    if (result.notice == AiServiceDelivery::Notice::PromptCopied)
        Q_EMIT self->infoMessage(sendPageTexts()->format(u"sendPromptCopiedFor"_s, arguments));
    else if (result.notice == AiServiceDelivery::Notice::UnableToOpen)
        Q_EMIT self->errorMessage(sendPageTexts()->format(u"sendUnableToOpen"_s, arguments));
}

void SendPageController::resetInputs() {
    m_session->values().clear();
    // show() hands back the old body with its controls still attached. They are released after the
    // new body has taken its place, so the shown body is not left without them.
    TemplateSegments old = m_session->show(m_session->parse(m_shownEntry.prompt));
    releaseFieldControls(old);
    // The defaults replace the remembered inputs 800 ms from now.
    m_remembered->scheduleSavePromptInputs();
    Q_EMIT infoMessage(sendPageTexts()->text(u"sendInputsReset"_s));
}

void SendPageController::openChooser() {
    if (!m_services)
        return;
    m_log.fine(u"Service chooser opened"_s);
    // The choice is refreshed before the signal, since the view reads chooserServices again in
    // response to it.
    m_serviceChoice->openChooser();
    Q_EMIT chooserChanged();
}

void SendPageController::setServiceEnabled(const QString& name, bool enabled) {
    if (!m_services)
        return;
    m_serviceChoice->setEnabled(name, enabled);
    Q_EMIT chooserChanged();
    // Both signals are needed: the first refreshes the chooser's check boxes, the second the list
    // of enabled services and, through updateBar(), the bar's tiles.
    Q_EMIT servicesChanged();
}

void SendPageController::editFinished() {
    startDetached(afterEdit(), u"Showing the edited prompt failed"_s);
}

QCoro::Task<> SendPageController::afterEdit() {
    // Looked up again by id, since m_shownEntry still holds the version from before the edit.
    const std::optional<PromptEntry> stored = findPromptById(m_shownEntry.id);
    if (!stored) {
        Q_EMIT closeRequested();
        co_return;
    }
    const PromptEntry entry = *stored;
    const PromptCategory category = categoryOfPrompt(entry);
    // Shows the same prompt again, so the direction is 0, neither side; the flag asks for the
    // inputs to be saved first.
    co_await switchSendPagePrompt(entry, true, category, 0);
}

void SendPageController::moveShownPromptToTrash() {
    if (!m_services)
        return;
    const QString id = m_shownEntry.id;
    // The id is captured by value, so the action keeps its target even if another prompt is shown
    // before it runs.
    TrashPromptsAction action{[id](const PromptEntry& p) { return p.id == id; }, std::nullopt};
    startDetached(m_services->library().prompts().dispatch(std::move(action)),
                  u"Moving the prompt to the trash failed"_s);
}

void SendPageController::finish() {
    // Calling finish() twice registers the page once; the save below has a guard of its own
    // because the destructor calls it too.
    if (!m_closed) {
        m_closed = true;
        // The memory the page took goes back once it is gone.
        ClosedPageMemory::closeWhenGone(this, qmlEngine(this));
    }
    saveOnce();
}

void SendPageController::saveOnce() {
    // Stopped before the checks, so no neighbour is prepared for a closing page, even one that was
    // never started or has already saved.
    m_neighbours->stop();
    if (!m_started || m_finished)
        return;
    m_finished = true;
    m_log.fine(u"Send page closed: "_s + m_shownEntry.id);
    // Reads the raw values now, before anything is released.
    startDetached(m_remembered->savePromptInputs(), u"Saving the prompt inputs failed"_s);
}

} // namespace lw
