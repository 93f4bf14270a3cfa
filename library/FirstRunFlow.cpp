// SPDX-License-Identifier: MIT
#include "library/FirstRunFlow.h"

#include "data/BackendSession.h"
#include "data/PowerSyncService.h"
#include "data/state/PromptsProvider.h"
#include "engine/DetachedTask.h"
#include "engine/ServiceRegistry.h"
#include "engine/log/Logger.h"
#include "library/HomeServices.h"
#include "library/LibraryContext.h"
#include "library/LibraryTransfer.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QQmlEngine>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Keeps the first run in order: a process-wide gate is raised when the flow begins and lowered
// once the welcome page and the sample offer are over, and whoever must not interrupt awaits it.
// FirstRunController gathers the facts about account, sync and page and starts
// offerSamplesAfterWelcome() detached, which asks shouldOfferSamples() and opens the sample
// library on a yes. Each way out of welcomeClosed() has to lead to finishFirstRunFlow(), or the
// waiters would never go on.
const Logger kLog{u"HomePage"_s};

// The one-shot signal of the first run.
class FirstRunGate : public QObject {
    Q_OBJECT

  public:
    bool pending = false;

  Q_SIGNALS:
    void completed();
};

FirstRunGate& gate() {
    // Built at first use and shared, so that the free functions and the controller act on the same
    // gate.
    static FirstRunGate instance;
    return instance;
}

bool localRule(const LibraryContext& context) {
    const PromptsState& prompts = context.prompts.state();
    // An empty list proves nothing until the prompts have loaded, so both conditions are needed.
    return prompts.loaded && !hasActivePrompts(prompts);
}

QCoro::Task<bool> noBackendSession() {
    throw SessionEndedError(u"No backend session"_s);
    // Never reached, but it makes this function a coroutine: the exception is kept in the task and
    // comes out where the task is awaited.
    co_return false;
}

std::function<QCoro::Task<bool>(QString)> backendCheck(BackendSession* backend) {
    return [backend](QString userId) {
        // A null backend counts as an ended session, which shouldOfferSamples() answers with no
        // offer.
        return backend ? backend->userHasLivePrompts(std::move(userId)) : noBackendSession();
    };
}

} // namespace

void beginFirstRunFlow() {
    gate().pending = true;
}

void finishFirstRunFlow() {
    FirstRunGate& g = gate();
    if (!g.pending)
        return;
    // Lowered before the emit, so that a slot running inside it already finds the flow finished,
    // and a nested call does nothing.
    g.pending = false;
    Q_EMIT g.completed();
}

bool firstRunFlowPending() {
    return gate().pending;
}

QCoro::Task<> awaitFirstRunFlow() {
    FirstRunGate& g = gate();
    // The signal is not repeated, so a wait begun after it would never end without this check.
    if (!g.pending)
        co_return;
    co_await qCoro(&g, &FirstRunGate::completed);
}

bool hasActivePrompts(const PromptsState& state) {
    for (const PromptEntry& p : state.prompts) {
        if (!p.whenDeleted)
            return true;
    }
    return false;
}

QCoro::Task<bool> shouldOfferSamples(const LibraryContext& context, SampleOfferInputs inputs) {
    if (!inputs.signedInUserId)
        co_return true;
    if (!inputs.syncEnabled)
        co_return localRule(context);
    bool authFailure = false;
    try {
        const bool remote = co_await inputs.remoteHasPrompts(*inputs.signedInUserId);
        co_return !remote;
    } catch (const SessionEndedError&) {
        authFailure = true;
    } catch (const std::exception& e) {
        kLog.info(u"The server's prompts could not be checked: "_s + errorText(e));
    }
    // Reached only when the server check failed, as an answer from the server has already
    // returned. The page is asked about here because it may have gone during the check.
    if (authFailure || !inputs.pageShown())
        co_return false;
    co_return localRule(context);
}

QCoro::Task<> offerSamplesAfterWelcome(const LibraryContext& context, HomeNavigator& navigator, bool finished,
                                       SampleOfferInputs inputs) {
    try {
        if (finished && inputs.pageShown()) {
            // Copied out before `inputs` is moved away, because the page is checked again after
            // the wait.
            std::function<bool()> shown = inputs.pageShown;
            const bool offer = co_await shouldOfferSamples(context, std::move(inputs));
            kLog.info(offer ? u"Offering the sample library"_s : u"No sample offer"_s);
            if (offer && shown())
                co_await navigator.openSampleLibrary();
        }
    } catch (...) {
        // The gate completes before the rethrow, so a failed offer does not hold up the waiting
        // dialogs.
        finishFirstRunFlow();
        throw;
    }
    finishFirstRunFlow();
}

FirstRunController::FirstRunController(QObject* parent) : QObject(parent) {}

FirstRunController::FirstRunController(LibraryContext& context, QObject* parent)
    : QObject(parent), m_context(&context) {}

void FirstRunController::classBegin() {
    m_context = ServiceRegistry::findFor<LibraryContext>(qmlEngine(this), u"The first run"_s,
                                                         u"the library's context"_s);
}

void FirstRunController::setNavigatorObject(QObject* navigator) {
    if (navigator == m_navigatorObject)
        return;
    m_navigatorObject = navigator;
    // An object that is no HomeNavigator gives null here, and welcomeClosed() then treats the
    // navigator as missing.
    m_navigator = dynamic_cast<HomeNavigator*>(navigator);
    Q_EMIT navigatorChanged();
}

void FirstRunController::begin() {
    beginFirstRunFlow();
}

void FirstRunController::welcomeClosed(bool finished) {
    if (!m_navigator) {
        kLog.warning(u"HomePage navigator not initialized"_s);
        finishFirstRunFlow();
        return;
    }
    if (!m_context) {
        finishFirstRunFlow();
        return;
    }
    SampleOfferInputs inputs;
    inputs.signedInUserId = m_context->backend ? m_context->backend->currentUserId() : std::nullopt;
    inputs.syncEnabled = m_context->sync.isSyncEnabled();
    inputs.remoteHasPrompts = backendCheck(m_context->backend);
    inputs.pageShown = whileAlive(this);
    runDetached(offerSamplesAfterWelcome(*m_context, *m_navigator, finished, std::move(inputs)), kLog,
                u"The sample offer failed"_s);
}

} // namespace lw

#include "FirstRunFlow.moc"
