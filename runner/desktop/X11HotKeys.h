// SPDX-License-Identifier: MIT
#pragma once

#include "engine/platform/HotKeys.h"
#include "runner/desktop/X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QList>
#include <QSet>

#include <memory>
#include <optional>

struct _XCBKeySymbols;

namespace lw {

class X11Keyboard;

// Global hotkeys as passive key grabs on the root window. The key is the physical key of
// the combination, found in the keyboard's keymap by its place, so it is the key the user
// pressed when recording whatever the layout; when the keymap changes the grabs follow
// the key to its new keycode. Each combination is grabbed
// four times (as is, with NumLock, with CapsLock, with both) so the lock keys do not
// disable it, and the lock bits are masked off when matching. Auto-repeat reports once:
// a press that repeats a held key (same time stamp as the release before it, or no
// release at all with detectable auto-repeat) is dropped.
class X11HotKeys final : public HotKeys, public QAbstractNativeEventFilter {
    Q_OBJECT

  public:
    // The X11 backend when the application runs on X11 with `keyboard`, else the
    // do-nothing one.
    [[nodiscard]] static std::unique_ptr<HotKeys> create(X11Keyboard* keyboard);

    X11HotKeys(X11Connection x11, X11Keyboard& keyboard);
    ~X11HotKeys() override;

    [[nodiscard]] bool isAvailable() const override { return true; }
    void registerHotKey(const QString& id, const GlobalKeyChord& chord) override;
    void unregisterHotKey(const QString& id) override;
    void unregisterAll() override;

    // True when another client grabs `chord` (the X server refuses the same grab); the
    // grabs of this backend do not count.
    [[nodiscard]] bool isHeldElsewhere(const GlobalKeyChord& chord);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    struct Target {
        quint8 keycode = 0;
        quint16 modifiers = 0;
    };
    // Where `chord` is grabbed in the keymap in effect; throws an AppError for a key or a
    // modifier that cannot be grabbed.
    [[nodiscard]] Target targetOf(const GlobalKeyChord& chord) const;
    // Grabs `chord` for `id` in every lock variant, all or none; throws an AppError.
    void grab(const QString& id, const GlobalKeyChord& chord);
    void dropGrabs(const QString& id);
    void followKeymap();
    struct Grab {
        QString id;
        quint8 keycode = 0;
        quint16 modifiers = 0;
    };
    [[nodiscard]] quint16 numLockMask() const;
    void ungrab(const Grab& grab) const;

    X11Connection m_x11;
    X11Keyboard& m_keyboard;
    _XCBKeySymbols* m_symbols = nullptr;
    QHash<QString, GlobalKeyChord> m_chords;
    QList<Grab> m_grabs;
    QSet<QString> m_down;
    struct Release {
        quint8 keycode;
        quint32 time;
    };
    std::optional<Release> m_lastRelease;
};

} // namespace lw
