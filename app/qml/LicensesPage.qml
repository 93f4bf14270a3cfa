// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import LanternWise.App
import LanternWise.Controls
import LanternWise.I18n

// The software packages inside the application and their licences.
AppPage {
    id: page
    objectName: "licensesPage"

    readonly property var body: PageLayout.computeBodyInsets(width)

    ListView {
        anchors.fill: parent
        topMargin: topBar.height
        bottomMargin: 24
        model: Shell.bundledLicenses
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        header: Label {
            // Outer ids in the header and the delegates: Qt 6.4's qmllint sees them only in a file with
            // pragma ComponentBehavior: Bound, and Qt 6.4 cannot build a bound list header.
            // qmllint disable unqualified
            x: page.body.left + 16
            width: page.body.width - 32
            // qmllint enable unqualified
            bottomPadding: 12
            text: Tr.text("aboutLicenses")
            font: Theme.headlineSmall
            color: Theme.onSurface
        }
        // A tap on an entry shows or hides its licence text.
        delegate: ItemDelegate {
            id: entry
            required property var modelData
            property bool expanded: false
            objectName: "license_" + modelData.name
            // Outer ids in the header and the delegates: Qt 6.4's qmllint sees them only in a file with
            // pragma ComponentBehavior: Bound, and Qt 6.4 cannot build a bound list header.
            // qmllint disable unqualified
            x: page.body.left
            width: page.body.width
            // qmllint enable unqualified
            onClicked: expanded = !expanded
            contentItem: ColumnLayout {
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: entry.modelData.name
                    font: Theme.titleMedium
                    color: Theme.onSurface
                }
                Label {
                    Layout.fillWidth: true
                    text: entry.modelData.license
                    font: Theme.bodyMedium
                    color: Theme.onSurfaceVariant
                }
                Label {
                    objectName: "licenseText"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    visible: entry.expanded
                    text: entry.expanded ? entry.modelData.text : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.bodySmall
                    color: Theme.onSurfaceVariant
                }
            }
        }
    }

    PageTopBar {
        id: topBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        areaHeight: page.height
        onCloseClicked: page.close(undefined)
    }
}
