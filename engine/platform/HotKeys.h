// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace lw {

// A system-wide key combination: the physical key as its keyboard usage code (USB HID
// page 7 with the page in the upper 16 bits, e.g. 0x70013 for P) and modifier names
// ("alt", "capsLock", "control", "fn", "meta", "shift").
struct GlobalKeyChord {
    quint32 usageCode = 0;
    QStringList modifiers;
};

// Registers system-wide hotkeys. Calls run on the UI thread; a refused registration
// throws an AppError whose text a user can read (the combination is taken, the key is
// unknown, ...). A backend without global hotkeys answers isAvailable() false and
// refuses every registration.
class HotKeys : public QObject {
    Q_OBJECT

public:
    HotKeys() = default;
    HotKeys(const HotKeys&) = delete;
    HotKeys& operator=(const HotKeys&) = delete;
    ~HotKeys() override = default;

    [[nodiscard]] virtual bool isAvailable() const = 0;
    // Registers `chord` under `id`, replacing an earlier registration of that id.
    virtual void registerHotKey(const QString& id, const GlobalKeyChord& chord) = 0;
    // Nothing happens for an unknown id.
    virtual void unregisterHotKey(const QString& id) = 0;
    virtual void unregisterAll() = 0;

Q_SIGNALS:
    // The combination went down; auto-repeat while it is held does not report again.
    void keyDown(const QString& id);
};

} // namespace lw
