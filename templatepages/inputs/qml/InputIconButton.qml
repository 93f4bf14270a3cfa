// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import LanternWise.Controls

// The compact icon buttons inside the template inputs: 40 px square, a Material Icons glyph
// and a tooltip. An unavailable button is drawn muted and ignores presses, but keeps its
// tooltip ("Maximum reached"), which a disabled control would not show.
ToolButton {
    id: button

    property int codePoint: 0
    property int iconSize: 24
    property string tip: ""
    property bool available: true
    property color iconColor: Theme.onSurfaceVariant
    signal activated()

    implicitWidth: 40
    implicitHeight: 40
    padding: 0
    // The field's own box is its one Tab stop; its buttons are reached by mouse or by the
    // box's keys.
    focusPolicy: Qt.NoFocus
    down: available && pressed
    contentItem: Icon {
        codePoint: button.codePoint
        size: button.iconSize
        color: button.iconColor
        opacity: button.available ? 1 : 0.4
    }
    ToolTip.visible: hovered && tip !== ""
    ToolTip.text: tip
    ToolTip.delay: 500
    Accessible.name: tip
    onClicked: if (available) activated()
}
