// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import LanternWise.Controls

// A page that shows only its title: what opens where a page of a later part of the
// application (editor, send page, sample library) will go.
AppPage {
    id: page
    objectName: "plainTitlePage"
    property string heading
    // What the page will be opened with.
    property string promptId
    property string initialCategoryId
    property var promptIds: []

    PageTopBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        Label {
            anchors.fill: parent
            anchors.leftMargin: 8
            text: page.heading
            textFormat: Text.PlainText
            font: Theme.titleLarge
            color: Theme.onSurface
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
        onCloseClicked: page.close(undefined)
    }
}
