// SPDX-License-Identifier: MIT
#pragma once

#include "app/preferences/HotKeyCombination.h"

#include <QObject>
#include <QStringList>

#include <optional>

namespace lw {

// The state of the hotkey recorder dialog: the combination recorded so far, its key
// caps and label. The view forwards each key press; presses of modifier keys alone and
// keys that cannot be a hotkey leave the recording as it was. A combination that would
// take ordinary typing away (a bare letter, Shift+letter, Space, ...) is shown but not
// `acceptable`: the dialog's OK stays disabled and storedText is empty. So is one that
// another application holds already (`heldElsewhere`): registering it would fail.
// Not final: QML creates its instances through a subclass.
class HotkeyRecorder : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasHotkey READ hasHotkey NOTIFY recordedChanged)
    Q_PROPERTY(bool acceptable READ acceptable NOTIFY recordedChanged)
    Q_PROPERTY(bool heldElsewhere READ heldElsewhere NOTIFY recordedChanged)
    Q_PROPERTY(QString label READ label NOTIFY recordedChanged)
    Q_PROPERTY(QStringList keyCaps READ keyCaps NOTIFY recordedChanged)
    Q_PROPERTY(QString storedText READ storedText NOTIFY recordedChanged)

  public:
    // What one key press of the view did.
    enum KeyResult {
        Ignored,  // a modifier alone or a key no hotkey can use: the recording stays
        Recorded, // the press is the new recording
        Unusable, // the press is the new recording, but no global hotkey may be made of it
                  // (or another application holds it)
        Cancel,   // Escape without modifiers: the view closes with no result
    };
    Q_ENUM(KeyResult)

    // Follows the keyboard layout: the caps and the label show the keys as it names them.
    explicit HotkeyRecorder(QObject* parent = nullptr);

    // Starts from the stored text (empty: nothing recorded).
    Q_INVOKABLE void start(const QString& storedText);
    // A key press of the view: Qt key code, Qt keyboard modifiers and the native scan code.
    // The physical key comes from the scan code where the keyboard knows it (so a letter
    // of any layout records as the key it sits on), else from the Qt key by its US
    // position. True when recorded (acceptable or not).
    Q_INVOKABLE bool recordKey(int qtKey, int qtModifiers, quint32 nativeScanCode = 0);
    // A key press of the dialog, Escape included.
    Q_INVOKABLE lw::HotkeyRecorder::KeyResult keyPressed(int qtKey, int qtModifiers,
                                                         quint32 nativeScanCode = 0);
    // The key caps of a stored setting; an unusable text shows the default hotkey, as
    // the settings do.
    Q_INVOKABLE QStringList settingKeyCaps(const QString& storedText) const;

    [[nodiscard]] bool hasHotkey() const { return m_recorded.has_value(); }
    [[nodiscard]] bool acceptable() const;
    [[nodiscard]] bool heldElsewhere() const { return m_heldElsewhere; }
    [[nodiscard]] QString label() const;
    [[nodiscard]] QStringList keyCaps() const;
    [[nodiscard]] QString storedText() const;
    [[nodiscard]] const std::optional<HotKeyCombination>& recorded() const { return m_recorded; }

    // One cap per modifier in the hotkey's order, in the platform's naming ("⌘" on
    // macOS, "Super" elsewhere), then the key's cap.
    [[nodiscard]] static QStringList keyCapsOf(const HotKeyCombination& hotkey);

  Q_SIGNALS:
    void recordedChanged();

  private:
    void setRecorded(std::optional<HotKeyCombination> hotkey);

    std::optional<HotKeyCombination> m_recorded;
    bool m_heldElsewhere = false;
};

} // namespace lw
