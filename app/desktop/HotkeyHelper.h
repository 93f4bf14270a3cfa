// SPDX-License-Identifier: MIT
#pragma once

#include "app/settings/HotKeyCombination.h"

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
    // Anything unusable (empty, not JSON, not an object, no known key) gives `fallback`;
    // modifier entries that are not one of the six names are skipped.
    [[nodiscard]] static HotKeyCombination parseHotkey(const QString& text, const HotKeyCombination& fallback);
    [[nodiscard]] static QString encodeHotkey(const HotKeyCombination& hotkey) { return hotKeyText(hotkey); }
    // "Cmd+Shift+P": modifier labels in the hotkey's order, then the key's label.
    [[nodiscard]] static QString hotkeyLabel(const HotKeyCombination& hotkey);
    // Same key and same set of modifiers; order, repetitions and identifier do not count.
    [[nodiscard]] static bool sameHotkey(const HotKeyCombination& a, const HotKeyCombination& b);

    QCoro::Task<void> resetHotkeysOnce();
    QCoro::Task<bool> registerToggleHotkey(std::optional<HotKeyCombination> previous, Action onKeyDown,
                                           HotKeyCombination hotkey, SetCurrent setCurrent);
    // Registers the stored hotkey with the toggle action; a refusal is shown through the
    // error sink unless `isMounted` is given and answers false (the page that asked for
    // the change is gone).
    QCoro::Task<void> applyHotkeySetting(QString storedText, std::function<bool()> isMounted = {});

    void setToggleAction(Action action) { m_toggle = std::move(action); }
    void setErrorSink(std::function<void(const QString&)> showError) { m_showError = std::move(showError); }

    [[nodiscard]] const std::optional<HotKeyCombination>& registeredToggleHotkey() const { return m_registered; }
    // The trigger of the registered hotkey as the desktop reports it, where the desktop
    // decides it (its global shortcuts portal); empty otherwise.
    [[nodiscard]] QString desktopTrigger() const;

Q_SIGNALS:
    void desktopTriggerChanged();

private:
    HotKeys& m_facility;
    TranslationSettings& m_translations;
    Action m_toggle;
    std::function<void(const QString&)> m_showError;
    std::optional<HotKeyCombination> m_registered;
    bool m_resetDone = false;
    QHash<QString, Action> m_actions;
};

} // namespace lw
