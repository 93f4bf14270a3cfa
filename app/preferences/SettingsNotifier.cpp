// SPDX-License-Identifier: MIT
#include "app/preferences/SettingsNotifier.h"

#include "app/preferences/PersistenceService.h"
#include "app/preferences/PreferenceKeys.h"
#include "app/preferences/SettingsEffects.h"

#include <exception>

namespace lw {

namespace {

// Holds `value` as asked for while the setter that owns it runs; the setter that asked last
// clears it when it ends (however it ends).
template <typename T> class AskedWhileRunning {
  public:
    // Each holder takes the next generation, which tells overlapping setters apart. Say the first
    // takes 1 and asks for true, then a second takes 2 and asks for false: when the first ends it
    // finds 2, not its own 1, and leaves the value alone. The second one's end clears it.
    AskedWhileRunning(SettingsNotifier::Asked<T>& asked, T value)
        : m_asked(asked), m_generation(++asked.generation) {
        m_asked.value = std::move(value);
    }
    ~AskedWhileRunning() {
        if (m_asked.generation == m_generation)
            m_asked.value.reset();
    }
    // A copy would carry the same generation, and the first of the two to end would clear the
    // value too early.
    AskedWhileRunning(const AskedWhileRunning&) = delete;
    AskedWhileRunning& operator=(const AskedWhileRunning&) = delete;

  private:
    SettingsNotifier::Asked<T>& m_asked;
    quint64 m_generation;
};

} // namespace

// The stored settings are read once, here, so the persistence service must have its values ready
// by now. Both references are kept and used by the running setters, so they must outlive them.
SettingsNotifier::SettingsNotifier(PersistenceService& persistence, SettingsEffects& effects, QObject* parent)
    : QObject(parent), m_persistence(persistence), m_effects(effects), m_state(load(persistence)) {}

// A setting without a line here would start with its SettingsState default, whatever is stored for
// it.
SettingsState SettingsNotifier::load(const PersistenceService& p) {
    SettingsState s;
    s.themeMode = p.readThemeMode();
    s.primaryColor = p.readPrimaryColor();
    s.locale = p.readLocale();
    s.autostart = p.readAutostart();
    s.keepOnTop = p.readKeepOnTop();
    s.windowOnRight = p.readWindowSide();
    s.edgeTrigger = p.readEdgeTrigger();
    s.slideAnimation = p.readSlideAnimation();
    s.showHideHotkey = p.readShowHideHotkey();
    s.newOnTop = p.readNewOnTop();
    s.expandDef = p.readExpandDef();
    s.rememberInputs = p.readRememberInputs();
    s.hideTopBarOnScroll = p.readHideTopBarOnScroll();
    s.hideBottomBarOnScroll = p.readHideBottomBarOnScroll();
    s.aiEngines = p.aiServiceNames();
    return s;
}

void SettingsNotifier::publish(const SettingsChanges& changes) {
    // Each setter copies the state that is current when its own write completed, so two
    // overlapping setters both keep their change.
    SettingsState next = settingsCopyWith(m_state, changes);
    // Setting a value that is already in effect still writes its key, but sends no signal.
    if (next == m_state)
        return;
    // The state is replaced before the signal goes out, so a slot that asks for the current state
    // gets the new one.
    const SettingsState previous = std::exchange(m_state, std::move(next));
    Q_EMIT changed(previous, m_state);
}

// Stores first and publishes after: if the write throws, publish() is not reached and the shown
// state stays as it was. The member pointer picks the one field of the changes that gets filled.
QCoro::Task<void> SettingsNotifier::setBool(QString key, bool value,
                                            std::optional<bool> SettingsChanges::*field) {
    co_await m_persistence.writeBool(key, value);
    SettingsChanges changes;
    changes.*field = value;
    publish(changes);
}

QCoro::Task<void> SettingsNotifier::changeLocaleSetting(std::optional<AppLocale> locale) {
    // When the switch throws, the locale is neither stored nor published.
    co_await m_effects.switchLanguage(locale);
    co_await m_persistence.writeLocale(locale);
    SettingsChanges changes;
    changes.locale = locale;
    publish(changes);
}

QCoro::Task<void> SettingsNotifier::setAutostart(bool value) {
    co_await setBool(prefkeys::autostart, value, &SettingsChanges::autostart);
}

QCoro::Task<void> SettingsNotifier::setKeepOnTop(bool value) {
    co_await setBool(prefkeys::keepOnTop, value, &SettingsChanges::keepOnTop);
}

QCoro::Task<void> SettingsNotifier::setWindowOnRight(bool value) {
    // Compares with the side asked for last, not only with the published one. With the window on
    // the left and a move to the right still being written, a second request for the right returns
    // at once, while one for the left goes ahead although m_state still says left.
    if (value == m_windowOnRightAsked.valueOr(m_state.windowOnRight))
        co_return;
    const AskedWhileRunning<bool> asked(m_windowOnRightAsked, value);
    co_await setBool(prefkeys::windowSide, value, &SettingsChanges::windowOnRight);
    // The call does not say which side, so the new side has to be stored and published before it.
    co_await m_effects.applyWindowGeometry(true);
    // The edge trigger setting is read after the waits above, so a change published meanwhile is
    // used.
    co_await m_effects.applyEdgeTrigger(m_state.edgeTrigger, value);
}

QCoro::Task<void> SettingsNotifier::setEdgeTrigger(bool value) {
    co_await setBool(prefkeys::edgeTrigger, value, &SettingsChanges::edgeTrigger);
    co_await m_effects.applyEdgeTrigger(value, m_state.windowOnRight);
}

QCoro::Task<void> SettingsNotifier::setSlideAnimation(bool value) {
    co_await setBool(prefkeys::slideAnimation, value, &SettingsChanges::slideAnimation);
}

QCoro::Task<void> SettingsNotifier::setShowHideHotkey(HotKeyCombination hotKey,
                                                      std::function<bool()> isMounted) {
    const QString text = hotKeyText(hotKey);
    // Copied before the first wait, as m_state may have changed by the time it is needed to undo
    // the registration.
    const QString previous = m_state.showHideHotkey;
    // The new combination is tried before anything is stored: one that the system
    // refuses would otherwise replace a working hotkey and fail again at every start.
    // The previous one then stays registered, stored and shown.
    const bool registered = co_await m_effects.applyHotkeySetting(text, isMounted);
    if (!registered)
        co_return;
    // A catch handler may not contain co_await, so the exception is carried out of it and the
    // previous hotkey is registered again below.
    std::exception_ptr failure;
    try {
        co_await m_persistence.writeShowHideHotkey(text);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The stored combination is the one in effect again.
        co_await m_effects.applyHotkeySetting(previous, isMounted);
        // The caller gets the write's error, and nothing is published.
        std::rethrow_exception(failure);
    }
    SettingsChanges changes;
    changes.showHideHotkey = text;
    publish(changes);
}

QCoro::Task<void> SettingsNotifier::setThemeMode(ThemeMode mode) {
    co_await m_persistence.writeThemeMode(mode);
    SettingsChanges changes;
    changes.themeMode = mode;
    publish(changes);
}

QCoro::Task<void> SettingsNotifier::setPrimaryColor(std::optional<quint32> color) {
    // Needs a name: an unnamed temporary would end with this statement, and toggleDynamicColor()
    // would no longer see the colour asked for during the write.
    const AskedWhileRunning<std::optional<quint32>> asked(m_primaryColorAsked, color);
    co_await m_persistence.writePrimaryColor(color);
    SettingsChanges changes;
    changes.primaryColor = color;
    publish(changes);
}

QCoro::Task<void> SettingsNotifier::setNewOnTop(bool value) {
    co_await setBool(prefkeys::newOnTop, value, &SettingsChanges::newOnTop);
}

QCoro::Task<void> SettingsNotifier::setExpandDef(bool value) {
    co_await setBool(prefkeys::expandDef, value, &SettingsChanges::expandDef);
}

QCoro::Task<void> SettingsNotifier::setRememberInputs(bool value) {
    co_await setBool(prefkeys::rememberInputs, value, &SettingsChanges::rememberInputs);
}

QCoro::Task<void> SettingsNotifier::setHideTopBarOnScroll(bool value) {
    co_await setBool(prefkeys::hideTopBarOnScroll, value, &SettingsChanges::hideTopBarOnScroll);
}

QCoro::Task<void> SettingsNotifier::setHideBottomBarOnScroll(bool value) {
    co_await setBool(prefkeys::hideBottomBarOnScroll, value, &SettingsChanges::hideBottomBarOnScroll);
}

QCoro::Task<void> SettingsNotifier::setAiEngineEnabled(QString name, bool enabled) {
    co_await m_persistence.writeAiServiceEnabled(name, enabled);
    // Taken after the write, with no wait between here and publish(), so overlapping calls for two
    // different names both keep their change. A copy made before the write would bring back the
    // older list.
    QStringList names = m_state.aiEngines;
    if (enabled && !names.contains(name))
        names << name;
    else if (!enabled)
        names.removeAll(name);
    SettingsChanges changes;
    changes.aiEngines = normalizeAiServiceNames(names);
    publish(changes);
}

QCoro::Task<void> SettingsNotifier::toggleDynamicColor() {
    // Tests whether a colour is set, not which one. The pending request counts first: with a
    // colour set, two quick toggles ask for none and then for the default accent colour, even if
    // the first is still being written. A custom colour does not come back this way.
    if (m_primaryColorAsked.valueOr(m_state.primaryColor))
        co_await setPrimaryColor(std::nullopt);
    else
        co_await setPrimaryColor(prefkeys::defaultAccentColor);
}

} // namespace lw
