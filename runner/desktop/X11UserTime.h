// SPDX-License-Identifier: MIT
#pragma once

#include "runner/desktop/X11Connection.h"

#include <QtGlobal>

class QWindow;

namespace lw {

// The time of the latest user action the window answers, in the X server's clock: a
// window manager that prevents focus stealing gives the keys only to a window that asks
// for them with the time of the user action that made it ask. Qt knows the times of the
// events its own windows get, not of a hotkey it does not handle or of what the user did
// in a file panel drawn by another toolkit.
class X11UserTime {
  public:
    // Keeps `time` when it is later than the one kept (the clock wraps after 49 days).
    static void note(quint32 time);
    // The kept time; 0 (the X server's "now") when none was noted.
    [[nodiscard]] static quint32 latest();
    // Notes the X server's current time: the user acted just now, somewhere Qt does not see.
    static void noteNow(const X11Connection& x11);
    // The X server's current time, from a property change on a window of a connection of
    // its own (Qt's connection hands every event to Qt); 0 when it cannot be had.
    [[nodiscard]] static quint32 serverTime(const X11Connection& x11);

    // Asks the window manager to give the keys to `window` as the user's own wish
    // (_NET_ACTIVE_WINDOW from a pager or a hotkey, with latest() as its time, also written
    // as the window's user time), which a window manager that prevents focus stealing
    // grants; Qt asks as the application itself with the time of its own last event,
    // which such a window manager refuses after a hotkey or a file panel of another
    // toolkit. False when the window is not viewable yet (nobody manages it to give it
    // the keys) or without X11.
    static bool activate(QWindow& window);
};

} // namespace lw
