// SPDX-License-Identifier: MIT
#include "runner/desktop/X11Queries.h"

#include <cstdlib>
#include <cstring>

namespace lw {

// Makes single requests to the X server and waits for each answer, keeping no state between calls.
// A failed request shows up as a null reply, or as an error for the checked one, and is turned
// into 0, nullopt, false or XCB_ATOM_NONE. Replies belong to the caller, so the needed field is
// copied out before the reply is freed.
quint32 X11Queries::activeWindow(const X11Connection& x11) {
    static const char kName[] = "_NET_ACTIVE_WINDOW";
    // The 1 asks for the atom only if it exists, so looking does not create it.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        x11.connection, xcb_intern_atom(x11.connection, 1, std::strlen(kName), kName), nullptr);
    if (!atom)
        return 0;
    const xcb_atom_t name = atom->atom;
    std::free(atom);
    if (name == XCB_ATOM_NONE)
        return 0;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        x11.connection, xcb_get_property(x11.connection, 0, x11.root, name, XCB_ATOM_WINDOW, 0, 1), nullptr);
    quint32 window = 0;
    // An unset property still gives a reply, with no type and no data, so type, format and length
    // are checked before reading.
    if (reply && reply->type == XCB_ATOM_WINDOW && reply->format == 32 &&
        xcb_get_property_value_length(reply) >= 4)
        window = *static_cast<const quint32*>(xcb_get_property_value(reply));
    std::free(reply);
    return window;
}

std::optional<QPoint> X11Queries::pointerPosition(const X11Connection& x11) {
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(x11.connection, xcb_query_pointer(x11.connection, x11.root), nullptr);
    std::optional<QPoint> position;
    if (reply && reply->same_screen)
        position = QPoint(reply->root_x, reply->root_y);
    std::free(reply);
    return position;
}

bool X11Queries::resetScreenSaver(const X11Connection& x11) {
    // Waits for the server's verdict; a null error means success.
    xcb_generic_error_t* error = xcb_request_check(
        x11.connection, xcb_force_screen_saver_checked(x11.connection, XCB_SCREEN_SAVER_RESET));
    std::free(error);
    return error == nullptr;
}

xcb_atom_t X11Queries::atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t out = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return out;
}

} // namespace lw
