// SPDX-License-Identifier: MIT
#include "runner/X11PanelHints.h"

#include "runner/desktop/X11UserTime.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace lw {

namespace {

// Talks to the X server over Qt's own xcb connection, to make a window behave like a panel and to
// learn what other panels take. A window's hints go one of two ways: applyBeforeMap() writes the
// properties itself, while requestWhileMapped() asks the window manager by message. struts()
// collects the docks' reserved room, and isWorkAreaChange() picks out the events after which that
// room may differ. The functions that query or change windows do nothing or return nullopt without
// an X11 connection.
constexpr quint32 kAllDesktops = 0xFFFFFFFF;
// _NET_WM_STATE client message action.
constexpr quint32 kNetWmStateAdd = 1;
// Source indication: a normal application.
constexpr quint32 kSourceApplication = 1;

// Null without an application object or on another platform, since Qt then has no X11 interface to
// give. The connection belongs to Qt and must not be closed here.
xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Creates the atom if the server does not know it yet, so XCB_ATOM_NONE means that the request
// failed. The call waits for its reply, one round trip per name.
xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

struct Atoms {
    xcb_atom_t state;
    xcb_atom_t desktop;
    xcb_atom_t type;
    xcb_atom_t normalType;
    std::array<xcb_atom_t, 3> panelStates;
};

// Seven names, so seven round trips a call. The order of panelStates matters: requestWhileMapped()
// picks its entries by index.
Atoms atoms(xcb_connection_t* c) {
    return Atoms{internAtom(c, "_NET_WM_STATE"),
                 internAtom(c, "_NET_WM_DESKTOP"),
                 internAtom(c, "_NET_WM_WINDOW_TYPE"),
                 internAtom(c, "_NET_WM_WINDOW_TYPE_NORMAL"),
                 {internAtom(c, "_NET_WM_STATE_SKIP_TASKBAR"), internAtom(c, "_NET_WM_STATE_SKIP_PAGER"),
                  internAtom(c, "_NET_WM_STATE_STICKY")}};
}

xcb_window_t rootOf(xcb_connection_t* c) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    return xcb_setup_roots_iterator(setup).data->root;
}

// Requests to a window manager go to the root window, while event.window names the window they are
// about.
void sendToRoot(xcb_connection_t* c, xcb_window_t window, xcb_atom_t type, std::array<quint32, 5> data) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    for (std::size_t i = 0; i < data.size(); ++i)
        event.data.data32[i] = data[i];
    // The two masks deliver the event to whoever manages the root's children, that is the window
    // manager.
    xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

} // namespace

bool X11PanelHints::isAvailable() {
    return QGuiApplication::platformName() == QLatin1String("xcb") && connection() != nullptr;
}

void X11PanelHints::applyBeforeMap(QWindow& window, bool ordinary) {
    xcb_connection_t* c = isAvailable() ? connection() : nullptr;
    if (!c)
        return;
    // winId() creates the native window if there is none yet, so the properties have something to
    // sit on.
    const auto id = static_cast<xcb_window_t>(window.winId());
    const Atoms a = atoms(c);

    // Qt merges its own states (above, modal, ...) into what it finds on the window, so
    // ours must be in the property before Qt maps the window.
    std::vector<xcb_atom_t> states;
    const xcb_get_property_cookie_t cookie = xcb_get_property(c, 0, id, a.state, XCB_ATOM_ATOM, 0, 1024);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, cookie, nullptr), &std::free);
    if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        // The length is in bytes and an atom takes four: 12 bytes are three states.
        states.assign(values, values + xcb_get_property_value_length(reply.get()) / 4);
    }
    // States already there are not added twice, so calling this again writes the same list.
    for (const xcb_atom_t s : a.panelStates)
        if (s != XCB_ATOM_NONE && std::find(states.begin(), states.end(), s) == states.end())
            states.push_back(s);
    // Replaces the whole property, which is why the states found above had to be read and carried
    // over.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, a.state, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(states.size()), states.data());
    // On a desktop property this value means every desktop.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, a.desktop, XCB_ATOM_CARDINAL, 32, 1, &kAllDesktops);
    // Qt writes the type only when the window is made or its flags change, not at a show.
    if (ordinary && a.type != XCB_ATOM_NONE && a.normalType != XCB_ATOM_NONE)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, a.type, XCB_ATOM_ATOM, 32, 1, &a.normalType);
    // xcb buffers requests, and no reply is awaited after these writes, so they are pushed out
    // here.
    xcb_flush(c);
}

// The place of the window's own top left corner on the root window, in the X server's pixels and
// not in Qt's logical ones. Nullopt unless the window and its ancestors are mapped.
std::optional<QPoint> X11PanelHints::viewablePosition(QWindow& window) {
    xcb_connection_t* c = isAvailable() ? connection() : nullptr;
    if (!c)
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window.winId());
    // Both requests go out before either reply is awaited, which saves a round trip.
    const xcb_get_window_attributes_cookie_t attributesCookie = xcb_get_window_attributes(c, id);
    const xcb_translate_coordinates_cookie_t placeCookie = xcb_translate_coordinates(c, id, rootOf(c), 0, 0);
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(c, attributesCookie, nullptr), &std::free);
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> place(
        xcb_translate_coordinates_reply(c, placeCookie, nullptr), &std::free);
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || !place)
        return std::nullopt;
    return QPoint(place->dst_x, place->dst_y);
}

std::optional<bool> X11PanelHints::pointerButtonsDown() {
    xcb_connection_t* c = isAvailable() ? connection() : nullptr;
    if (!c)
        return std::nullopt;
    std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, rootOf(c)), nullptr), &std::free);
    if (!reply)
        return std::nullopt;
    // Left, middle and right button only. The mask also holds modifier keys and wheel buttons, so
    // a held Shift alone gives false.
    constexpr uint16_t kButtons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3;
    return (reply->mask & kButtons) != 0;
}

std::optional<X11PanelHints::Struts> X11PanelHints::struts() {
    xcb_connection_t* c = isAvailable() ? connection() : nullptr;
    if (!c)
        return std::nullopt;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t clientList = internAtom(c, "_NET_CLIENT_LIST");
    const xcb_atom_t partial = internAtom(c, "_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t whole = internAtom(c, "_NET_WM_STRUT");
    // Window managers often put clients inside frames, where the root's children alone would miss
    // them; the client list in turn lacks windows the manager does not list. Both are therefore
    // read.
    const xcb_query_tree_cookie_t treeCookie = xcb_query_tree(c, screen->root);
    const xcb_get_property_cookie_t listCookie =
        xcb_get_property(c, 0, screen->root, clientList, XCB_ATOM_WINDOW, 0, 4096);
    std::vector<xcb_window_t> windows;
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(c, treeCookie, nullptr), &std::free);
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        windows.assign(children, children + xcb_query_tree_children_length(tree.get()));
    }
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> list(
        xcb_get_property_reply(c, listCookie, nullptr), &std::free);
    if (list && list->type == XCB_ATOM_WINDOW && list->format == 32) {
        const auto* clients = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
        windows.insert(windows.end(), clients, clients + xcb_get_property_value_length(list.get()) / 4);
    }
    // A dock may be in both lists. unique() drops only neighbouring duplicates, so the sort must
    // come first; otherwise such a dock would be asked, and its strut returned, twice.
    std::sort(windows.begin(), windows.end());
    windows.erase(std::unique(windows.begin(), windows.end()), windows.end());

    // All questions first, then the answers: one round trip for every window together.
    struct Asked {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_property_cookie_t partial;
        xcb_get_property_cookie_t whole;
    };
    std::vector<Asked> asked;
    asked.reserve(windows.size());
    for (const xcb_window_t w : windows)
        asked.push_back({xcb_get_window_attributes(c, w),
                         xcb_get_property(c, 0, w, partial, XCB_ATOM_CARDINAL, 0, 12),
                         xcb_get_property(c, 0, w, whole, XCB_ATOM_CARDINAL, 0, 4)});
    // Gives exactly `count` values or an empty list. Twelve values need 48 bytes, so a shorter
    // partial strut counts as absent and the older property can step in.
    const auto values = [c](xcb_get_property_cookie_t cookie, int count) {
        QList<quint32> out;
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(c, cookie, nullptr), &std::free);
        if (reply && reply->type == XCB_ATOM_CARDINAL && reply->format == 32 &&
            xcb_get_property_value_length(reply.get()) >= count * 4) {
            const auto* v = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
            out = QList<quint32>(v, v + count);
        }
        return out;
    };
    Struts out{QSize(screen->width_in_pixels, screen->height_in_pixels), {}};
    for (const Asked& a : asked) {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(c, a.attributes, nullptr), &std::free);
        // Both replies are fetched before an unmapped window is skipped, because xcb keeps an
        // unfetched reply in memory.
        QList<quint32> strut = values(a.partial, 12);
        const QList<quint32> older = values(a.whole, 4);
        // A window manager counts the room of mapped docks only.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        // The partial form wins, as it says which stretch of the edge is taken. The four older
        // values make fromValues() reserve the whole edge.
        if (strut.isEmpty())
            strut = older;
        if (!strut.isEmpty())
            out.struts.append(ScreenStrut::fromValues(strut));
    }
    return out;
}

// The client list counts as well as the work area, since a dock that comes or goes changes what
// struts() finds.
bool X11PanelHints::isWorkAreaChange(const QByteArray& eventType, void* message) {
    if (eventType != "xcb_generic_event_t" || !isAvailable())
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks an event sent by another client: 156 and 28 are both a property
    // notify.
    if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
        return false;
    xcb_connection_t* c = connection();
    const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if (property->window != rootOf(c))
        return false;
    // Looked up at the first property change on the root and then kept, so later events cost no
    // round trip.
    static const xcb_atom_t workArea = internAtom(c, "_NET_WORKAREA");
    static const xcb_atom_t clientList = internAtom(c, "_NET_CLIENT_LIST");
    return property->atom == workArea || property->atom == clientList;
}

// Passes on the server's time of key and button events only; pointer motion does not count as
// input here.
void X11PanelHints::noteUserInput(const QByteArray& eventType, void* message) {
    if (eventType != "xcb_generic_event_t")
        return;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & ~0x80) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
        // The four share their layout up to the time.
        X11UserTime::note(reinterpret_cast<const xcb_key_press_event_t*>(event)->time);
        break;
    default:
        break;
    }
}

// Once a window is mapped its state is the window manager's to change, so this asks by message
// where applyBeforeMap() writes the properties.
void X11PanelHints::requestWhileMapped(QWindow& window) {
    xcb_connection_t* c = isAvailable() ? connection() : nullptr;
    if (!c)
        return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const Atoms a = atoms(c);
    // One state message has room for two atoms, so the three states take two messages; the second
    // leaves its other slot 0.
    sendToRoot(c, id, a.state, {kNetWmStateAdd, a.panelStates[0], a.panelStates[1], kSourceApplication, 0});
    sendToRoot(c, id, a.state, {kNetWmStateAdd, a.panelStates[2], 0, kSourceApplication, 0});
    sendToRoot(c, id, a.desktop, {kAllDesktops, kSourceApplication, 0, 0, 0});
    xcb_flush(c);
}

} // namespace lw
