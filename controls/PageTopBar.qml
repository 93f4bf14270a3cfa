// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Layouts
import LanternWise.Controls

// The pinned top bar of full pages: an optional title view across the body and the
// close button at its end; its background is the page wash.
Item {
    id: bar

    property var body: PageLayout.computeBodyInsets(width)
    // The title view (for example the language picker); it fills the space before the button.
    default property alias titleContent: titleSlot.data
    property real areaHeight: parent ? parent.height : height

    signal closeClicked()

    implicitHeight: 64

    TintedBackground {
        anchors.fill: parent
        areaWidth: bar.width
        areaHeight: bar.areaHeight
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: bar.body.left + 8
        anchors.rightMargin: bar.body.right + 4
        spacing: 8

        Item {
            id: titleSlot
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
        CloseIconButton {
            objectName: "closeButton"
            onClicked: bar.closeClicked()
        }
    }
}
