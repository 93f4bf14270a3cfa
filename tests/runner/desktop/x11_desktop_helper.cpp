// SPDX-License-Identifier: MIT
// Small X clients for the X11 scripts here (the real desktop, the hotkey layouts, the
// screens the window follows):
//   grab-key          holds Super+Shift+P on the root window, as another program that
//                     took the combination would; prints "grabbed" and waits to be killed
//   window X Y W H    maps an ordinary window to click on ("Elsewhere"); waits to be killed
//   tray-icon PID     prints the id of the viewable XEmbed tray icon of process PID (a
//                     window with _XEMBED_INFO embedded in a tray host); exit 1 without one
//   keyboard-free     exit 0 when no client holds the whole keyboard (a grab of it
//                     succeeds and is let go at once), 1 while one does
//   activations       prints "ready TIME" (the X server's time now), then for every
//                     _NET_ACTIVE_WINDOW request sent to the window manager "request
//                     WINDOW SOURCE TIME"; waits to be killed
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

constexpr xcb_keysym_t kKeysymP = 0x0070;

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

void waitForSignal() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    int sig = 0;
    sigwait(&set, &sig);
}

int grabKey(xcb_connection_t* c, xcb_window_t root) {
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, kKeysymP);
    if (!codes || codes[0] == XCB_NO_SYMBOL) {
        std::fprintf(stderr, "no keycode for P\n");
        return 1;
    }
    const auto modifiers = uint16_t(XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT);
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_grab_key_checked(c, 1, root, modifiers, codes[0], XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    std::free(codes);
    xcb_key_symbols_free(symbols);
    if (error) {
        std::fprintf(stderr, "grab refused\n");
        std::free(error);
        return 1;
    }
    std::printf("grabbed\n");
    std::fflush(stdout);
    waitForSignal();
    return 0;
}

int window(xcb_connection_t* c, const xcb_screen_t* screen, int x, int y, int w, int h) {
    const xcb_window_t win = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, win, screen->root, int16_t(x), int16_t(y), uint16_t(w),
                      uint16_t(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const char name[] = "Elsewhere";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof(name) - 1,
                        name);
    // Asks the window manager to place it where it was created.
    uint32_t hints[18] = {};
    hints[0] = 1 | 4; // USPosition | PPosition
    hints[1] = uint32_t(x);
    hints[2] = uint32_t(y);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                        18, hints);
    xcb_map_window(c, win);
    xcb_flush(c);
    std::printf("%u\n", win);
    std::fflush(stdout);
    waitForSignal();
    return 0;
}

bool hasProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
    auto* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
    const bool present = reply && reply->type != XCB_ATOM_NONE;
    std::free(reply);
    return present;
}

long pidOf(xcb_connection_t* c, xcb_window_t w, xcb_atom_t pidAtom) {
    auto* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    long pid = -1;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        pid = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return pid;
}

bool viewable(xcb_connection_t* c, xcb_window_t w) {
    auto* reply = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool out = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return out;
}

// Tray icons are small; the application's panel (framed by the window manager, so not
// a child of the root either) is hundreds of pixels wide.
bool iconSized(xcb_connection_t* c, xcb_window_t w) {
    auto* reply = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    const bool out = reply && reply->width > 0 && reply->width <= 64 && reply->height <= 64;
    std::free(reply);
    return out;
}

// Depth-first: an embedded icon is a grandchild or deeper of the root.
xcb_window_t findTrayIcon(xcb_connection_t* c, xcb_window_t parent, xcb_window_t root, long pid,
                          xcb_atom_t pidAtom, xcb_atom_t xembed) {
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr);
    if (!tree)
        return 0;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    xcb_window_t found = 0;
    for (int i = 0; i < count && !found; ++i) {
        const xcb_window_t w = children[i];
        if (parent != root && hasProperty(c, w, xembed) && pidOf(c, w, pidAtom) == pid && viewable(c, w) &&
            iconSized(c, w))
            found = w;
        else
            found = findTrayIcon(c, w, root, pid, pidAtom, xembed);
    }
    std::free(tree);
    return found;
}

// Whether the keyboard can be grabbed now: not while another client (a recorder taking
// every key) holds it.
int keyboardFree(xcb_connection_t* c, xcb_window_t root) {
    auto* reply = xcb_grab_keyboard_reply(
        c, xcb_grab_keyboard(c, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr);
    const bool free = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    if (free) {
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        xcb_flush(c);
    }
    return free ? 0 : 1;
}

// The requests reach every client that listens to the root's structure, the window
// manager first among them.
int activations(xcb_connection_t* c, xcb_window_t root) {
    const xcb_atom_t active = atom(c, "_NET_ACTIVE_WINDOW");
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    // The server's time now: a property change on a window of this client.
    const xcb_window_t probe = xcb_generate_id(c);
    const uint32_t probeMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, 0, probe, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_EVENT_MASK, &probeMask);
    xcb_change_property(c, XCB_PROP_MODE_APPEND, probe, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
    xcb_flush(c);
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const int type = event->response_type & ~0x80;
        if (type == XCB_PROPERTY_NOTIFY &&
            reinterpret_cast<xcb_property_notify_event_t*>(event)->window == probe) {
            std::printf("ready %u\n", reinterpret_cast<xcb_property_notify_event_t*>(event)->time);
            std::fflush(stdout);
        } else if (type == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            if (message->type == active && message->format == 32) {
                std::printf("request %u %u %u\n", message->window, message->data.data32[0],
                            message->data.data32[1]);
                std::fflush(stdout);
            }
        }
        std::free(event);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: %s grab-key | window X Y W H | tray-icon PID | keyboard-free | activations\n",
                     argv[0]);
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cannot connect to the X server\n");
        return 2;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const std::string mode = argv[1];
    int rc = 2;
    if (mode == "grab-key") {
        rc = grabKey(c, screen->root);
    } else if (mode == "window" && argc == 6) {
        rc =
            window(c, screen, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    } else if (mode == "activations") {
        rc = activations(c, screen->root);
    } else if (mode == "keyboard-free") {
        rc = keyboardFree(c, screen->root);
    } else if (mode == "tray-icon" && argc == 3) {
        const xcb_window_t icon = findTrayIcon(c, screen->root, screen->root, std::atol(argv[2]),
                                               atom(c, "_NET_WM_PID"), atom(c, "_XEMBED_INFO"));
        if (icon)
            std::printf("%u\n", icon);
        rc = icon ? 0 : 1;
    }
    xcb_disconnect(c);
    return rc;
}
