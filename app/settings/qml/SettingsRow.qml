// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import LanternWise.Controls

// One row of the settings list: leading icon, title, optional subtitle and the trailing
// part of its kind. Taps and switch moves go to the controller by the row's key.
ItemDelegate {
    id: tile

    required property var row
    property var controller
    signal tapped()

    readonly property color textColor: row.danger ? Theme.error : Theme.onSurface

    objectName: "row_" + row.key
    // A Tab stop (delegates take no keys by default): Space activates it, and a dialog it
    // opened gives the keys back to it.
    focusPolicy: Qt.StrongFocus
    height: Math.max(60, content.implicitHeight + 16)
    padding: 0
    onClicked: tile.tapped()

    Accessible.role: Accessible.Button
    // An item delegate names itself a list item again when a screen reader comes up.
    Accessible.onRoleChanged: if (Accessible.role !== Accessible.Button) Accessible.role = Accessible.Button
    Accessible.name: row.title
    Accessible.description: row.subtitle || ""
    Accessible.onPressAction: tile.tapped()

    // The style marks a focused row only by a faint tint; the ring reads on every card.
    FocusRing {
        objectName: "rowFocusRing"
        control: tile
        anchors.margins: 2
        radius: 12
        z: 1
    }

    // Its parts are named by id, so Qt builds it at once rather than deferred, as it always has here.
    // qmllint disable deferred-property-id
    contentItem: RowLayout {
        // qmllint enable deferred-property-id
        id: content
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 12
        spacing: 16

        Item {
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
            Icon {
                anchors.centerIn: parent
                size: 24
                color: tile.row.danger ? Theme.error : Theme.onSurfaceVariant
                codePoint: tile.row.kind === "sync" ? SettingsIcons.sync[tile.row.icon]
                         : tile.row.kind === "account" && tile.row.signedIn ? SettingsIcons.signedIn
                         : SettingsIcons.rowIcon(tile.row)
                rotation: tile.row.kind === "sync" && tile.controller && tile.controller.syncSpinning ? spin.angle : 0
            }
            Image {
                anchors.fill: parent
                visible: status === Image.Ready
                source: tile.row.avatar || ""
                fillMode: Image.PreserveAspectCrop
                onStatusChanged: if (status === Image.Error && tile.controller) tile.controller.avatarFailed(String(source))
            }
        }
        Column {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "rowTitle"
                width: parent.width
                text: tile.row.title
                font: Theme.bodyLarge
                color: tile.textColor
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            Label {
                objectName: "rowSubtitle"
                width: parent.width
                visible: text.length > 0
                text: tile.row.subtitle || ""
                font: Theme.bodyMedium
                color: tile.row.danger ? Theme.error : Theme.onSurfaceVariant
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
        }

        // switch rows
        AppSwitch {
            objectName: "switch_" + tile.row.key
            Accessible.name: tile.row.title
            visible: tile.row.kind === "switch"
            checked: tile.row.value
            onToggled: { const wanted = checked; checked = Qt.binding(() => tile.row.value); tile.controller.setSwitch(tile.row.key, wanted) }
        }
        // theme mode: light, system, dark
        Row {
            visible: tile.row.kind === "theme"
            spacing: 0
            Repeater {
                model: [ { mode: 1, glyph: SettingsIcons.themeLight, tip: "light" },
                         { mode: 0, glyph: SettingsIcons.themeSystem, tip: "system" },
                         { mode: 2, glyph: SettingsIcons.themeDark, tip: "dark" } ]
                delegate: ToolButton {
                    id: themeButton
                    required property var modelData
                    objectName: "themeButton_" + modelData.tip
                    checkable: false
                    highlighted: tile.controller && tile.controller.themeMode === modelData.mode
                    ToolTip.text: tile.controller ? tile.controller.texts[modelData.tip] : ""
                    ToolTip.visible: hovered
                    Accessible.name: ToolTip.text
                    contentItem: Icon { codePoint: themeButton.modelData.glyph; size: 22; color: themeButton.highlighted ? Theme.primary : Theme.onSurfaceVariant }
                    background: Rectangle { radius: 18; color: themeButton.highlighted ? Theme.secondaryContainer : "transparent" }
                    onClicked: tile.controller.chooseThemeMode(modelData.mode)
                }
            }
        }
        // window side: "Left" stays on the left of the screen in both directions
        Row {
            visible: tile.row.kind === "side"
            LayoutMirroring.enabled: false
            Repeater {
                model: [ { right: false, key: "left" }, { right: true, key: "right" } ]
                delegate: Button {
                    required property var modelData
                    objectName: "sideButton_" + modelData.key
                    flat: true
                    highlighted: tile.row.value === modelData.right
                    text: tile.controller ? tile.controller.texts[modelData.key] : ""
                    onClicked: tile.controller.chooseWindowSide(modelData.right)
                }
            }
        }
        // accent colour swatch
        Rectangle {
            objectName: "accentSwatch"
            visible: tile.row.kind === "accent"
            width: 48; height: 48; radius: 24
            color: tile.controller ? tile.controller.accentColor : "transparent"
            border.width: 1
            border.color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.2)
        }
        // hotkey as key caps
        KeyCapView {
            visible: tile.row.kind === "hotkey"
            // Key caps read in the order of the keys in both directions.
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            keyCaps: tile.controller ? tile.controller.hotkeyCaps : []
        }
        // account and sync buttons
        Button {
            objectName: "button_" + tile.row.key
            visible: (tile.row.kind === "account" || tile.row.kind === "sync") && (tile.row.button || "").length > 0
            flat: true
            text: tile.row.button || ""
            onClicked: tile.tapped()
        }
    }

    // Two turns against the clock in 2 s, easing in and out.
    QtObject {
        id: spin
        property real angle: 0
        property NumberAnimation run: NumberAnimation {
            target: spin; property: "angle"; from: 0; to: -720; duration: 2000
            easing.type: Easing.BezierSpline; easing.bezierCurve: [0.42, 0.0, 0.58, 1.0, 1, 1]
            running: tile.controller && tile.controller.syncSpinning
        }
    }
}
