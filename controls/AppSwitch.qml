// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import LanternWise.Controls

// A Material switch whose handle and its shadow draw without shader effects: the same
// under Qt Quick's software renderer and OpenGL (Material's handle is lost under the
// software renderer together with its shadow).
Switch {
    id: toggle

    // Its parts are named by id, so Qt builds it at once rather than deferred, as it always has here.
    // qmllint disable deferred-property-id
    indicator: Item {
        // qmllint enable deferred-property-id
        x: toggle.text ? (toggle.mirrored ? toggle.width - width - toggle.rightPadding : toggle.leftPadding)
                        : toggle.leftPadding + (toggle.availableWidth - width) / 2
        y: toggle.topPadding + (toggle.availableHeight - height) / 2
        // As Material's indicator names it.
        property alias handle: handle
        implicitWidth: 38
        implicitHeight: 32

        Rectangle {
            width: parent.width
            height: 14
            radius: height / 2
            y: (parent.height - height) / 2
            color: toggle.enabled ? (toggle.checked ? toggle.Material.switchCheckedTrackColor : toggle.Material.switchUncheckedTrackColor)
                                   : toggle.Material.switchDisabledTrackColor
        }
        InkRipple {
            control: toggle
            centred: true
            x: handle.x + handle.width / 2 - width / 2
            y: handle.y + handle.height / 2 - height / 2
            width: 28
            height: 28
            radius: 14
            color: toggle.checked ? toggle.Material.highlightedRippleColor : toggle.Material.rippleColor
        }
        Rectangle {
            id: handle
            x: Math.max(0, Math.min(parent.width - width, toggle.visualPosition * parent.width - width / 2))
            y: (parent.height - height) / 2
            width: 20
            height: 20
            radius: width / 2
            color: toggle.enabled ? (toggle.checked ? toggle.Material.switchCheckedHandleColor : toggle.Material.switchUncheckedHandleColor)
                                   : toggle.Material.switchDisabledHandleColor
            Behavior on x {
                enabled: !toggle.pressed
                SmoothedAnimation { duration: 300 }
            }
            // The shadow of Material's handle (elevation 1): a soft rim below it.
            Rectangle {
                z: -1
                x: -0.5
                y: 0.5
                width: parent.width + 1
                height: parent.height + 1
                radius: width / 2
                color: Qt.rgba(0, 0, 0, 0.16)
            }
            Rectangle {
                z: -2
                x: -1
                y: 1
                width: parent.width + 2
                height: parent.height + 2
                radius: width / 2
                color: Qt.rgba(0, 0, 0, 0.08)
            }
        }
    }
}
