// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material

// The press ripple and hover tint of a control's surface: a circle that grows from where it
// was pressed and fades when released, over a tint while hovered or focused. Plain
// rectangles inside its own bounds, so that it draws in place under Qt Quick's software
// renderer too (Material's Ripple is drawn at the window's corner there where it is clipped).
Item {
    id: ink

    required property T.AbstractButton control
    property color color: control.Material.rippleColor
    // The surface's corner radius, for the tint.
    property real radius: 0
    // A round surface: the wave grows from its centre and stays inside the circle.
    property bool centred: false
    readonly property bool active: control.enabled && (control.down || control.visualFocus || control.hovered)

    clip: !centred

    Rectangle {
        anchors.fill: parent
        radius: ink.radius
        color: ink.color
        opacity: ink.active ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }
    Rectangle {
        id: wave
        readonly property real reach: ink.centred ? Math.min(ink.width, ink.height)
                                                  : 2 * Math.hypot(Math.max(ink.control.pressX, ink.width - ink.control.pressX),
                                                                   Math.max(ink.control.pressY, ink.height - ink.control.pressY))
        width: reach
        height: reach
        radius: reach / 2
        x: (ink.centred ? ink.width / 2 : ink.control.pressX) - reach / 2
        y: (ink.centred ? ink.height / 2 : ink.control.pressY) - reach / 2
        color: ink.color
        opacity: 0
        scale: 0
        states: State {
            name: "pressed"
            when: ink.control.pressed
            PropertyChanges { wave.opacity: 1; wave.scale: 1 }
        }
        transitions: [
            Transition {
                to: "pressed"
                SequentialAnimation {
                    PropertyAction { target: wave; properties: "opacity"; value: 1 }
                    NumberAnimation { target: wave; property: "scale"; from: 0.1; to: 1; duration: 300; easing.type: Easing.OutCubic }
                }
            },
            Transition {
                from: "pressed"
                NumberAnimation { target: wave; property: "opacity"; to: 0; duration: 300 }
            }
        ]
    }
}
