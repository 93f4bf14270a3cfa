// SPDX-License-Identifier: MIT
import QtQuick

// The background of a popup, menu or dialog: its surface and its shadow, without shader
// effects, so that it draws the same under Qt Quick's software renderer and OpenGL.
Rectangle {
    id: surface

    property alias elevation: shadow.elevation

    radius: 4
    ElevationShadow {
        id: shadow
        radius: surface.radius
    }
}
