// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import LanternWise.App

// A field as a plain text input: the control every field kind uses until it has its own.
TextField {
    id: input

    property var field: ({})
    property bool missing: false
    property bool preview: false
    signal edited(string text)

    readonly property bool multiLine: field.block === true
    implicitWidth: multiLine ? 10000 : Math.max(96, Math.min(320, contentWidth + leftPadding + rightPadding + 8))
    placeholderText: field.hint || ""
    readOnly: preview || field.readOnly === true
    font: Theme.bodyLarge
    color: Theme.onSurface
    placeholderTextColor: Theme.onSurfaceVariant
    selectByMouse: true
    topPadding: 2
    bottomPadding: 2
    verticalAlignment: TextInput.AlignVCenter
    leftPadding: 8
    rightPadding: 8
    Material.accent: missing ? Theme.error : Theme.primary
    background: Rectangle {
        radius: 6
        color: input.missing ? Qt.rgba(Theme.error.r, Theme.error.g, Theme.error.b, 0.08) : Theme.surfaceContainerHigh
        border.width: input.activeFocus || input.missing ? 2 : 1
        border.color: input.missing ? Theme.error : (input.activeFocus ? Theme.primary : Theme.outlineVariant)
    }
    onTextEdited: edited(text)
}
