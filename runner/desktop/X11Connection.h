// SPDX-License-Identifier: MIT
#pragma once

#include <xcb/xcb.h>

namespace lw {

// Qt's own xcb connection and the root window of its default screen, when the
// application runs on X11 (platformName() "xcb"); null otherwise, never a dead display.
struct X11Connection {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;

    [[nodiscard]] explicit operator bool() const { return connection != nullptr; }

    [[nodiscard]] static X11Connection current();
};

} // namespace lw
