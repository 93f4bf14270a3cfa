// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace lw::test {

// Looks at the X server the way a window manager or taskbar would: finds a process's
// top-level window by name and pid, reads its geometry, map state and EWMH properties,
// and sends it the close request a window manager sends (WM_DELETE_WINDOW).
class X11Probe {
    template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
    template <typename T> static Reply<T> own(T* reply) { return Reply<T>(reply, &std::free); }

  public:
    struct WindowInfo {
        xcb_window_t id = 0;
        bool mapped = false;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    X11Probe() : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~X11Probe() { xcb_disconnect(m_connection); }
    X11Probe(const X11Probe&) = delete;
    X11Probe& operator=(const X11Probe&) = delete;

    [[nodiscard]] bool isConnected() const { return xcb_connection_has_error(m_connection) == 0; }

    [[nodiscard]] xcb_window_t root() const {
        return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }

    // The top-level window called `name` that belongs to process `pid`.
    [[nodiscard]] std::optional<WindowInfo> find(const QString& name, qint64 pid) {
        return first(name, pid, [](const WindowInfo&) { return true; });
    }

    // A mapped top-level window called `name` of process `pid` (a process may also have
    // hidden ones of that name).
    [[nodiscard]] std::optional<WindowInfo> findMapped(const QString& name, qint64 pid) {
        return first(name, pid, [](const WindowInfo& w) { return w.mapped; });
    }

    [[nodiscard]] WindowInfo info(xcb_window_t w) {
        WindowInfo out;
        out.id = w;
        auto geometry = own(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, w), nullptr));
        if (geometry) {
            out.x = geometry->x;
            out.y = geometry->y;
            out.width = geometry->width;
            out.height = geometry->height;
        }
        auto attributes = own(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, w), nullptr));
        out.mapped = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        return out;
    }

    // Names of the atoms in an ATOM list property such as _NET_WM_STATE.
    [[nodiscard]] QStringList atomNames(xcb_window_t w, const char* property) {
        QStringList out;
        auto reply = own(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, w, atom(property), XCB_ATOM_ATOM, 0, 64),
            nullptr));
        if (!reply || reply->format != 32)
            return out;
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i) {
            auto name = own(
                xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atoms[i]), nullptr));
            if (name)
                out << QString::fromLatin1(xcb_get_atom_name_name(name.get()),
                                           xcb_get_atom_name_name_length(name.get()));
        }
        return out;
    }

    [[nodiscard]] std::optional<quint32> cardinal(xcb_window_t w, xcb_atom_t property) {
        auto reply = own(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, w, property, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
            return std::nullopt;
        return *static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    }

    [[nodiscard]] std::optional<quint32> cardinal(xcb_window_t w, const char* property) {
        return cardinal(w, atom(property));
    }

    // The window a dialog is transient for (WM_TRANSIENT_FOR), or 0.
    [[nodiscard]] xcb_window_t transientFor(xcb_window_t w) {
        auto reply = own(xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1), nullptr));
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
            return 0;
        return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    }

    // What a window manager sends when the user clicks a close button.
    void requestClose(xcb_window_t w) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = w;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        xcb_flush(m_connection);
    }

    // The window's WM_NAME, as a taskbar shows it.
    [[nodiscard]] QString name(xcb_window_t w) { return text(w, XCB_ATOM_WM_NAME); }

    // Resizes the window as a user's drag through a window manager would end up doing.
    void resize(xcb_window_t w, quint32 width) {
        xcb_configure_window(m_connection, w, XCB_CONFIG_WINDOW_WIDTH, &width);
        xcb_flush(m_connection);
    }

  private:
    template <typename Accept>
    std::optional<WindowInfo> first(const QString& name, qint64 pid, Accept accept) {
        auto tree = own(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root()), nullptr));
        if (!tree)
            return std::nullopt;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        for (int i = 0; i < count; ++i) {
            const xcb_window_t w = children[i];
            if (cardinal(w, atom("_NET_WM_PID")) != std::optional<quint32>(quint32(pid)) ||
                text(w, XCB_ATOM_WM_NAME) != name)
                continue;
            if (const WindowInfo window = info(w); accept(window))
                return window;
        }
        return std::nullopt;
    }

    xcb_atom_t atom(const char* name) {
        auto reply = own(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    QString text(xcb_window_t w, xcb_atom_t property) {
        auto reply = own(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            nullptr));
        if (!reply)
            return {};
        return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                 xcb_get_property_value_length(reply.get()));
    }

    xcb_connection_t* m_connection;
};

} // namespace lw::test
