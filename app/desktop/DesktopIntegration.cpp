// SPDX-License-Identifier: MIT
#include "app/desktop/DesktopIntegration.h"

#include "app/core/Container.h"
#include "app/core/Providers.h"
#include "app/desktop/AutoStartHelper.h"
#include "app/desktop/EdgeTriggerHelper.h"
#include "app/desktop/HotkeyHelper.h"
#include "app/desktop/TerminationHandshake.h"
#include "app/desktop/TrayHelper.h"
#include "app/desktop/WindowServiceActions.h"
#include "app/preferences/AppSettingsEffects.h"
#include "app/preferences/SettingsNotifier.h"
#include "app/window/ExternalOpener.h"
#include "engine/DetachedTask.h"
#include "engine/Errors.h"
#include "engine/channel/MethodChannel.h"
#include "engine/log/Logger.h"
#include "engine/platform/DesktopSleep.h"
#include "engine/platform/NullHotKeys.h"
#include "i18n/locale/TranslationSettings.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

namespace lw {

namespace {

using namespace Qt::Literals::StringLiterals;

// Builds the desktop helpers from whatever facilities the runner offers and wires them together in
// three steps. The constructor makes the helpers, attach() gives them the window actions and hooks
// them into the settings effects, and applyStoredSettings() then pushes the stored values through
// them. Helpers whose facility is absent stay null, so later steps test for them. Asynchronous
// work started here runs detached, with a log message for its failure.
const Logger kHotkeyLog{u"HotkeyHelper"_s};
const Logger kEdgeLog{u"EdgeTriggerHelper"_s};
const Logger kTrayLog{u"TrayHelper"_s};

// A static, so the reference stays valid however long the hotkey helper keeps it.
NullHotKeys& nullHotKeys() {
    static NullHotKeys keys;
    return keys;
}

// Without a window service (no window on this platform) the actions do nothing.
class NoWindowActions final : public WindowActions {
  public:
    QCoro::Task<void> showWindow() override { co_return; }
    QCoro::Task<void> toggleWindow() override { co_return; }
    [[nodiscard]] bool slideInProgress() const override { return false; }
    void holdForTrayMenu(bool) override {}
};

} // namespace

DesktopIntegration::DesktopIntegration(const PlatformFacilities& facilities, BinaryMessenger* messenger,
                                       TrayHelper* tray, QObject* parent)
    : QObject(parent), m_facilities(facilities), m_tray(tray) {
    // Without a messenger there is no channel, and the edge trigger and launch at login, which
    // both talk over it, are not made either.
    if (messenger)
        m_channel = std::make_unique<MethodChannel>(u"lanternwise.bramix/macos"_s, *messenger);
    HotKeys& keys = facilities.hotKeys ? *facilities.hotKeys : nullHotKeys();
    m_hotkeys = std::make_unique<HotkeyHelper>(keys, TranslationSettings::instance());
    if (m_channel) {
        m_edge = std::make_unique<EdgeTriggerHelper>(*m_channel,
                                                     [] { return QDateTime::currentMSecsSinceEpoch(); });
        m_autostart = std::make_unique<AutoStartHelper>(*m_channel);
    }
    if (facilities.desktopSleep) {
        m_handshake = std::make_unique<TerminationHandshake>(*facilities.desktopSleep);
        // Until the sync service installs its disconnect, the handshake only lets the end through.
        TerminationHandshake* handshake = m_handshake.get();
        // With `this` as context the connection ends with this object, which also owns the
        // handshake behind the raw pointer.
        connect(facilities.desktopSleep, &DesktopSleep::terminationRequested, this,
                [handshake] { handshake->terminateDesktopApp(); });
    }
}

// Defined here because the header only forward-declares the types the unique_ptrs delete. Members
// go in reverse order of declaration: the opener first, the hotkey and edge helpers before the
// window actions they call, and the channel last.
DesktopIntegration::~DesktopIntegration() = default;

// Has to run before applyStoredSettings(), since the toggle action, the error sink and the edge
// trigger's window actions are installed here. The hooks left in `effects` hold raw pointers to
// helpers of this object, so they must not be called once it is gone.
void DesktopIntegration::attach(Container& container, AppSettingsEffects& effects, WindowService* window,
                                ErrorSink showError) {
    if (window)
        m_window = std::make_unique<WindowServiceActions>(
            *window, container.has(windowWatcherProvider) ? container.read(windowWatcherProvider) : nullptr);
    else
        m_window = std::make_unique<NoWindowActions>();
    WindowActions* actions = m_window.get();
    if (m_tray)
        m_tray->attach(*actions);

    // Asked with has() first, because reading this slot without an override throws a StateError.
    // With no watcher, opener() stays null and the container gets no opener.
    if (container.has(windowWatcherProvider)) {
        m_opener = std::make_unique<ExternalOpener>(*container.read(windowWatcherProvider), m_channel.get());
        container.setOverride(externalOpenerProvider, m_opener.get());
    }

    HotkeyHelper* hotkeys = m_hotkeys.get();
    hotkeys->setToggleAction(
        [actions] { runDetached(actions->toggleWindow(), kHotkeyLog, u"Failed to toggle window"_s); });
    hotkeys->setErrorSink(std::move(showError));
    // The parameters live in the coroutine's frame, but the captured pointer lives in the closure
    // that `effects` stores. It is read before the co_await can suspend, so a call in progress
    // does not depend on the closure afterwards.
    effects.hotkeyHook = [hotkeys](QString text, std::function<bool()> isMounted) -> QCoro::Task<bool> {
        const bool registered = co_await hotkeys->applyHotkeySetting(std::move(text), std::move(isMounted));
        co_return registered;
    };

    EdgeTriggerHelper* edge = m_edge.get();
    if (edge) {
        edge->setWindowActions(actions);
        effects.edgeTriggerHook = [edge](bool enabled, bool onRight) -> QCoro::Task<void> {
            co_await edge->applyEdgeTrigger(enabled, onRight);
        };
    }
}

void DesktopIntegration::applyStoredSettings(Container& container) {
    HotkeyHelper* hotkeys = m_hotkeys.get();
    EdgeTriggerHelper* edge = m_edge.get();
    // What the main page applies at its start: the stored hotkey and edge trigger now,
    // launch at login a second later.
    const SettingsState state = container.read(settingsProvider)->state();
    // The closure is a temporary that dies with this statement, so the helper and the text are
    // passed as arguments, which the coroutine's frame copies, and not captured.
    runDetached(
        [](HotkeyHelper* h, QString text) -> QCoro::Task<void> {
            co_await h->applyHotkeySetting(text);
        }(hotkeys, state.showHideHotkey),
        kHotkeyLog, u"Failed to apply hotkey"_s);
    if (edge)
        runDetached(edge->applyEdgeTrigger(state.edgeTrigger, state.windowOnRight), kEdgeLog,
                    u"Failed to apply edge trigger"_s);
    if (AutoStartHelper* autostart = m_autostart.get()) {
        const bool wanted = state.autostart;
        // The timer is bound to `this`: if this object goes within the 1000 ms, the call is
        // dropped and the helper's pointer is not touched. The coroutine inside again takes
        // arguments in place of captures.
        QTimer::singleShot(kAutostartDelayMs, this, [autostart, wanted] {
            runDetached([](AutoStartHelper* a,
                           bool w) -> QCoro::Task<void> { co_await a->applyAutostart(w); }(autostart, wanted),
                        kTrayLog, u"Failed to apply autostart"_s);
        });
    }
}

// The tray's own quit sequence comes first; the direct termination request serves only when there
// is no tray. With neither, the call does nothing.
void DesktopIntegration::quitApp() {
    if (m_tray)
        runDetached(m_tray->quitApp(), kTrayLog, u"Quit failed"_s);
    else if (m_facilities.desktopSleep)
        m_facilities.desktopSleep->requestTermination();
}

} // namespace lw
