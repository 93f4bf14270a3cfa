// SPDX-License-Identifier: MIT
#include "runner/desktop/X11Connection.h"

#include <QGuiApplication>

namespace lw {

// Borrows the xcb connection Qt already holds and adds a root window from its setup data; off the
// xcb platform the result is empty.
X11Connection X11Connection::current() {
    X11Connection x;
    if (!qGuiApp || QGuiApplication::platformName() != QStringLiteral("xcb"))
        return x;
    auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!native || !native->connection())
        return x;
    x.connection = native->connection();
    const xcb_setup_t* setup = xcb_get_setup(x.connection);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    // x holds the connection already, so a fresh value is returned.
    if (!it.rem)
        return X11Connection{};
    x.root = it.data->root;
    return x;
}

} // namespace lw
