// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

#include <sys/types.h>
#include <xcb/xcb.h>

struct _XCBKeySymbols;

namespace lw::bench {

// The benchmark's own view of the X server: finds a process's top-level window, watches
// the map, unmap and move notifications of the root window's children as they arrive
// (stamped with the time they were read), and types key chords through XTEST.
class X11Watch {
  public:
    struct Change {
        enum Kind { Mapped, Unmapped, Moved } kind;
        qint64 ns = 0;
        int x = 0;
    };

    X11Watch();
    ~X11Watch();
    X11Watch(const X11Watch&) = delete;
    X11Watch& operator=(const X11Watch&) = delete;

    [[nodiscard]] bool isConnected() const;
    [[nodiscard]] int screenWidth() const;

    // A top-level window of `pid` called `name`, waiting up to timeoutMs for it.
    std::optional<xcb_window_t> findWindow(pid_t pid, const QString& name, int timeoutMs);
    [[nodiscard]] bool isMapped(xcb_window_t window);
    // Drops every notification received so far.
    void drain();
    // The next notification about `window`, waiting up to timeoutMs.
    std::optional<Change> next(xcb_window_t window, int timeoutMs);

    // Presses the modifiers, then the key (the moment returned, CLOCK_MONOTONIC), and
    // releases all of them again. Keys are X keysyms.
    qint64 typeChord(std::initializer_list<quint32> modifiers, quint32 key);

  private:
    xcb_keycode_t keycode(quint32 keysym);
    void fake(quint8 type, xcb_keycode_t code);

    xcb_connection_t* m_connection = nullptr;
    xcb_screen_t* m_screen = nullptr;
    _XCBKeySymbols* m_symbols = nullptr;
};

} // namespace lw::bench
