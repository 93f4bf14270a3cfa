// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import LanternWise.Controls
import LanternWise.I18n

// A modal confirmation: "Cancel" and "OK", which has the keys as it opens (Return and
// Space answer at once). finished(true) only for "OK". Opened by Navigator.showConfirmDialog.
Dialog {
    id: dialog
    objectName: "confirmDialog"

    property string message
    property bool barrierDismissible: true
    property bool confirmed: false
    readonly property Item defaultFocus: okButton

    signal finished(bool confirmed)

    parent: Overlay.overlay
    anchors.centerIn: Overlay.overlay
    width: Math.min(parent ? parent.width - 48 : 560, 560)
    modal: true
    focus: true
    closePolicy: barrierDismissible ? (Popup.CloseOnEscape | Popup.CloseOnPressOutside) : Popup.CloseOnEscape
    padding: 24
    topPadding: 20

    Material.background: Theme.surfaceContainerHigh

    background: Rectangle {
        radius: 28
        color: Theme.surfaceContainerHigh
    }

    // Title and message quote names the user or an imported file gave: plain text, so
    // markup in them is shown as typed and never loads anything.
    header: Label {
        text: dialog.title
        textFormat: Text.PlainText
        visible: text.length > 0
        font: Theme.headlineSmall
        color: Theme.onSurface
        wrapMode: Text.Wrap
        padding: 24
        bottomPadding: 0
        width: Math.min(implicitWidth, 512)
    }

    // Its parts are named by id, so Qt builds it at once rather than deferred, as it always has here.
    // qmllint disable deferred-property-id
    contentItem: Flickable {
        // qmllint enable deferred-property-id
        implicitHeight: Math.min(messageLabel.implicitHeight, 400)
        contentHeight: messageLabel.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Label {
            id: messageLabel
            objectName: "confirmMessage"
            width: Math.min(parent.width, 512)
            text: dialog.message
            textFormat: Text.PlainText
            font: Theme.bodyMedium
            color: Theme.onSurfaceVariant
            wrapMode: Text.Wrap
        }
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + 24
        RowLayout {
            id: buttons
            anchors.fill: parent
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            anchors.bottomMargin: 16
            anchors.topMargin: 8
            spacing: 8
            Item { Layout.fillWidth: true }
            Button {
                objectName: "confirmCancel"
                flat: true
                font: Theme.labelLarge
                text: Tr.text("commonCancel")
                Material.foreground: Theme.primary
                onClicked: dialog.reject()
            }
            Button {
                id: okButton
                objectName: "confirmOk"
                text: Tr.text("commonOk")
                highlighted: true
                font: Theme.labelLarge
                Material.background: Theme.primary
                background: ButtonBackground { control: okButton; fill: Theme.primary }
                // The style draws a highlighted button's text in a colour of its own
                // choosing (dark on a light primary); the theme's one reads on it.
                contentItem: Label {
                    text: okButton.text
                    font: okButton.font
                    color: Theme.onPrimary
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
                onClicked: dialog.accept()
                // The style's focus tint does not read on the filled colour.
                FocusRing { anchors.fill: okButton.background; control: okButton; shapeRadius: (okButton.background as Rectangle).radius }
            }
        }
    }

    onAccepted: confirmed = true
    onClosed: {
        finished(confirmed)
        destroy()
    }
}
