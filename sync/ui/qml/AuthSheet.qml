// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import LanternWise.Controls
import LanternWise.Account

// The sign-in sheet: its choices come from the controller, which closes the sheet with
// "signedIn" or "guest"; a tap outside closes it without a result.
SheetPanel {
    id: sheet
    objectName: "authSheet"

    property alias allowGuest: auth.allowGuest
    property alias toastBottomMargin: auth.toastBottomMargin

    title: auth.title
    subtitle: auth.subtitle
    maxWidth: 440
    headerTapped: () => auth.headerTapped()

    AuthSheetController {
        id: auth
        onCloseRequested: result => sheet.done(result)
        onEmailPageRequested: {
            const page = emailPage.createObject(sheet.parent)
            Navigator.openDialog(page, result => { auth.emailPageClosed(result); page.destroy() })
        }
    }

    Column {
        width: parent.width
        topPadding: 8
        spacing: 10

        Repeater {
            model: auth.options
            delegate: Button {
                id: choice
                required property var modelData
                objectName: "auth_" + modelData.key
                width: parent.width
                height: 48
                text: modelData.label
                // Sentence case as written, like the app's other labels (the style's own
                // buttons are upper case).
                font: Theme.labelLarge
                flat: !modelData.filled
                highlighted: modelData.filled
                // The guest choice stays enabled while busy; it ignores taps then.
                enabled: modelData.key === "guest" || !auth.busy
                Material.background: modelData.filled ? Theme.primary : "transparent"
                Material.foreground: modelData.filled ? Theme.onPrimary : Theme.primary
                background: ButtonBackground {
                    control: choice
                    fill: choice.modelData.filled ? Theme.primary : "transparent"
                    restingElevation: choice.modelData.filled ? 2 : 0
                }
                onClicked: auth.choose(modelData.key)
            }
        }
    }

    Component { id: emailPage; EmailAuthPage {} }
}
