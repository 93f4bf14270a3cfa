// SPDX-License-Identifier: MIT
#include "runner/WaylandSeatProbe.h"

#include <wayland-client.h>

#include <cstring>

namespace lw {

namespace {

// Tells whether a compositor offers a seat, over a connection of its own: the registry listener
// sets the caller's flag when a wl_seat global is announced.
void onGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    if (std::strcmp(interface, wl_seat_interface.name) == 0)
        *static_cast<bool*>(data) = true;
}

void onGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kListener{onGlobal, onGlobalRemove};

} // namespace

std::optional<bool> waylandCompositorHasSeat(const QString& display) {
    const QByteArray name = display.toLocal8Bit();
    // A null name lets libwayland choose the display itself.
    wl_display* connection = wl_display_connect(name.isEmpty() ? nullptr : name.constData());
    if (!connection)
        return std::nullopt;
    bool seat = false;
    wl_registry* registry = wl_display_get_registry(connection);
    wl_registry_add_listener(registry, &kListener, &seat);
    // The listener runs inside this round trip; the compositor announces its existing globals
    // before answering it, so `seat` is settled afterwards.
    const bool answered = wl_display_roundtrip(connection) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(connection);
    if (!answered)
        return std::nullopt;
    return seat;
}

} // namespace lw
