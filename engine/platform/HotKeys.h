// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace lw {

// A system-wide key combination: the physical key as its keyboard usage code (USB HID
// page 7 with the page in the upper 16 bits, e.g. 0x70013 for P) and modifier names
// ("alt", "capsLock", "control", "fn", "meta", "shift").
struct GlobalKeyChord {
    quint32 usageCode = 0;
    QStringList modifiers;
};

// What a desktop that lists the application's shortcuts in its own settings shows of
// one: a name that stays the same from start to start (so a trigger the user gave it
// there survives) and a description in the user's language.
struct HotKeyPurpose {
    QString name;
    QString description;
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

    // Registers as registerHotKey does, for backends that ask the desktop and wait for its
    // answer (which may mean the user confirming a dialog first). Throws as registerHotKey.
    virtual QCoro::Task<void> registerHotKeyAsync(QString id, GlobalKeyChord chord, HotKeyPurpose purpose) {
        Q_UNUSED(purpose);
        registerHotKey(id, chord);
        co_return;
    }
    // The trigger of `id` as the desktop describes it, where the desktop and not the
    // application has the last word on the combination (the user may rebind it in the
    // desktop's settings); empty where the registered combination is what counts.
    [[nodiscard]] virtual QString desktopTrigger(const QString& id) const {
        Q_UNUSED(id);
        return {};
    }

  Q_SIGNALS:
    // The combination went down; auto-repeat while it is held does not report again.
    void keyDown(const QString& id);
    // desktopTrigger(id) is now `trigger`.
    void desktopTriggerChanged(const QString& id, const QString& trigger);
};

} // namespace lw
