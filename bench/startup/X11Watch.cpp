// SPDX-License-Identifier: MIT
#include "bench/startup/X11Watch.h"

#include "bench/startup/ChildProcess.h"

#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <poll.h>
#include <unistd.h>

namespace lw::bench {

namespace {

// Watches and drives another program's window through its own X connection: finds the window,
// reports when it is mapped, unmapped or moved, and types key chords through XTEST. The
// constructor subscribes to events on the root window; they queue up until next() or drain() takes
// them, so draining first keeps old changes out of a measurement. Key presses and window changes
// are stamped with monotonicNs(), so one can be subtracted from the other. Other calls rely on
// isConnected() being true, as findWindow() uses m_screen unchecked. Replies are freed with
// free(), as xcb requires.
template <typename T> std::unique_ptr<T, decltype(&std::free)> own(T* reply) {
    return {reply, &std::free};
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto reply =
        own(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    // The atom is created when the server lacks it, so NONE comes back only for a failed request.
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

// With a null display name xcb takes the server from DISPLAY. It returns an object even on
// failure, which is why the destructor disconnects in either case.
X11Watch::X11Watch() : m_connection(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(m_connection))
        return;
    m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    // This mask on the root reports changes to its direct children only; a window placed inside a
    // window manager's frame would not show up in next().
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_screen->root, XCB_CW_EVENT_MASK, &mask);
    m_symbols = xcb_key_symbols_alloc(m_connection);
    // xcb buffers requests, so the subscription takes effect only once sent.
    xcb_flush(m_connection);
}

X11Watch::~X11Watch() {
    if (m_symbols)
        xcb_key_symbols_free(m_symbols);
    xcb_disconnect(m_connection);
}

bool X11Watch::isConnected() const {
    return m_screen && xcb_connection_has_error(m_connection) == 0;
}

int X11Watch::screenWidth() const {
    return m_screen ? m_screen->width_in_pixels : 0;
}

// Polls the root's children every 50 ms until one has both the pid and the exact name. A window
// that is not mapped yet is found too.
std::optional<xcb_window_t> X11Watch::findWindow(pid_t pid, const QString& name, int timeoutMs) {
    const xcb_atom_t pidAtom = atom(m_connection, "_NET_WM_PID");
    const qint64 deadline = monotonicNs() + qint64(timeoutMs) * 1000000;
    while (monotonicNs() < deadline) {
        auto tree =
            own(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_screen->root), nullptr));
        const xcb_window_t* children = tree ? xcb_query_tree_children(tree.get()) : nullptr;
        for (int i = 0; tree && i < xcb_query_tree_children_length(tree.get()); ++i) {
            auto pidReply = own(xcb_get_property_reply(
                m_connection,
                xcb_get_property(m_connection, 0, children[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
            // A missing property, or one of another type, comes back with no value; the length
            // test must precede reading the four bytes.
            if (!pidReply || xcb_get_property_value_length(pidReply.get()) < 4 ||
                *static_cast<const quint32*>(xcb_get_property_value(pidReply.get())) != quint32(pid))
                continue;
            // The limit of 64 counts 32-bit units, so up to 256 bytes of the name are fetched and
            // a longer one cannot match.
            auto nameReply =
                own(xcb_get_property_reply(m_connection,
                                           xcb_get_property(m_connection, 0, children[i], XCB_ATOM_WM_NAME,
                                                            XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
                                           nullptr));
            if (nameReply &&
                QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(nameReply.get())),
                                  xcb_get_property_value_length(nameReply.get())) == name)
                return children[i];
        }
        usleep(50000);
    }
    return std::nullopt;
}

bool X11Watch::isMapped(xcb_window_t window) {
    auto reply = own(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    // Viewable means the window and all its ancestors are mapped, which is stricter than having
    // been mapped itself.
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

void X11Watch::drain() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
        std::free(event);
}

// Returns the first change of this window and leaves later events queued for the next call; events
// of other windows are discarded on the way.
std::optional<X11Watch::Change> X11Watch::next(xcb_window_t window, int timeoutMs) {
    const qint64 deadline = monotonicNs() + qint64(timeoutMs) * 1000000;
    for (;;) {
        // The queue must be emptied before poll(): xcb may already have read events into memory,
        // and the descriptor would not signal those.
        while (xcb_generic_event_t* raw = xcb_poll_for_event(m_connection)) {
            auto event = own(raw);
            // The time is when the event was picked up here, not when the server made the change.
            const qint64 now = monotonicNs();
            // The top bit marks events sent by another client; clearing it turns 147 into 19, the
            // plain map notification.
            switch (event->response_type & ~0x80) {
            case XCB_MAP_NOTIFY:
                if (reinterpret_cast<xcb_map_notify_event_t*>(raw)->window == window)
                    return Change{Change::Mapped, now, 0};
                break;
            case XCB_UNMAP_NOTIFY:
                if (reinterpret_cast<xcb_unmap_notify_event_t*>(raw)->window == window)
                    return Change{Change::Unmapped, now, 0};
                break;
            case XCB_CONFIGURE_NOTIFY: {
                auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(raw);
                if (configure->window == window)
                    return Change{Change::Moved, now, configure->x};
                break;
            }
            default:
                break;
            }
        }
        const qint64 left = (deadline - monotonicNs()) / 1000000;
        if (left <= 0 || xcb_connection_has_error(m_connection))
            return std::nullopt;
        pollfd p{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        poll(&p, 1, int(left));
    }
}

// Takes the first of the keycodes that produce the keysym, or 0 when the keyboard has none.
xcb_keycode_t X11Watch::keycode(quint32 keysym) {
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
    const xcb_keycode_t code = codes ? codes[0] : 0;
    std::free(codes);
    return code;
}

void X11Watch::fake(quint8 type, xcb_keycode_t code) {
    // Only queues the request; the caller has to flush. The current-time value asks for no delay.
    xcb_test_fake_input(m_connection, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

qint64 X11Watch::typeChord(std::initializer_list<quint32> modifiers, quint32 key) {
    for (const quint32 m : modifiers)
        fake(XCB_KEY_PRESS, keycode(m));
    // The modifiers are in place before the clock starts.
    free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    // Looked up before the clock is read, because the first lookup may wait for the keyboard
    // mapping from the server.
    const xcb_keycode_t code = keycode(key);
    const qint64 pressed = monotonicNs();
    fake(XCB_KEY_PRESS, code);
    // Sends the press at once, so that the returned time is close to the moment it leaves.
    xcb_flush(m_connection);
    fake(XCB_KEY_RELEASE, code);
    // Releases each modifier too; otherwise it would stay held down for whatever is typed next.
    for (const quint32 m : modifiers)
        fake(XCB_KEY_RELEASE, keycode(m));
    xcb_flush(m_connection);
    return pressed;
}

} // namespace lw::bench
