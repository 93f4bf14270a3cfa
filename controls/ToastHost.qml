// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import LanternWise.Controls

// Shows the toast of the Toasts singleton as a floating bar lined up with the page body.
Item {
    id: host

    readonly property var body: PageLayout.computeBodyInsets(width)
    // Over a modal popup the host fills the overlay: only the bar may count as under the
    // pointer, or the overlay takes every wheel step for one aimed outside the popup and
    // the popup's lists no longer scroll.
    containmentMask: bar

    Rectangle {
        id: bar
        objectName: "toast"

        readonly property color textColor: Toasts.error ? Theme.onError : Theme.onInverseSurface

        visible: Toasts.visible
        x: host.body.left + 8
        width: host.width - host.body.left - host.body.right - 16
        y: host.height - height - Toasts.bottomMargin + drag.translation.y
        height: row.implicitHeight + 12 + (progress.visible ? progress.height + 6 : 0)
        radius: 4
        color: Toasts.error ? Theme.error : Theme.inverseSurface
        opacity: visible ? 1 : 0

        // Each new toast appears at once in place of the previous one.
        Behavior on opacity { NumberAnimation { duration: 150 } }

        RowLayout {
            id: row
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: 16
            anchors.rightMargin: Toasts.showCloseIcon || Toasts.actionLabel.length > 0 ? 4 : 16
            anchors.topMargin: 6
            spacing: 10

            Icon {
                codePoint: Toasts.error ? Icons.error : Icons.info
                size: 20
                color: bar.textColor
            }
            Label {
                objectName: "toastText"
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.bottomMargin: 8
                text: Toasts.message
                // Messages may quote names and error details: never markup.
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodyMedium
                color: bar.textColor
            }
            // A click on the message's buttons leaves the keys with the page: the message
            // goes by itself, and keys given to it would reach no page.
            Button {
                visible: Toasts.actionLabel.length > 0
                focusPolicy: Qt.NoFocus
                flat: true
                font: Theme.labelLarge
                text: Toasts.actionLabel
                Material.foreground: Toasts.error ? Theme.onError : Theme.inversePrimary
                onClicked: Toasts.triggerAction()
            }
            ToolButton {
                visible: Toasts.showCloseIcon
                focusPolicy: Qt.NoFocus
                implicitWidth: 40
                implicitHeight: 40
                contentItem: Icon { codePoint: Icons.close; size: 20; color: bar.textColor }
                onClicked: Toasts.hide()
            }
        }

        // How far a long piece of work has come (an import), under its message.
        ProgressBar {
            id: progress
            objectName: "toastProgress"
            visible: Toasts.progress >= 0
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.bottomMargin: 8
            from: 0
            to: 1
            value: Math.max(0, Toasts.progress)
            Material.accent: Toasts.error ? Theme.onError : Theme.inversePrimary
            Accessible.name: Toasts.message
        }

        // Swiping the toast up or down dismisses it.
        DragHandler {
            id: drag
            xAxis.enabled: false
            target: null
            onActiveChanged: if (!active && Math.abs(translation.y) > 24) Toasts.hide()
        }
    }
}
