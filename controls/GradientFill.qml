// SPDX-License-Identifier: MIT
import QtQuick
import LanternWise.Controls

// The tinted page background: a soft vertical wash from the primary colour through the
// surface to the secondary colour, tilted a little and mirrored right to left.
Item {
    id: fill

    // The area the wash is laid out on and where this item sits in it, so a strip of
    // background (a pinned top bar) lines up with the full-window wash behind it.
    property real areaWidth: width
    property real areaHeight: height
    property real offsetX: 0
    property real offsetY: 0
    property color baseColor: Theme.surface

    clip: true

    Rectangle {
        anchors.fill: parent
        color: fill.baseColor
    }
    Rectangle {
        readonly property real tilt: fill.LayoutMirroring.enabled ? 6 : -6
        x: -fill.offsetX - fill.areaWidth * 0.25
        y: -fill.offsetY - fill.areaHeight * 0.1
        width: fill.areaWidth * 1.5
        height: fill.areaHeight * 1.2
        rotation: tilt
        gradient: Gradient {
            GradientStop { position: 0.0; color: Theme.washTop }
            GradientStop { position: 0.45; color: fill.baseColor }
            GradientStop { position: 1.0; color: Theme.washBottom }
        }
    }
}
