// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import LanternWise.App
import LanternWise.Controls
import LanternWise.I18n

// Which application this is, its version and publisher, and the legal links.
AppPage {
    id: page
    objectName: "aboutPage"

    readonly property var body: PageLayout.computeBodyInsets(width)

    Flickable {
        id: scroll
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + topBar.height + 24
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            y: topBar.height
            x: page.body.left + 16
            width: page.body.width - 32
            spacing: 12

            AppIconImage {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: Math.min(256, column.width)
                Layout.preferredHeight: Layout.preferredWidth
            }
            Label {
                Layout.fillWidth: true
                text: "LanternWise"
                font: Theme.headlineLarge
                color: Theme.onSurface
                horizontalAlignment: Text.AlignHCenter
            }
            Label {
                objectName: "aboutVersion"
                Layout.fillWidth: true
                text: Shell.appVersion.length > 0 ? Tr.format("aboutVersion", { version: Shell.appVersion }) : ""
                font: Theme.bodyLarge
                color: Theme.onSurfaceVariant
                horizontalAlignment: Text.AlignHCenter
            }
            Label {
                Layout.fillWidth: true
                text: Shell.rightsLine
                font: Theme.bodyMedium
                color: Theme.onSurfaceMuted
                horizontalAlignment: Text.AlignHCenter
            }
            Button {
                Layout.alignment: Qt.AlignHCenter
                flat: true
                font: Theme.labelLarge
                text: Shell.publisherLabel
                Material.foreground: Theme.primary
                onClicked: Shell.openUrl(Shell.publisherUrl)
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: Tr.text("aboutDescription")
                font: Theme.bodyLarge
                color: Theme.onSurfaceMuted
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Label {
                Layout.fillWidth: true
                text: Shell.applePlatform ? Tr.text("aboutAppStoreNote") : Tr.text("aboutPlatformsNote")
                font: Theme.bodyLarge
                color: Theme.onSurfaceMuted
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            // Every line of links centred, also when they wrap (long texts, a narrow window).
            CentredFlow {
                id: links
                objectName: "aboutLinks"
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                Layout.topMargin: 8
                spacing: 4

                Button {
                    id: licenses
                    flat: true
                    font: Theme.labelLarge
                    text: Tr.text("aboutLicenses")
                    Material.foreground: Theme.primary
                    onClicked: Navigator.pushPage(licensesPage, {})
                }
                Button {
                    id: terms
                    flat: true
                    font: Theme.labelLarge
                    text: Tr.text("aboutTermsOfUse")
                    Material.foreground: Theme.primary
                    onClicked: Shell.openUrl(Shell.termsUrl)
                }
                Button {
                    id: privacy
                    flat: true
                    font: Theme.labelLarge
                    text: Tr.text("aboutPrivacyPolicy")
                    Material.foreground: Theme.primary
                    onClicked: Shell.openUrl(Shell.privacyUrl)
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

    Component {
        id: licensesPage
        LicensesPage {}
    }
}
