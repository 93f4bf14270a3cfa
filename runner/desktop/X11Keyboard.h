// SPDX-License-Identifier: MIT
#pragma once

#include "engine/platform/Keyboard.h"
#include "runner/desktop/X11Connection.h"

#include <QAbstractNativeEventFilter>

#include <functional>
#include <memory>
#include <optional>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace lw {

// The X server's keyboard through its XKB keymap: physical keys by their XKB key names,
// labels from the layout (group) in effect. Follows the server: a new keymap (setxkbmap,
// another keyboard) is read again, a switch of group is tracked, and both are announced
// as layoutChanged. It listens on Qt's connection and selects no XKB events of its own:
// Qt's xcb platform already selects the keymap and state notifications it needs too.
class X11Keyboard final : public Keyboard, public QAbstractNativeEventFilter {
    Q_OBJECT

  public:
    using HeldElsewhereProbe = std::function<bool(const GlobalKeyChord&)>;

    // The keyboard of the server behind `x11`; null when the server has no XKB.
    [[nodiscard]] static std::unique_ptr<X11Keyboard> create(X11Connection x11);
    ~X11Keyboard() override;

    [[nodiscard]] std::optional<quint32> usageOfScanCode(quint32 nativeScanCode) const override;
    [[nodiscard]] QString keyLabel(quint32 usageCode) const override;
    [[nodiscard]] bool isHeldElsewhere(const GlobalKeyChord& chord) const override;

    // The X keycode of a physical key in the keymap in effect; none when it has no such key.
    [[nodiscard]] std::optional<quint8> keycodeOf(quint32 usageCode) const;
    // Asked by isHeldElsewhere: the hotkey backend, which knows its own grabs.
    void setHeldElsewhereProbe(HeldElsewhereProbe probe) { m_probe = std::move(probe); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    X11Keyboard(X11Connection x11, xkb_context* context, qint32 deviceId, quint8 firstEvent);
    // Reads the keymap and the state from the server again; false keeps the old ones.
    bool reload();

    X11Connection m_x11;
    xkb_context* m_context;
    qint32 m_deviceId;
    quint8 m_xkbFirstEvent;
    xkb_keymap* m_keymap = nullptr;
    xkb_state* m_state = nullptr;
    quint32 m_group = 0;
    HeldElsewhereProbe m_probe;
};

} // namespace lw
