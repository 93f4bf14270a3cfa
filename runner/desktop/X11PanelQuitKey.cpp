// SPDX-License-Identifier: MIT
#include "runner/desktop/X11PanelQuitKey.h"

#include "runner/desktop/X11Queries.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace lw {

namespace {

// Takes Control+Q from the X server for file panels that Qt does not draw. The constructor grabs
// each keycode that gives q and records the granted grabs in m_grabs, which the event filter
// matches presses against and the destructor releases. A matching press arrives with the keyboard
// stopped; panelHasTheKeys() then decides from the focused window whether it is consumed and
// quits, or is replayed to that window. Each matching press must be answered with
// xcb_allow_events, or the keyboard stays stopped.
constexpr xcb_keysym_t kKeysymQ = 0x0071;
// CapsLock and Mod2, where NumLock usually sits. With CapsLock on, Control gives the state 0x06,
// and masking leaves 0x04, the same as without it.
constexpr quint16 kIgnoredModifiers = XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2;

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Reads one 32-bit item, the length 1 being counted in 4-byte units. A missing property or one of
// another type comes back with a different type and gives nullopt. The caller names the type, so
// this reads window ids as well as numbers.
std::optional<quint32> cardinalOf(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 1), nullptr), &std::free);
    if (!reply || reply->type != type || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const quint32*>(xcb_get_property_value(reply.get()));
}

} // namespace

X11PanelQuitKey::X11PanelQuitKey(QWindow* appWindow, std::function<void()> quit)
    : m_x11(X11Connection::current()), m_appWindow(appWindow), m_quit(std::move(quit)) {
    if (!m_x11)
        return;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(m_x11.connection);
    // More than one key can give q, so this is a list ended by XCB_NO_SYMBOL, or null when there
    // is none.
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, kKeysymQ);
    for (const xcb_keycode_t* k = codes; k && *k != XCB_NO_SYMBOL; ++k)
        for (const quint16 extra : {quint16(0), quint16(XCB_MOD_MASK_LOCK), quint16(XCB_MOD_MASK_2),
                                    quint16(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2)}) {
            // The server compares modifiers exactly, so each state of the lock keys needs a grab
            // of its own.
            const auto modifiers = quint16(XCB_MOD_MASK_CONTROL | extra);
            // Refused when another program holds it: that press is then not ours to take.
            Reply<xcb_generic_error_t> error(
                xcb_request_check(m_x11.connection,
                                  xcb_grab_key_checked(m_x11.connection, 0, m_x11.root, modifiers, *k,
                                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC)),
                &std::free);
            // Only granted variants are kept, so matching and ungrabbing deal with grabs this
            // object really holds.
            if (!error)
                m_grabs.append(Grab{*k, modifiers});
        }
    std::free(codes);
    xcb_key_symbols_free(symbols);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11PanelQuitKey::~X11PanelQuitKey() {
    if (!m_x11)
        return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    // A press that came in just before, and was not answered, would leave the keyboard
    // stopped for every client: let it go on.
    if (!m_grabs.isEmpty())
        xcb_allow_events(m_x11.connection, XCB_ALLOW_ASYNC_KEYBOARD, XCB_CURRENT_TIME);
    for (const Grab& grab : std::as_const(m_grabs))
        xcb_ungrab_key(m_x11.connection, grab.keycode, m_x11.root, grab.modifiers);
    // Requests are buffered; without the flush the grabs could outlive the object until something
    // else is sent.
    xcb_flush(m_x11.connection);
}

bool X11PanelQuitKey::panelHasTheKeys() const {
    xcb_connection_t* c = m_x11.connection;
    Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr),
                                             &std::free);
    // With no focus, or focus that follows the pointer, there is no window to start the walk from.
    if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return false;
    const xcb_atom_t pidAtom = X11Queries::atom(c, "_NET_WM_PID");
    const auto appWindow = m_appWindow ? xcb_window_t(m_appWindow->winId()) : xcb_window_t(XCB_NONE);
    const auto ownPid = quint32(::getpid());
    // From the window with the keys up to the root: the first window that says whose it is.
    for (xcb_window_t w = focus->focus; w != XCB_NONE && w != m_x11.root;) {
        // Must come before the process id check, since Qt's own windows carry this process's id
        // too. handle() is tested first because winId() would create a native window for one that
        // has none.
        for (const QWindow* qtWindow : QGuiApplication::allWindows())
            if (qtWindow->handle() && xcb_window_t(qtWindow->winId()) == w)
                return false;
        // Recognises a panel run by another process, such as a portal's, by its being transient
        // for the application's window.
        if (appWindow != XCB_NONE &&
            cardinalOf(c, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW) == appWindow)
            return true;
        // The first process id found settles the matter, for or against; windows further up are
        // not asked.
        if (const std::optional<quint32> pid = cardinalOf(c, w, pidAtom, XCB_ATOM_CARDINAL))
            return *pid == ownPid;
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr),
                                           &std::free);
        // The window may have gone since the focus was read.
        if (!tree)
            break;
        w = tree->parent;
    }
    return false;
}

bool X11PanelQuitKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || m_grabs.isEmpty())
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
    // The grabs report to the root window, so a press reported to another window did not come from
    // them.
    if (key->event != m_x11.root)
        return false;
    const auto modifiers = quint16(key->state & ~kIgnoredModifiers);
    bool held = false;
    for (const Grab& grab : std::as_const(m_grabs))
        held = held || (grab.keycode == key->detail && (grab.modifiers & ~kIgnoredModifiers) == modifiers);
    if (!held)
        return false;
    // The keyboard stands still until this answer.
    const bool ours = panelHasTheKeys();
    // The asynchronous answer swallows the press and lets the keyboard run on; the replay has the
    // server deliver it again as if it were not grabbed.
    xcb_allow_events(m_x11.connection, ours ? XCB_ALLOW_ASYNC_KEYBOARD : XCB_ALLOW_REPLAY_KEYBOARD,
                     key->time);
    // Sent before m_quit runs, so the keyboard does not stay stopped while the application quits.
    xcb_flush(m_x11.connection);
    if (ours && m_quit)
        m_quit();
    // True in both cases: a replayed press reaches the focused window through the server, not
    // through Qt's handling of this event.
    return true;
}

} // namespace lw
