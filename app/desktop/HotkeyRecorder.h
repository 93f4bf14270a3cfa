// SPDX-License-Identifier: MIT
#pragma once

#include "app/settings/HotKeyCombination.h"

#include <QObject>
#include <QStringList>

#include <optional>

namespace lw {

// The state of the hotkey recorder dialog: the combination recorded so far, its key
// caps and label. The view forwards each key press; presses of modifier keys alone and
// keys that cannot be a hotkey leave the recording as it was.
class HotkeyRecorder final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasHotkey READ hasHotkey NOTIFY recordedChanged)
    Q_PROPERTY(QString label READ label NOTIFY recordedChanged)
    Q_PROPERTY(QStringList keyCaps READ keyCaps NOTIFY recordedChanged)
    Q_PROPERTY(QString storedText READ storedText NOTIFY recordedChanged)

public:
    explicit HotkeyRecorder(QObject* parent = nullptr) : QObject(parent) {}

    // Starts from the stored text (empty: nothing recorded).
    Q_INVOKABLE void start(const QString& storedText);
    // A key press of the view: Qt key code and Qt keyboard modifiers. True when recorded.
    Q_INVOKABLE bool recordKey(int qtKey, int qtModifiers);

    [[nodiscard]] bool hasHotkey() const { return m_recorded.has_value(); }
    [[nodiscard]] QString label() const;
    [[nodiscard]] QStringList keyCaps() const;
    [[nodiscard]] QString storedText() const;
    [[nodiscard]] const std::optional<HotKeyCombination>& recorded() const { return m_recorded; }

Q_SIGNALS:
    void recordedChanged();

private:
    std::optional<HotKeyCombination> m_recorded;
};

} // namespace lw
