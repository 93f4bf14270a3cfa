// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import LanternWise.Controls

// A Material menu whose background and shadow draw without shader effects (see
// ElevationShadow): the same under Qt Quick's software renderer and OpenGL.
Menu {
    id: menu

    background: PopupBackground {
        implicitWidth: 200
        implicitHeight: menu.Material.menuItemHeight
        radius: 3
        color: menu.Material.dialogColor
        elevation: menu.Material.elevation
    }
}
