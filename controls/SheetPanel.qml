// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import LanternWise.Controls

// The frame of the bottom sheets: a modal panel at the bottom edge, at most maxWidth
// wide, with an optional centred header. A tap outside closes it with no result;
// done(result) closes it with one. The content scrolls when taller than the window.
// Opened by Navigator.openDialog, which gives the keys to `defaultFocus` (the sheet itself
// when unset) and back to what had them once it has closed.
Popup {
    id: sheet

    property string title
    property string subtitle
    property real maxWidth: 440
    property real contentPadding: 16
    property var headerTapped: null
    property var result: undefined
    property Item defaultFocus: null
    default property alias content: body.data

    readonly property bool hasHeader: title.length > 0 || subtitle.length > 0

    signal finished(var result)

    function done(value) {
        result = value
        close()
    }

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(maxWidth, parent ? parent.width : maxWidth)
    height: Math.min(implicitHeight, parent ? parent.height - 24 : implicitHeight)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    padding: 0

    enter: Transition {
        NumberAnimation { property: "y"; from: sheet.parent ? sheet.parent.height : 0; duration: 250; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "y"; to: sheet.parent ? sheet.parent.height : 0; duration: 200; easing.type: Easing.InCubic }
    }

    background: Item {
        // Rounded top corners only: the square bottom half hides the lower radius.
        Rectangle {
            anchors.fill: parent
            radius: 28
            color: Theme.surfaceContainerLow
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: Math.min(parent.height / 2, 28)
            color: Theme.surfaceContainerLow
        }
    }

    // Its parts are named by id, so Qt builds it at once rather than deferred, as it always has here.
    // qmllint disable deferred-property-id
    contentItem: Flickable {
        // qmllint enable deferred-property-id
        implicitHeight: column.implicitHeight
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 0

            Item {
                Layout.fillWidth: true
                implicitHeight: 22
                Rectangle {
                    anchors.centerIn: parent
                    width: 32
                    height: 4
                    radius: 2
                    color: Theme.onSurfaceVariant
                    opacity: 0.4
                }
            }

            ColumnLayout {
                objectName: "sheetHeader"
                visible: sheet.hasHeader
                Layout.fillWidth: true
                Layout.margins: sheet.contentPadding
                Layout.topMargin: 4
                spacing: 4

                Label {
                    Layout.fillWidth: true
                    visible: sheet.title.length > 0
                    text: sheet.title
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.titleMedium.pixelSize
                    font.bold: true
                    color: Theme.onSurface
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                Label {
                    Layout.fillWidth: true
                    visible: sheet.subtitle.length > 0
                    text: sheet.subtitle
                    textFormat: Text.PlainText
                    font: Theme.bodyMedium
                    color: Theme.onSurfaceVariant
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                TapHandler {
                    enabled: typeof sheet.headerTapped === "function"
                    onTapped: {
                        const tapped = sheet.headerTapped
                        tapped()
                    }
                }
            }

            Item {
                id: body
                Layout.fillWidth: true
                Layout.leftMargin: sheet.contentPadding
                Layout.rightMargin: sheet.contentPadding
                Layout.topMargin: sheet.hasHeader ? 0 : sheet.contentPadding
                Layout.bottomMargin: sheet.contentPadding
                implicitHeight: childrenRect.height
            }
        }
    }

    onClosed: finished(result)
}
