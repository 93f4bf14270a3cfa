// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material
import LanternWise.Controls

// The surface of a raised or filled button (a dialog's main action, a round button): its
// fill, a shadow, the press ripple and hover tint, without shader effects, so that it
// draws the same under Qt Quick's software renderer and OpenGL (Material's own loses its
// fill there).
Rectangle {
    id: surface

    required property T.Button control
    // The fill of an enabled button.
    property color fill: control.highlighted ? control.Material.highlightedButtonColor : control.Material.buttonColor
    property color rippleColor: control.Material.rippleColor
    // Material's resting and pressed elevation of a raised button; 0 for none.
    property int restingElevation: 2
    readonly property bool round: radius >= Math.min(width, height) / 2

    implicitWidth: 64
    implicitHeight: control.Material.buttonHeight
    radius: 2
    color: control.enabled || fill.a === 0 ? fill : control.Material.buttonDisabledColor

    ElevationShadow {
        radius: surface.radius
        elevation: !surface.control.enabled || surface.restingElevation === 0 ? 0
                 : surface.control.down ? surface.restingElevation + 6 : surface.restingElevation
    }
    InkRipple {
        anchors.fill: parent
        control: surface.control
        color: surface.rippleColor
        radius: surface.radius
        centred: surface.round
    }
}
