// SPDX-License-Identifier: MIT
#include "runner/desktop/X11UserTime.h"

#include "runner/desktop/X11Queries.h"

#include <QWindow>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace lw {

namespace {

// Keeps the latest user action's time in one value for the whole process and uses it to ask the
// window manager for the keys. note() feeds the value, directly or through noteNow() with a time
// fetched by serverTime(), and activate() reads it through latest(). So the action has to be noted
// before activate() is called. Zero means that no time is known.
quint32 gLatest = 0;
// Source indication of _NET_ACTIVE_WINDOW: a pager or another tool acting for the user.
constexpr quint32 kSourceUser = 2;

} // namespace

void X11UserTime::note(quint32 time) {
    if (time == 0)
        return;
    // The signed difference keeps the order right when the clock wraps: with 0xFFFFFFF0 kept, a
    // new time of 0x10 differs by 32 and is taken, while the reverse gives -32 and is dropped.
    if (gLatest == 0 || qint32(time - gLatest) > 0)
        gLatest = time;
}

quint32 X11UserTime::latest() {
    return gLatest;
}

// When the server's time cannot be had, note() receives 0 and the kept time stays.
void X11UserTime::noteNow(const X11Connection& x11) {
    note(serverTime(x11));
}

quint32 X11UserTime::serverTime(const X11Connection& x11) {
    if (!x11)
        return 0;
    // A connection of its own to the same display: the property's event is waited for
    // here without taking one of Qt's events.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    // A failed connection is normally still an object, which has to be disconnected to be
    // released.
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return 0;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // The window is never mapped. It selects property events at creation, so the change below
    // cannot be missed.
    xcb_create_window(c, 0, window, screen->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    const char value = 0;
    // Appending zero bytes leaves the property's content alone but still makes the server send a
    // PropertyNotify stamped with its time.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, &value);
    xcb_flush(c);
    quint32 time = 0;
    // The wait returns null when the connection breaks, which ends the loop with time still 0.
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
        if ((event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY) {
            time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
            break;
        }
    }
    xcb_destroy_window(c, window);
    xcb_disconnect(c);
    return time;
}

bool X11UserTime::activate(QWindow& window) {
    const X11Connection x11 = X11Connection::current();
    if (!x11 || !window.handle())
        return false;
    xcb_connection_t* c = x11.connection;
    const auto id = static_cast<xcb_window_t>(window.winId());
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr), &std::free);
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return false;
    const quint32 time = latest();
    // A user time of 0 on a window tells window managers not to focus it when it is mapped, so an
    // unknown time is not written.
    if (time != 0) {
        // Qt keeps the user time on a window of its own when it made one.
        xcb_window_t timeWindow = id;
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(c,
                                   xcb_get_property(c, 0, id, X11Queries::atom(c, "_NET_WM_USER_TIME_WINDOW"),
                                                    XCB_ATOM_WINDOW, 0, 1),
                                   nullptr),
            &std::free);
        if (reply && reply->type == XCB_ATOM_WINDOW && reply->format == 32 &&
            xcb_get_property_value_length(reply.get()) >= 4)
            timeWindow = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
        // Written before the message below on the same connection, so the server handles the new
        // user time first.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, timeWindow, X11Queries::atom(c, "_NET_WM_USER_TIME"),
                            XCB_ATOM_CARDINAL, 32, 1, &time);
    }
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = X11Queries::atom(c, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = kSourceUser;
    event.data.data32[1] = time;
    // Sent to the root window with the two substructure masks, which is where a window manager
    // listens for such requests.
    xcb_send_event(c, 0, x11.root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
    // True means that the request was sent, not that the window has the keys.
    return true;
}

} // namespace lw
