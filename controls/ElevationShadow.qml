// SPDX-License-Identifier: MIT
import QtQuick

// The shadow of a raised surface (a popup, menu, dialog or button), drawn from a nine-patch
// image under its parent: the same under Qt Quick's software renderer and OpenGL, where
// Material's elevation effect is a shader, which the software renderer leaves out together
// with the item it decorates. Higher surfaces cast a darker shadow that falls further down.
BorderImage {
    id: shadow

    // Material's elevation: 0 (none) to 24 (a dialog).
    property int elevation: 8
    // The surface's corner radius: the shadow's corners stay inside its curve.
    property real radius: 0
    readonly property real level: Math.max(0, Math.min(elevation, 24)) / 24
    // How far the image reaches out past the surface: the blur falls off over the outer
    // 12 of its 24 border pixels, of which a low surface shows only the outer half.
    readonly property real inset: 6 + 6 * Math.min(1, elevation / 8) - Math.min(radius, 24) * 0.29

    z: -1
    visible: elevation > 0
    anchors.fill: parent
    anchors.leftMargin: -inset
    anchors.rightMargin: -inset
    anchors.topMargin: -inset + Math.round(1 + 7 * level)
    anchors.bottomMargin: -inset - Math.round(1 + 7 * level)
    opacity: 0.18 + 0.2 * level
    source: "img/shadow.png"
    border { left: 24; top: 24; right: 24; bottom: 24 }
    // Stretched and scaled with the popups as they open: filtered, not blocky.
    smooth: true
}
