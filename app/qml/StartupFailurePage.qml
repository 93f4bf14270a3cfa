// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import LanternWise.Controls

// What a failed start-up shows: why the application did not start and, when a file is
// the cause, which one. Needs nothing of the application's services (none exist).
Page {
    id: page
    objectName: "startupFailurePage"

    required property string heading
    required property string message
    required property string filePath
    required property string closeLabel
    signal closeRequested()

    implicitWidth: 560
    implicitHeight: Math.max(220, column.implicitHeight + 48)

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 24
        spacing: 12

        Label {
            objectName: "failureTitle"
            Layout.fillWidth: true
            text: page.heading
            font.pixelSize: 20
            font.bold: true
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "failureMessage"
            Layout.fillWidth: true
            text: page.message
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
        TextField {
            // Selectable, so the path can be copied into a file manager or a terminal.
            objectName: "failurePath"
            Layout.fillWidth: true
            visible: page.filePath.length > 0
            text: page.filePath
            readOnly: true
            selectByMouse: true
        }
        Item { Layout.fillHeight: true }
        Button {
            id: closeButton
            objectName: "failureClose"
            background: ButtonBackground { control: closeButton }
            Layout.alignment: Qt.AlignRight
            text: page.closeLabel
            onClicked: page.closeRequested()
        }
    }
}
