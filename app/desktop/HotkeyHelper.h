// SPDX-License-Identifier: MIT
#pragma once

#include "app/preferences/HotKeyCombination.h"

#include <QHash>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace lw {

class HotKeys;
class TranslationSettings;

// The global show/hide hotkey: its stored text, its label, and its registration with the
// hotkey facility, which is replaced only when the combination really changed.
class HotkeyHelper final : public QObject {
    Q_OBJECT

  public:
    using Action = std::function<void()>;
    using SetCurrent = std::function<void(std::optional<HotKeyCombination>)>;

    HotkeyHelper(HotKeys& facility, TranslationSettings& translations, QObject* parent = nullptr);

    [[nodiscard]] static HotKeyCombination defaultToggleHotkey();
    // Whether a combination can be grabbed system-wide without taking ordinary typing
    // away from every application: a function key (F1–F24) with or without modifiers,
    // or any other key with Control, Alt or Super. Shift alone would swallow capitals.
    [[nodiscard]] static bool isUsableGlobalHotkey(const HotKeyCombination& hotkey);
    // Anything unusable (empty, not JSON, not an object, no known key, a combination
    // that isUsableGlobalHotkey refuses) gives `fallback`; modifier entries that are
    // not one of the six names are skipped.
    [[nodiscard]] static HotKeyCombination parseHotkey(const QString& text,
                                                       const HotKeyCombination& fallback);
    [[nodiscard]] static QString encodeHotkey(const HotKeyCombination& hotkey) { return hotKeyText(hotkey); }
    // Modifier labels in the hotkey's order, then the key's label, named as the
    // platform's keyboards name them: "Super+Shift+P" on Linux, "Cmd+Shift+P" on macOS.
    // The key's label is its cap in the keyboard layout in effect (Keyboard::of(nullptr): the application's).
    [[nodiscard]] static QString hotkeyLabel(const HotKeyCombination& hotkey);
    // One modifier's label ("Ctrl", "Alt", "Super", ... or "Option", "Cmd" on macOS).
    [[nodiscard]] static QString modifierLabel(const QString& modifier);
    // Same key and same set of modifiers; order, repetitions and identifier do not count.
    [[nodiscard]] static bool sameHotkey(const HotKeyCombination& a, const HotKeyCombination& b);

    QCoro::Task<void> resetHotkeysOnce();
    // The new hotkey is registered first and `previous` released only once that
    // worked: a refused combination leaves the previous one registered (and current).
    QCoro::Task<bool> registerToggleHotkey(std::optional<HotKeyCombination> previous, Action onKeyDown,
                                           HotKeyCombination hotkey, SetCurrent setCurrent);
    // Registers the stored hotkey with the toggle action; true when it is in effect
    // afterwards. A refusal is shown through the error sink unless `isMounted` is given
    // and answers false (the page that asked for the change is gone). A desktop without
    // global hotkeys refuses nothing: that is logged once and not shown.
    QCoro::Task<bool> applyHotkeySetting(QString storedText, std::function<bool()> isMounted = {});

    void setToggleAction(Action action) { m_toggle = std::move(action); }
    void setErrorSink(std::function<void(const QString&)> showError) { m_showError = std::move(showError); }

    [[nodiscard]] const std::optional<HotKeyCombination>& registeredToggleHotkey() const {
        return m_registered;
    }
    // The trigger of the registered hotkey as the desktop reports it, where the desktop
    // decides it (its global shortcuts portal); empty otherwise.
    [[nodiscard]] QString desktopTrigger() const;

  Q_SIGNALS:
    void desktopTriggerChanged();

  private:
    // The actions applyHotkeySetting hands on, built outside it (GCC 12 and capturing
    // lambdas in coroutines).
    [[nodiscard]] Action toggleThroughAction();
    [[nodiscard]] SetCurrent rememberRegistered();

    HotKeys& m_facility;
    TranslationSettings& m_translations;
    Action m_toggle;
    std::function<void(const QString&)> m_showError;
    std::optional<HotKeyCombination> m_registered;
    bool m_resetDone = false;
    bool m_unavailable = false;
    QHash<QString, Action> m_actions;
};

} // namespace lw
