// SPDX-License-Identifier: MIT
#pragma once

#include "engine/platform/HotKeys.h"

#include <QObject>
#include <QString>

#include <optional>

namespace lw {

// The keyboard as the desktop has it now. A hotkey names a physical key (its keyboard
// usage code), so the key a user presses is the key that works whatever the layout; this
// says which physical key a key event came from and what that key's cap shows in the
// layout in effect ("Y" on a German layout for the key a US layout calls Z, "Я" on a
// Russian one). The process has one, which the runner puts into the application object's
// ServiceRegistry; without it (offscreen, tests) nothing is known and callers fall back to
// the US positions of the keys.
// Calls run on the UI thread.
class Keyboard : public QObject {
    Q_OBJECT

  public:
    Keyboard() = default;
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;
    ~Keyboard() override = default;

    // The physical key of a key event's native scan code; none for a key without a usage
    // code or when the platform cannot tell.
    [[nodiscard]] virtual std::optional<quint32> usageOfScanCode(quint32 nativeScanCode) const = 0;
    // What the key's cap shows in the layout in effect (not upper-cased); empty for a key
    // that types nothing printable there (F5, Enter) or an unknown key.
    [[nodiscard]] virtual QString keyLabel(quint32 usageCode) const = 0;
    // True when another application holds `chord` already, so registering it would fail.
    [[nodiscard]] virtual bool isHeldElsewhere(const GlobalKeyChord& chord) const = 0;

    // The keyboard of `scope`'s ServiceRegistry (that of the application object when
    // `scope` has none), or the one that knows nothing.
    [[nodiscard]] static Keyboard& of(const QObject* scope);

  Q_SIGNALS:
    // The layout in effect changed (another layout chosen, or the keymap replaced): key
    // labels read before may be stale.
    void layoutChanged();
};

} // namespace lw
