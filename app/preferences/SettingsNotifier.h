// SPDX-License-Identifier: MIT
#pragma once

#include "app/preferences/HotKeyCombination.h"
#include "app/preferences/SettingsState.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace lw {

class PersistenceService;
class SettingsEffects;

// Holder of the current SettingsState. Every setter stores its key first, then publishes
// a copy with the one field changed (only when it differs by value), then runs its
// follow-up step. A failed write throws and leaves the state as it was.
class SettingsNotifier : public QObject {
    Q_OBJECT

  public:
    // Loads the record from the store once.
    SettingsNotifier(PersistenceService& persistence, SettingsEffects& effects, QObject* parent = nullptr);

    [[nodiscard]] const SettingsState& state() const { return m_state; }

    QCoro::Task<void> changeLocaleSetting(std::optional<AppLocale> locale);
    QCoro::Task<void> setAutostart(bool value);
    QCoro::Task<void> setKeepOnTop(bool value);
    QCoro::Task<void> setWindowOnRight(bool value);
    QCoro::Task<void> setEdgeTrigger(bool value);
    QCoro::Task<void> setSlideAnimation(bool value);
    // Registers the new hotkey first and stores it only when that worked; a refusal
    // leaves the setting and the registration as they were. `isMounted` tells whether
    // the caller's view is still shown (a refusal is reported only then).
    QCoro::Task<void> setShowHideHotkey(HotKeyCombination hotKey, std::function<bool()> isMounted = {});
    QCoro::Task<void> setThemeMode(ThemeMode mode);
    QCoro::Task<void> setPrimaryColor(std::optional<quint32> color);
    QCoro::Task<void> setNewOnTop(bool value);
    QCoro::Task<void> setExpandDef(bool value);
    QCoro::Task<void> setRememberInputs(bool value);
    QCoro::Task<void> setHideTopBarOnScroll(bool value);
    QCoro::Task<void> setHideBottomBarOnScroll(bool value);
    QCoro::Task<void> setAiEngineEnabled(QString name, bool enabled);

    // The accent dialog's "Dynamic color" toggle: none ↔ the default accent colour.
    QCoro::Task<void> toggleDynamicColor();

    [[nodiscard]] static SettingsState load(const PersistenceService& persistence);

    // A value a setter still under way asks for. Setters that decide from the current value
    // (the window side unchanged, the dynamic colour toggled) read it before the state: the
    // state holds it only once that write is through, and a second change meanwhile would
    // otherwise be decided from the value the first one is replacing.
    template <typename T> struct Asked {
        std::optional<T> value;
        quint64 generation = 0;
        [[nodiscard]] T valueOr(const T& current) const { return value ? *value : current; }
    };

  Q_SIGNALS:
    void changed(const lw::SettingsState& previous, const lw::SettingsState& next);

  private:
    void publish(const SettingsChanges& changes);
    QCoro::Task<void> setBool(QString key, bool value, std::optional<bool> SettingsChanges::*field);

    PersistenceService& m_persistence;
    SettingsEffects& m_effects;
    SettingsState m_state;

    Asked<bool> m_windowOnRightAsked;
    Asked<std::optional<quint32>> m_primaryColorAsked;
};

} // namespace lw
