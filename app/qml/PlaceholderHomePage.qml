// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import LanternWise.App
import LanternWise.Controls
import LanternWise.I18n

// The home page until the library pages exist. On the first run it opens the welcome
// page; finishing that ends the first run.
AppPage {
    id: page
    objectName: "homePage"
    canDismiss: false

    readonly property var body: PageLayout.computeBodyInsets(width)

    Component {
        id: welcomePage
        WelcomePage {}
    }
    Component {
        id: aboutPage
        AboutPage {}
    }

    function openWelcome() {
        const welcome = Navigator.pushPage(welcomePage, {}, Navigator.defaultTransition)
        if (!welcome)
            return
        welcome.onDone = function() {
            Shell.finishFirstRun()
            welcome.close(true)
        }
    }

    StackView.onActivated: {
        if (Shell.firstRun && !opened) {
            opened = true
            // Qt 6.4's qmllint takes Qt.callLater for a property that may not be a method.
            // qmllint disable type
            Qt.callLater(openWelcome)
            // qmllint enable type
        }
    }
    property bool opened: false

    RowLayout {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: page.body.left + 16
        anchors.rightMargin: page.body.right + 4
        height: 64

        Label {
            Layout.fillWidth: true
            text: "LanternWise"
            font: Theme.titleLarge
            color: Theme.onSurface
        }
        ToolButton {
            objectName: "aboutButton"
            implicitWidth: 48
            implicitHeight: 48
            contentItem: Icon { codePoint: Icons.infoOutline; color: Theme.onSurfaceVariant }
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: Tr.text("settingsAbout")
            onClicked: Navigator.pushPage(aboutPage, {}, Navigator.slideUpTransition)
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: page.body.width - 32
        spacing: 16
        AppIconImage {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 96
            Layout.preferredHeight: 96
        }
        Label {
            Layout.fillWidth: true
            text: "LanternWise"
            font: Theme.headlineSmall
            color: Theme.onSurface
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
